/*
 * Draws a line of text and its icons by laying both out in one QTextDocument, in place of QLabel's
 * own painting. The setters and changes of font or palette lead to rebuild, which makes the
 * document anew from the stored fields. The size hints and paintEvent then read that document, so
 * a new field that affects the drawing has to go through rebuild.
 */
#include "register/LGRQuickFilterLabel.h"

#include "interface/controls/LGRTextAttachmentCell.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QTextCursor>
#include <cmath>

LGRQuickFilterLabel::LGRQuickFilterLabel(QWidget* parent)
    : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignCenter);
    // Without a margin the document's size is that of its contents, and sizeHint need add only the
    // label's own margins.
    m_document.setDocumentMargin(0);
    QTextOption centred(Qt::AlignHCenter);
    centred.setWrapMode(QTextOption::NoWrap);
    m_document.setDefaultTextOption(centred);
    LGRTextAttachmentCell::registerWithDocument(&m_document);
}

void LGRQuickFilterLabel::setContents(const QString& text, bool bold, const QColor& color, const QList<QImage>& icons)
{
    m_line = text;
    m_bold = bold;
    m_color = color;
    m_icons = icons;
    setText(text);
    rebuild();
}

void LGRQuickFilterLabel::clearContents()
{
    // The invalid colour makes rebuild use the palette's text colour. A brush set earlier stays in
    // force.
    setContents(QString(), false, QColor(), {});
}

void LGRQuickFilterLabel::setTextBrush(const QBrush& brush)
{
    m_brush = brush;
    rebuild();
}

void LGRQuickFilterLabel::rebuild()
{
    m_document.clear();
    QFont font = this->font();
    // Only the family and style follow the widget's font; size and weight are set here.
    font.setPointSizeF(11);
    font.setBold(m_bold);
    m_document.setDefaultFont(font);
    QTextCursor cursor(&m_document);
    QTextCharFormat text;
    text.setFont(font);
    if (m_brush.style() != Qt::NoBrush)
        text.setForeground(m_brush);
    else
        text.setForeground(m_color.isValid() ? m_color : palette().color(QPalette::WindowText));
    cursor.insertText(m_line, text);
    const QFontMetricsF metrics(font);
    for (const QImage& icon : m_icons) {
        cursor.insertText(QStringLiteral(" "), text);
        // Centred on the text's lowercase letters rather than standing on the baseline above them.
        const double middle = metrics.xHeight() * 0.5;
        // With an x-height of 6 and an icon 16 high this is 3 - 8 = -5. The device-independent
        // height keeps a high-resolution icon from counting as larger than it is drawn.
        const double offset = std::round(middle - icon.deviceIndependentSize().height() * 0.5);
        QTextCharFormat attachment = LGRTextAttachmentCell::attachmentFormat(icon, QPointF(0, offset));
        cursor.insertText(QString(QChar::ObjectReplacementCharacter), attachment);
    }
    updateGeometry();
    update();
}

QSize LGRQuickFilterLabel::sizeHint() const
{
    const QMargins margins = contentsMargins();
    // Rounded up, since dropping a fraction would ask for less room than the line needs.
    return QSize(static_cast<int>(std::ceil(m_document.idealWidth())) + margins.left() + margins.right(),
        static_cast<int>(std::ceil(m_document.size().height())) + margins.top() + margins.bottom());
}

QSize LGRQuickFilterLabel::minimumSizeHint() const
{
    // The whole line, as a label of one line of text asks.
    return sizeHint();
}

void LGRQuickFilterLabel::paintEvent(QPaintEvent*)
{
    const QRect area = contentsRect();
    QTextDocument& document = m_document;
    // The width never falls below the line's own. A line of 130 in an area of 100 starts 15 to the
    // left and loses 15 at either end; in an area of 200 the document is 200 wide and its centred
    // alignment places the line.
    document.setTextWidth(std::max(area.width(), static_cast<int>(std::ceil(document.idealWidth()))));
    QPainter painter(this);
    painter.setClipRect(area);
    // Centred on the label when the line is wider than the label, so that both ends give way alike.
    const double left = area.left() + (area.width() - document.textWidth()) / 2;
    painter.translate(left, area.top() + (area.height() - document.size().height()) / 2);
    document.drawContents(&painter);
}

void LGRQuickFilterLabel::changeEvent(QEvent* event)
{
    QLabel::changeEvent(event);
    // The document holds copies of the font and colour, so it must be made again. rebuild changes
    // neither on the widget and so does not bring this event back.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::PaletteChange)
        rebuild();
}
