/*
 * Asks the user for a single colour or text in a modal dialog. The base panel lays out a value
 * control supplied by its subclass, runs the dialog and reduces the outcome to one of three
 * responses; the subclasses load the initial value beforehand and translate the response into a
 * result afterwards. The colour well serves as one such control and opens Qt's colour dialog
 * itself.
 */
#include "interface/controls/QKQuestionPanels.h"
#include "interface/views/VELMPlainText.h"

#include <QColorDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>

QKColorWell::QKColorWell(QWidget* parent) : QAbstractButton(parent)
{
    connect(this, &QAbstractButton::clicked, this, [this] {
        // Cancelling the colour dialog yields an invalid colour, which leaves the well as it was.
        const QColor chosen = QColorDialog::getColor(value, this, QString(), QColorDialog::ShowAlphaChannel);
        if (chosen.isValid())
            setColor(chosen);
    });
}

void QKColorWell::setColor(const QColor& color)
{
    // An unchanged colour stops here, so colorChanged means a real change, whether it came from
    // the dialog or from code.
    if (!color.isValid() || color == value)
        return;
    value = color;
    update();
    Q_EMIT colorChanged(value);
}

void QKColorWell::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().button());
    const QRect swatch = rect().adjusted(4, 4, -4, -4);
    // A checkerboard under the swatch shows its transparency.
    painter.fillRect(swatch, QBrush(Qt::lightGray, Qt::Dense4Pattern));
    painter.fillRect(swatch, value);
    painter.setPen(palette().color(QPalette::Mid));
    // The outline extends one pixel past the rectangle's width and height, so a well 44 wide needs
    // a rectangle of 43 to keep its right edge visible.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

QKSingleServingQuestionPanel::QKSingleServingQuestionPanel(QWidget* valueControl, QWidget* parent)
    : QDialog(parent)
    , control(valueControl)
    , label(VELMPlainText::label(new QLabel(this)))
    , noValue(new QPushButton(this))
    , cancel(new QPushButton(tr("Cancel"), this))
    , ok(new QPushButton(tr("OK"), this))
{
    auto* layout = new QGridLayout(this);
    layout->addWidget(label, 0, 0);
    // The subclasses create the control without a parent; adding it to the layout makes it a child
    // of the dialog, which then deletes it.
    layout->addWidget(control, 0, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(noValue);
    buttons->addStretch();
    buttons->addWidget(cancel);
    buttons->addWidget(ok);
    layout->addLayout(buttons, 1, 0, 1, 2);
    ok->setDefault(true);
    // Each button ends exec() with its own code. Escape gives QDialog's rejected code 0, which
    // equals Cancelled.
    connect(ok, &QPushButton::clicked, this, [this] { done(Accepted); });
    connect(cancel, &QPushButton::clicked, this, [this] { done(Cancelled); });
    connect(noValue, &QPushButton::clicked, this, [this] { done(NoValue); });
    // The value comes first in the Tab order: added to the window after the buttons, it would otherwise come last.
    setTabOrder(control, noValue);
    setTabOrder(noValue, cancel);
    setTabOrder(cancel, ok);
}

QKSingleServingQuestionPanel::Response QKSingleServingQuestionPanel::runWithLabel(
    const QString& labelText, const QString& noValueTitle)
{
    label->setText(labelText);
    // The test is for null, not empty: a null title removes the "no value" answer from the panel.
    // Both properties are set on every run, so a panel can be reused with another title.
    noValue->setVisible(!noValueTitle.isNull());
    noValue->setText(noValueTitle);
    // The keys start in the value; a text is chosen whole so that typing replaces it.
    control->setFocus(Qt::OtherFocusReason);
    if (auto* field = qobject_cast<QLineEdit*>(control))
        field->selectAll();
    const int response = exec();
    // Any code other than the two named answers counts as cancelled.
    return response == Accepted ? Accepted : response == NoValue ? NoValue : Cancelled;
}

QKSingleServingColorQuestionAndAnswerPanel::QKSingleServingColorQuestionAndAnswerPanel(QWidget* parent)
    : QKSingleServingQuestionPanel(new QKColorWell, parent)
{
}

QColor QKSingleServingColorQuestionAndAnswerPanel::runWithValueLabel(
    const QString& label, const QColor& initial, const QString& noValueTitle)
{
    // With an invalid initial colour the well keeps what it last showed, white in a new panel.
    if (initial.isValid())
        valueColorWell()->setColor(initial);
    switch (runWithLabel(label, noValueTitle)) {
    case Accepted:
        return valueColorWell()->color();
    case NoValue:
        return QColor();
    case Cancelled:
        break;
    }
    return initial;
}

QKSingleServingTextQuestionAndAnswerPanel::QKSingleServingTextQuestionAndAnswerPanel(QWidget* parent)
    : QKSingleServingQuestionPanel(new QLineEdit, parent)
{
}

std::optional<QString> QKSingleServingTextQuestionAndAnswerPanel::runWithValueLabel(
    const QString& label, const QString& initial, const QString& noValueTitle)
{
    valueField()->setText(initial);
    switch (runWithLabel(label, noValueTitle)) {
    case Accepted:
        // An accepted empty field returns an empty string, which stays distinct from the nullopt
        // of "no value".
        return valueField()->text();
    case NoValue:
        return std::nullopt;
    case Cancelled:
        break;
    }
    return initial;
}
