#include "interface/views/QKNSAttributedStringAdditions.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextTable>

QVariant QKLocalTextDocument::loadResource(int, const QUrl&)
{
    return QVariant();
}

namespace QKComboBoxCellAdditions {

std::unique_ptr<QTextDocument> attributedStringWithLinkForURL(const QString& text, const QUrl& url)
{
    auto document = std::make_unique<QKLocalTextDocument>();
    QTextCursor cursor(document.get());
    QTextCharFormat format;
    format.setForeground(QColor(Qt::blue));
    format.setFontUnderline(true);
    format.setAnchor(true);
    format.setAnchorHref(url.toString());
    cursor.insertText(text, format);
    return document;
}

std::unique_ptr<QTextDocument> attributedStringWithHTMLStringFontSize(const QString& html, float fontSize)
{
    const QString head = QString::asprintf("<head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\" "
                                           "/></head><style>body {font-family: -apple-system, system-ui, \"Helvetica "
                                           "Neue\", \"Lucida Grande\"; font-size:%fpx; line-height:normal;}</style>",
        static_cast<double>(fontSize));
    auto document = std::make_unique<QKLocalTextDocument>();
    document->setDefaultFont(QKNSFontAdditions::systemFontOfSize(fontSize));
    document->setHtml(head + QStringLiteral("\n\n") + html);
    return document;
}

std::unique_ptr<QTextDocument> tableAttributedStringWithRows(
    const QList<QStringList>& rows, const QColor& backgroundColor, const QColor& borderColor)
{
    auto document = std::make_unique<QKLocalTextDocument>();
    if (rows.isEmpty() || rows.first().isEmpty())
        return document;
    const int columns = static_cast<int>(rows.first().size());
    QTextTableFormat format;
    if (backgroundColor.isValid())
        format.setBackground(backgroundColor);
    if (borderColor.isValid()) {
        format.setBorderBrush(borderColor);
        format.setBorder(1.0);
        format.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
    } else {
        format.setBorder(0);
    }
    format.setCellSpacing(0);
    QTextCursor cursor(document.get());
    QTextTable* table = cursor.insertTable(static_cast<int>(rows.size()), columns, format);
    for (int r = 0; r < rows.size(); ++r) {
        for (int c = 0; c < columns && c < rows[r].size(); ++c)
            table->cellAt(r, c).firstCursorPosition().insertText(rows[r][c]);
    }
    return document;
}

QString attributedStringByTrimmingCharactersInSet(const QString& text, const QString& set)
{
    if (set.isEmpty() || text.isEmpty())
        return text;
    qsizetype last = text.size() - 1;
    while (last >= 0 && set.contains(text[last]))
        --last;
    if (last < 0)
        return QString(QStringLiteral(""));
    qsizetype first = 0;
    while (set.contains(text[first]))
        ++first;
    return text.mid(first, last - first + 1);
}

QVariant attribute(const QTextDocument& text, int property)
{
    for (QTextBlock block = text.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            if (format.hasProperty(property))
                return format.property(property);
        }
    }
    return QVariant();
}

void substituteFontFamily(QTextDocument& text, const QString& family)
{
    if (text.isEmpty())
        return;
    const QFont fallback(family, 13);
    QList<std::pair<QTextCursor, QTextCharFormat>> changes;
    for (QTextBlock block = text.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            QTextCharFormat format = fragment.charFormat();
            QFont font = format.hasProperty(QTextFormat::FontFamilies) ? format.font() : fallback;
            font.setFamilies({ family });
            format.setFont(font);
            QTextCursor cursor(&text);
            cursor.setPosition(fragment.position());
            cursor.setPosition(fragment.position() + fragment.length(), QTextCursor::KeepAnchor);
            changes.append({ cursor, format });
        }
    }
    for (auto& [cursor, format] : changes)
        cursor.setCharFormat(format);
}

} // namespace QKComboBoxCellAdditions

namespace {

struct BoldPairs {
    QList<QFont> sources;
    QList<QFont> bolds;
};

BoldPairs& boldPairs()
{
    static BoldPairs pairs;
    return pairs;
}

} // namespace

QFont QKBoldFontCache::cachedBoldFontForFont(const QFont& font)
{
    BoldPairs& pairs = boldPairs();
    const qsizetype i = pairs.sources.indexOf(font);
    if (i >= 0) {
        const QFont bold = pairs.bolds[i];
        // The most recent few stay where they are: reordering them would only churn the list.
        if (i <= 18) {
            pairs.sources.move(i, pairs.sources.size() - 1);
            pairs.bolds.move(i, pairs.bolds.size() - 1);
        }
        return bold;
    }
    const QFont bold = QKNSFontAdditions::boldFace(font);
    if (pairs.sources.size() >= 21) {
        pairs.sources.removeFirst();
        pairs.bolds.removeFirst();
    }
    pairs.sources.append(font);
    pairs.bolds.append(bold);
    return bold;
}

QList<QFont> QKBoldFontCache::cachedSourceFonts()
{
    return boldPairs().sources;
}

void QKBoldFontCache::clear()
{
    boldPairs() = BoldPairs();
}

namespace QKNSFontAdditions {

QFont boldFace(const QFont& font)
{
    if (font.bold())
        return font;
    QFont bold = font;
    bold.setWeight(QFont::Bold);
    return bold;
}

bool hasTabularDigits(const QFont& font)
{
    const QFontMetricsF metrics(font);
    const double zero = metrics.horizontalAdvance(QLatin1Char('0'));
    for (char digit = '1'; digit <= '9'; ++digit) {
        if (std::abs(metrics.horizontalAdvance(QLatin1Char(digit)) - zero) > 0.01)
            return false;
    }
    return true;
}

QFont fontWithMonospacedDigits(const QFont& font)
{
    if (hasTabularDigits(font))
        return font;
    // The stand-ins of the platform's fonts both have tabular digits.
    for (const char* family : { "Liberation Sans", "DejaVu Sans" }) {
        QFont candidate = font;
        candidate.setFamilies({ QString::fromLatin1(family) });
        if (QFontDatabase::hasFamily(QString::fromLatin1(family)) && hasTabularDigits(candidate))
            return candidate;
    }
    return font;
}

QFont QKfontWithSize(const QFont& font, double size)
{
    if (font.pointSizeF() == size)
        return font;
    QFont sized = font;
    if (size > 0)
        sized.setPointSizeF(size);
    return sized;
}

QFont systemFontOfSize(double size)
{
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPointSizeF(size > 0 ? size : 13.0);
    return font;
}

QFont boldSystemFontOfSize(double size)
{
    return boldFace(systemFontOfSize(size));
}

} // namespace QKNSFontAdditions
