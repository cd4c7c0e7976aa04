/*
 * Line edits and a text view that each adjust one thing by overriding an event handler. The dimmed
 * field writes its colour into its own palette and does so again from changeEvent when another
 * palette replaces it. The text view watches textChanged and repaints when it passes between empty
 * and filled, since paintEvent draws the placeholder after the base drawing.
 */
#include "interface/controls/QKSmallTextFields.h"

#include <QEvent>
#include <QPainter>
#include <QTextDocument>

void LGRTextField::focusInEvent(QFocusEvent* event)
{
    QLineEdit::focusInEvent(event);
    if (hasFocus())
        Q_EMIT didBecomeFirstResponder(this);
}

QKSecureTextField::QKSecureTextField(QWidget* parent)
    : QLineEdit(parent)
{
    setEchoMode(QLineEdit::Password);
}

void QKSecureTextField::paintEvent(QPaintEvent* event)
{
    // Without focus the base drawing is skipped whole, so the field's panel and frame go as well
    // as the bullets.
    if (hasFocus())
        QLineEdit::paintEvent(event);
}

QKDimsWhenDisabledTextField::QKDimsWhenDisabledTextField(QWidget* parent)
    : QLineEdit(parent)
{
    dimDisabledText();
}

QColor QKDimsWhenDisabledTextField::dimmedTextColor() { return QColor(0, 0, 0, 66); }

void QKDimsWhenDisabledTextField::dimDisabledText()
{
    // Only the disabled group changes: the colours an owner set for the enabled field are left as they are.
    m_dimming = true;
    QPalette colours = palette();
    colours.setColor(QPalette::Disabled, QPalette::Text, dimmedTextColor());
    // setPalette delivers PaletteChange before it returns; m_dimming stops changeEvent from
    // starting over.
    setPalette(colours);
    m_dimming = false;
}

void QKDimsWhenDisabledTextField::changeEvent(QEvent* event)
{
    QLineEdit::changeEvent(event);
    // A palette set later by the owner would bring back the style's disabled colour.
    if (event->type() == QEvent::PaletteChange && !m_dimming
        && palette().color(QPalette::Disabled, QPalette::Text) != dimmedTextColor())
        dimDisabledText();
}

QKTextView::QKTextView(QWidget* parent)
    : QTextEdit(parent)
{
    connect(this, &QTextEdit::textChanged, this, &QKTextView::textDidChange);
}

void QKTextView::setPlaceholderString(const QString& placeholder)
{
    m_placeholder = placeholder;
    // characterCount includes the closing paragraph separator, so an empty document counts 1 and
    // gives length 0. The length is taken here because textDidChange does not track it while the
    // placeholder is empty.
    m_lastTextLength = document()->characterCount() - 1;
    viewport()->update();
}

void QKTextView::textDidChange()
{
    if (m_placeholder.isEmpty())
        return;
    const qsizetype length = document()->characterCount() - 1;
    if ((length == 0) != (m_lastTextLength == 0))
        viewport()->update();
    m_lastTextLength = length;
}

void QKTextView::paintEvent(QPaintEvent* event)
{
    QTextEdit::paintEvent(event);
    if (m_placeholder.isEmpty() || !document()->isEmpty())
        return;
    QPainter painter(viewport());
    painter.setFont(font());
    painter.setPen(QColor(Qt::lightGray));
    const qreal margin = document()->documentMargin();
    // With a margin of 4, a 200 by 50 viewport gives x 4, y 3, width 192, height 46.
    painter.drawText(QRectF(margin, margin - 1, viewport()->width() - 2 * margin, viewport()->height() - margin),
        Qt::TextWordWrap, m_placeholder);
}
