/*
 * Writes styled text as RTF, offers styled text on the clipboard with its RTF and HTML made on
 * request, and copies clipboard contents out and back. The clipboard item keeps its own clone of
 * the text and converts it whenever a reader retrieves data. Saving and restoring work on the raw
 * bytes of each format, so they need not understand the types they carry.
 */
#include "interface/controls/QKPasteboardItems.h"

#include <QGuiApplication>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>

namespace {

void appendEscaped(QByteArray& out, const QString& text)
{
    for (const QChar c : text) {
        const ushort u = c.unicode();
        if (u == '\\' || u == '{' || u == '}') {
            out += '\\';
            out += char(u);
        } else if (u == 0x2028 || u == '\n') {
            // The space ends the control word; without it a following letter would be read as part
            // of the name.
            out += "\\line ";
        } else if (u == '\t') {
            out += "\\tab ";
        } else if (u >= 0x20 && u < 0x80) {
            out += char(u);
        } else if (u >= 0x80) {
            // RTF's Unicode escape takes a signed 16-bit number, followed by a one-character fallback.
            out += "\\u" + QByteArray::number(qint16(u)) + '?';
        }
    }
}

} // namespace

QByteArray QKRTFFromDocument(const QTextDocument& document)
{
    QStringList fonts;
    QList<QColor> colours;
    auto fontIndex = [&](const QString& family) {
        qsizetype i = fonts.indexOf(family);
        if (i < 0) {
            fonts.append(family);
            i = fonts.size() - 1;
        }
        return i;
    };
    auto colourIndex = [&](const QColor& colour) {
        const QColor rgb = colour.toRgb();
        qsizetype i = colours.indexOf(rgb);
        if (i < 0) {
            colours.append(rgb);
            i = colours.size() - 1;
        }
        return i + 1; // entry 0 is the automatic colour
    };
    // The default font is entered first, so it gets index 0, which \deff0 in the header names.
    fontIndex(document.defaultFont().family());
    QByteArray body;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        body += "\\pard ";
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat format = fragment.charFormat();
            // Attributes the fragment leaves unset come from the document's default font.
            const QFont font = format.font().resolve(document.defaultFont());
            body += "{\\f" + QByteArray::number(fontIndex(font.family()));
            // A font sized in pixels reports -1 points, so 12 stands in.
            const double points = font.pointSizeF() > 0 ? font.pointSizeF() : 12.0;
            // RTF counts sizes in half points: 10.5 points is written as \fs21.
            body += "\\fs" + QByteArray::number(qRound(points * 2));
            if (font.bold())
                body += "\\b";
            if (font.italic())
                body += "\\i";
            if (font.underline())
                body += "\\ul";
            // Text without a colour of its own gets no \cf and stays in the automatic colour.
            if (format.hasProperty(QTextFormat::ForegroundBrush))
                body += "\\cf" + QByteArray::number(colourIndex(format.foreground().color()));
            body += ' ';
            appendEscaped(body, fragment.text());
            body += '}';
        }
        // Paragraph ends go only between blocks, so the text gains no empty last paragraph.
        if (block.next().isValid())
            body += "\\par\n";
    }
    // The header is put together after the body because walking the fragments is what fills both
    // tables.
    QByteArray out = "{\\rtf1\\ansi\\ansicpg1252\\deff0\n{\\fonttbl";
    for (qsizetype i = 0; i < fonts.size(); ++i) {
        out += "{\\f" + QByteArray::number(i) + "\\fnil ";
        appendEscaped(out, fonts.at(i));
        out += ";}";
    }
    // The lone semicolon is the empty entry 0, which is why colourIndex counts from 1.
    out += "}\n{\\colortbl;";
    for (const QColor& c : colours)
        out += "\\red" + QByteArray::number(c.red()) + "\\green" + QByteArray::number(c.green()) + "\\blue"
            + QByteArray::number(c.blue()) + ';';
    out += "}\n" + body + "\n}";
    return out;
}

QKAttributedStringPasteboardItem::QKAttributedStringPasteboardItem(const QTextDocument& text)
{
    setAttributedString(text);
}

QKAttributedStringPasteboardItem::~QKAttributedStringPasteboardItem() = default;

void QKAttributedStringPasteboardItem::setAttributedString(const QTextDocument& text)
{
    // The clone keeps later edits of the caller's document out of data that may be read much
    // later.
    document.reset(text.clone());
}

QStringList QKAttributedStringPasteboardItem::formats() const
{
    return {rtfType, htmlType};
}

bool QKAttributedStringPasteboardItem::hasFormat(const QString& mimeType) const
{
    return mimeType == rtfType || mimeType == htmlType;
}

QVariant QKAttributedStringPasteboardItem::retrieveData(const QString& mimeType, QMetaType) const
{
    if (mimeType == rtfType) {
        // Nothing is cached: a second read converts, and counts, again.
        ++made;
        return QKRTFFromDocument(*document);
    }
    if (mimeType == htmlType) {
        ++made;
        return document->toHtml().toUtf8();
    }
    return {};
}

namespace QKNSPasteboardAdditions {

QList<QKPasteboardItem> save(QClipboard::Mode mode)
{
    const QMimeData* data = QGuiApplication::clipboard()->mimeData(mode);
    if (!data || data->formats().isEmpty())
        return {};
    QKPasteboardItem item;
    for (const QString& format : data->formats()) {
        const QByteArray bytes = data->data(format);
        // The pointer-and-size constructor makes a deep copy, so the bytes survive a change of
        // clipboard owner. A null result is left out, an empty one kept.
        if (!bytes.isNull())
            item.insert(format, QByteArray(bytes.constData(), bytes.size()));
    }
    if (item.isEmpty())
        return {};
    return {item};
}

void restore(const QList<QKPasteboardItem>& items, QClipboard::Mode mode)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->clear(mode);
    if (items.isEmpty())
        return;
    auto* data = new QMimeData;
    for (const QKPasteboardItem& item : items) {
        for (auto it = item.constBegin(); it != item.constEnd(); ++it) {
            if (!data->hasFormat(it.key()))
                data->setData(it.key(), it.value());
        }
    }
    // The clipboard takes ownership of the data object.
    clipboard->setMimeData(data, mode);
}

} // namespace QKNSPasteboardAdditions
