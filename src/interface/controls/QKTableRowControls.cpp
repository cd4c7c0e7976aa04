/*
 * Decides for the mouse, key and paint events of a row's field whether the row takes them or the
 * field does. A true result means the event is used up, and QKTableRowControl then does not pass
 * it to the field class. A left press that selects sets a flag, which claims the drag and the
 * release that follow. The enclosing host is looked up anew on each use; without one, presses and
 * keys go to the field.
 */
#include "interface/controls/QKTableRowControls.h"

#include "interface/views/VELMListViewSupport.h"

#include <QFrame>
#include <QKeyEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>
#include <utility>

using namespace VELMListViewSupport;

QKTableRowControlBehavior::QKTableRowControlBehavior(QLineEdit* lineEdit, VELMRowControl* rowControl)
    : field(lineEdit)
    , control(rowControl)
{
    // A click never focuses the field by itself: the press decides (it may only select the row).
    field->setFocusPolicy(Qt::TabFocus);
    field->setFrame(false);
}

bool QKTableRowControlBehavior::mousePress(const QMouseEvent* event)
{
    // Cleared first, in case the release of an earlier press never arrived.
    selecting = false;
    VELMRowControlHost* host = VELMRowControlHost::enclosingHost(field);
    const Qt::KeyboardModifiers modifiers = event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier);
    if (host && event->button() == Qt::LeftButton
        && (modifiers || !host->rowControlIsInSelectedRow(control)
            || host->rowControlIsInSeveralSelectedRows(control))) {
        host->selectRowOfControl(control, modifiers);
        selecting = true;
        return true;
    }
    // Only the other buttons get here with an unselected row: the row is selected, but no drag
    // starts.
    if (host && !host->rowControlIsInSelectedRow(control)) {
        host->selectRowOfControl(control);
        return true;
    }
    // The focus policy keeps clicks from focusing, so it is done by hand, before the field's own
    // press handling places the caret.
    if (!field->hasFocus())
        field->setFocus(Qt::MouseFocusReason);
    return false;
}

bool QKTableRowControlBehavior::mouseMove(const QMouseEvent* event)
{
    if (!selecting || !(event->buttons() & Qt::LeftButton))
        return false;
    if (VELMRowControlHost* host = VELMRowControlHost::enclosingHost(field))
        host->dragRowSelection(control, event->globalPosition().toPoint());
    return true;
}

bool QKTableRowControlBehavior::mouseRelease()
{
    return std::exchange(selecting, false);
}

bool QKTableRowControlBehavior::keyPress(QKeyEvent* event, bool listOpen)
{
    // Shift is not in this mask, so Shift+Tab still gets through and becomes BacktabMovement
    // below.
    if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    int movement = OtherMovement;
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // With its list open, Return chooses the item and the control keeps editing. Otherwise Return is the
        // table's, typed in or not: it never reaches the window around the table (a sheet's OK).
        if (listOpen)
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
    // With no table around, the key is left untouched for the field's own handling.
    if (!host)
        return false;
    event->accept();
    host->rowControlDidEndEditing(control, movement);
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
    // The 2 pixels at each side match the inner margin with which QLineEdit draws its own text.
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
