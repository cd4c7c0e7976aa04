#include "interface/controls/QKTableRowViewPopUpButton.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionFocusRect>

QKTableRowViewPopUpButton::QKTableRowViewPopUpButton(QWidget* parent)
    : QKPopUpButton(parent)
{
    // Drawn without a bezel: the row's bands and selection show around the title.
    setAutoFillBackground(false);
    setFrame(false);
}

bool QKTableRowViewPopUpButton::drawsSelectedRowTitle() const
{
    const VELMRowControlHost* host = VELMRowControlHost::enclosingHost(this);
    return host && host->rowControlIsInSelectedRow(this) && host->rowControlShouldDrawActive();
}

void QKTableRowViewPopUpButton::mousePressEvent(QMouseEvent* event)
{
    // The row being changed is the row shown selected; the menu opens all the same. With Shift or Ctrl held the
    // click only chooses rows, as in the other cells.
    if (event->button() == Qt::LeftButton) {
        VELMRowControlHost* host = VELMRowControlHost::enclosingHost(this);
        const Qt::KeyboardModifiers modifiers = event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier);
        if (host && modifiers) {
            host->selectRowOfControl(this, modifiers);
            event->accept();
            return;
        }
        if (host && (!host->rowControlIsInSelectedRow(this) || host->rowControlIsInSeveralSelectedRows(this)))
            host->selectRowOfControl(this);
    }
    QKPopUpButton::mousePressEvent(event);
}

void QKTableRowViewPopUpButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QString title = displayString().isNull() ? currentText() : displayString();
    VELMListViewSupport::drawPopUpTitle(painter, rect(), title, font(), palette(), isEnabled(), layoutDirection(),
        drawsSelectedRowTitle(), true);
    if (hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect = rect().adjusted(1, 1, -1, -1);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
    }
}
