#pragma once

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;
class VELMProgressWindow;

class VELMProgressWindowDelegate {
public:
    virtual ~VELMProgressWindowDelegate() = default;
    virtual void progressWindowCanceled(VELMProgressWindow* window) = 0;
};

// A small panel for a long task: the application's icon, a title, a step text, a progress bar and a Cancel button
// whose press only tells the delegate (the owner closes the panel).
class VELMProgressWindow : public QDialog {
    Q_OBJECT
public:
    explicit VELMProgressWindow(QWidget* parent = nullptr);

    QLabel* iconView() const { return icon; }
    QLabel* titleField() const { return title; }
    QLabel* stepField() const { return step; }
    QProgressBar* progressIndicator() const { return progress; }
    QPushButton* cancelButton() const { return cancel; }
    bool cancelHidden() const { return hidden; }
    // Hiding narrows the panel by the button's width, showing widens it again; only a change does anything.
    void setCancelHidden(bool flag);
    void setDelegate(VELMProgressWindowDelegate* delegate) { progressDelegate = delegate; }

private:
    QLabel* icon;
    QLabel* title;
    QLabel* step;
    QProgressBar* progress;
    QPushButton* cancel;
    bool hidden = false;
    VELMProgressWindowDelegate* progressDelegate = nullptr;
};
