#pragma once

#include <QPushButton>

// A button that shows its title and image but can never be clicked: the mouse passes through it to what lies
// behind, and neither a click nor a key presses it. It can still hold the keyboard focus while it is enabled and
// shown (the statement information's title, which keeps the focus off the figures).
class LGRReconcileStatementInfoUnclickableButton : public QPushButton {
    Q_OBJECT
public:
    explicit LGRReconcileStatementInfoUnclickableButton(const QString& title, QWidget* parent = nullptr);

protected:
    bool hitButton(const QPoint& pos) const override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
};
