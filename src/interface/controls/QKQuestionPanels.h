#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QDialog>
#include <QLineEdit>
#include <optional>

class QLabel;

class QPushButton;

// A colour well: shows its colour and opens the colour chooser (with alpha) when clicked.
class QKColorWell : public QAbstractButton {
    Q_OBJECT
public:
    explicit QKColorWell(QWidget* parent = nullptr);
    QColor color() const { return value; }
    void setColor(const QColor& color);
    QSize sizeHint() const override { return {44, 23}; }

Q_SIGNALS:
    void colorChanged(const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor value = Qt::white;
};

// A small modal panel that asks for one value: a label, the value control, OK and Cancel, and an optional button
// that answers "no value".
class QKSingleServingQuestionPanel : public QDialog {
    Q_OBJECT
public:
    enum Response { Cancelled = 0, Accepted = 1, NoValue = -1 };

    QLabel* valueLabelField() const { return label; }
    QPushButton* noValueButton() const { return noValue; }
    QPushButton* okButton() const { return ok; }
    QPushButton* cancelButton() const { return cancel; }
    QWidget* valueControl() const { return control; }

protected:
    QKSingleServingQuestionPanel(QWidget* valueControl, QWidget* parent);
    // Shows the label and the no-value button (a null title hides it), runs the panel and answers the button.
    Response runWithLabel(const QString& labelText, const QString& noValueTitle);

private:
    QWidget* control;
    QLabel* label;
    QPushButton* noValue;
    QPushButton* cancel;
    QPushButton* ok;
};

class QKSingleServingColorQuestionAndAnswerPanel : public QKSingleServingQuestionPanel {
    Q_OBJECT
public:
    explicit QKSingleServingColorQuestionAndAnswerPanel(QWidget* parent = nullptr);
    QKColorWell* valueColorWell() const { return static_cast<QKColorWell*>(valueControl()); }
    // The chosen colour; an invalid colour for "no value"; the initial colour when cancelled.
    QColor runWithValueLabel(const QString& label, const QColor& initial, const QString& noValueTitle = QString());
};

class QKSingleServingTextQuestionAndAnswerPanel : public QKSingleServingQuestionPanel {
    Q_OBJECT
public:
    explicit QKSingleServingTextQuestionAndAnswerPanel(QWidget* parent = nullptr);
    QLineEdit* valueField() const { return static_cast<QLineEdit*>(valueControl()); }
    // The typed text; none for "no value"; the initial text when cancelled.
    std::optional<QString> runWithValueLabel(
        const QString& label, const QString& initial, const QString& noValueTitle = QString());
};
