#include "interface/controls/QKTableRowControls.h"

#include "interface/views/VELMListViewSupport.h"

#include <QFrame>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QStyle>
#include <QStyleOptionFrame>

using namespace VELMListViewSupport;

QKTableRowControlBehavior::QKTableRowControlBehavior(QLineEdit* lineEdit, VELMRowControl* rowControl)
    : field(lineEdit)
    , control(rowControl)
{
    // A click never focuses the field by itself: the press decides (it may only select the row).
    field->setFocusPolicy(Qt::TabFocus);
    field->setFrame(false);
}

bool QKTableRowControlBehavior::mousePress()
{
    VELMRowControlHost* host = VELMRowControlHost::enclosingHost(field);
    if (host && !host->rowControlIsInSelectedRow(control)) {
        host->selectRowOfControl(control);
        return true;
    }
    if (!field->hasFocus())
        field->setFocus(Qt::MouseFocusReason);
    return false;
}

void QKTableRowControlBehavior::focusIn()
{
    typed = false;
    textAtStart = field->text();
}

bool QKTableRowControlBehavior::keyPress(QKeyEvent* event, bool listOpen)
{
    const bool commandKey = event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    if ((!commandKey && !event->text().isEmpty() && event->text().at(0).isPrint()) || event->key() == Qt::Key_Backspace
        || event->key() == Qt::Key_Delete || event->matches(QKeySequence::Paste) || event->matches(QKeySequence::Cut))
        typed = true;
    if (commandKey)
        return false;
    int movement = OtherMovement;
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // With its list open, Return chooses the item and the control keeps editing.
        if (listOpen)
            return false;
        // A field the person has not typed in since it was filled is not being edited: in a table that asks for it,
        // Return goes on past the table to its window (a sheet's OK) rather than round the column again.
        if (!typed && field->text() == textAtStart)
            if (VELMRowControlHost* host = VELMRowControlHost::enclosingHost(field); host && host->returnInUntouchedControlGoesOn())
                return false;
        movement = ReturnMovement;
        break;
    case Qt::Key_Tab:
        movement = (event->modifiers() & Qt::ShiftModifier) ? BacktabMovement : TabMovement;
        break;
    case Qt::Key_Backtab:
        movement = BacktabMovement;
        break;
    default:
        return false;
    }
    VELMRowControlHost* host = VELMRowControlHost::enclosingHost(field);
    if (!host)
        return false;
    event->accept();
    // What the key stores ends the person's edit: the cell opened again is not being typed in until it is.
    typed = false;
    // The table may take the row away as it stores the cell, this behaviour with it.
    const QPointer<QLineEdit> alive(field);
    host->rowControlDidEndEditing(control, movement);
    if (alive)
        textAtStart = alive->text();
    return true;
}

bool QKTableRowControlBehavior::paint()
{
    if (field->hasFocus())
        return false;
    // Not editing: the text alone over the row, so the table's selection and bands show through.
    QPainter painter(field);
    QStyleOptionFrame option;
    option.initFrom(field);
    option.lineWidth = 0;
    const QRect text = field->style()->subElementRect(QStyle::SE_LineEditContents, &option, field).adjusted(2, 0, -2, 0);
    const int alignment = int(QStyle::visualAlignment(field->layoutDirection(), field->alignment()) | Qt::AlignVCenter);
    VELMRowControlHost* host = VELMRowControlHost::enclosingHost(field);
    if (host && host->rowControlIsInSelectedRow(control)) {
        VELMRowControlHost::drawSelectedRowText(painter, text, field->text(), field->font(), alignment);
        return true;
    }
    painter.setPen(field->palette().color(field->isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Text));
    painter.drawText(text, alignment, painter.fontMetrics().elidedText(field->text(), Qt::ElideRight, text.width()));
    return true;
}
