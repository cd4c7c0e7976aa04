/*
 * Turns the people read from vCards into the flat, sorted and lettered rows of the contacts
 * picker, and filters those rows by a search text. The builder makes one row per address, sorts
 * the rows and puts a header row before each new initial. Search keeps the full list beside the
 * shown one, so that a longer text can be looked up in the previous result. Matching goes through
 * one folding helper, which makes case and accents irrelevant.
 */
#include "output/contacts/QKContactsList.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QImageReader>
#include <QPainter>
#include <algorithm>

QString QKContactEntry::description() const
{
    // The three strings go in with a single arg call, so text such as "%4" inside a name is not
    // replaced.
    return QStringLiteral("Header=%1, Serial=%2, Sort=<%3>, Display=<%4>, Address=<%5>")
        .arg(isGroupHeader ? QStringLiteral("Yes") : QStringLiteral("No"))
        .arg(serialNumber)
        .arg(sortString, displayName, displayAddress);
}

QVariant QKContactEntry::valueForKey(const QString& key) const
{
    if (key == QLatin1String("displayNameString"))
        return displayName;
    if (key == QLatin1String("displayAddress"))
        return displayAddress;
    if (key == QLatin1String("isGroupHeader"))
        return isGroupHeader;
    return QVariant();
}

namespace QKContactsList {
namespace {

QString joined(const QStringList& parts)
{
    QStringList kept;
    for (const QString& part : parts)
        if (!part.isEmpty())
            kept.append(part);
    return kept.join(u' ');
}

// Strips only the two ends: "(Acme) " becomes "Acme", but "O'Hara" stays whole. Text without a
// letter or digit becomes empty, which later puts the row under "No Name".
QString trimmedToLettersAndDigits(const QString& text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && !text[start].isLetterOrNumber())
        ++start;
    while (end > start && !text[end - 1].isLetterOrNumber())
        --end;
    return text.mid(start, end - start);
}

// Decomposition splits an accented letter into base letter and mark, the marks are dropped and the
// rest is case folded, so "É" becomes "e". Both sides of a comparison must be folded.
QString folded(const QString& text)
{
    const QString decomposed = text.normalized(QString::NormalizationForm_KD);
    QString out;
    out.reserve(decomposed.size());
    for (const QChar c : decomposed)
        if (c.category() != QChar::Mark_NonSpacing)
            out += c;
    return out.toCaseFolded();
}

} // namespace

bool containsIgnoringCaseAndDiacritics(const QString& text, const QString& search)
{
    return folded(text).contains(folded(search));
}

// Returns a null image for empty, undecodable or oversized data. Pictures up to 48 pixels wide are
// kept as they are, and wider ones are drawn into a 48 by 48 square.
QImage pictureForImageData(const QByteArray& data)
{
    if (data.isEmpty())
        return QImage();
    QByteArray bytes = data;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // The limit is in megabytes and static in Qt, so it applies to every image reader in the
    // process.
    reader.setAllocationLimit(64);
    // The size is asked for before decoding, so a huge picture is refused without reading its
    // pixels. A format that cannot tell its size goes on to read().
    const QSize size = reader.size();
    if (size.isValid() && (size.width() > 8000 || size.height() > 8000))
        return QImage();
    QImage image = reader.read();
    if (image.isNull())
        return QImage();
    if (image.width() <= 48)
        return image;
    QImage small(48, 48, QImage::Format_ARGB32_Premultiplied);
    small.fill(Qt::transparent);
    QPainter painter(&small);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRect(0, 0, 48, 48), image);
    painter.end();
    return small;
}

QList<QKContactEntry> buildContactsList(const QList<QKVCardPerson>& people, NameOrdering ordering)
{
    QList<QKContactEntry> rows;
    qint64 serial = 0;
    for (const QKVCardPerson& person : people) {
        const QString& f = person.firstName;
        const QString& m = person.middleName;
        const QString& l = person.lastName;
        const QString& o = person.organization;
        // The emphasised part: the last name, else the first, the middle name or the organisation. Its place is
        // taken while the name is joined, so it always lies inside the shown name.
        const QStringList parts = ordering == FirstNameFirst ? QStringList { f, m, l } : QStringList { l, f, m };
        const QString& bold = !l.isEmpty() ? l : !f.isEmpty() ? f : m;
        QString name;
        qsizetype boldStart = -1;
        for (const QString& part : parts) {
            if (part.isEmpty())
                continue;
            if (!name.isEmpty())
                name += u' ';
            // The start is taken after the space is added: for "Ann" and "Lee" the name is "Ann "
            // by then, which gives start 4 and length 3.
            if (boldStart < 0 && part == bold)
                boldStart = name.size();
            name += part;
        }
        qsizetype boldLength = boldStart >= 0 ? bold.size() : 0;
        if (name.isEmpty()) {
            name = o;
            boldStart = o.isEmpty() ? -1 : 0;
            boldLength = o.size();
        }
        // The sort text begins with the last name whatever the ordering, so the ordering changes
        // what is shown but not where a person stands.
        const QString sort = trimmedToLettersAndDigits(joined({ l, f, m, o }));
        QKContactEntry row;
        row.UID = person.UID;
        row.sortString = sort;
        row.displayName = name;
        row.boldStart = boldStart;
        row.boldLength = boldStart >= 0 ? boldLength : 0;
        if (!person.addresses.isEmpty()) {
            // Numbers go only to people who get rows; someone with neither address nor name is
            // left out. All rows of a person share the number, which nameForRow relies on.
            row.serialNumber = ++serial;
            bool first = true;
            for (const QString& address : person.addresses) {
                QKContactEntry line = row;
                // The left-to-right mark is not white space, so it is removed first; at an end it
                // would keep trimmed() from reaching the spaces behind it.
                line.displayAddress = QString(address).remove(QChar(0x200E)).trimmed();
                if (first)
                    line.personPicture = pictureForImageData(person.imageData);
                first = false;
                rows.append(line);
            }
        } else if (!name.isEmpty()) {
            row.serialNumber = ++serial;
            row.personPicture = pictureForImageData(person.imageData);
            rows.append(row);
        }
    }
    // Named rows first, by their sort text ignoring case; a person's rows stay together in the card's order.
    std::stable_sort(rows.begin(), rows.end(), [](const QKContactEntry& a, const QKContactEntry& b) {
        if (a.sortString.isEmpty() != b.sortString.isEmpty())
            return b.sortString.isEmpty();
        const int c = a.sortString.compare(b.sortString, Qt::CaseInsensitive);
        if (c != 0)
            return c < 0;
        // Keeps two people with the same sort text apart. Rows of one person compare equal, and
        // the stable sort leaves them in order.
        return a.serialNumber < b.serialNumber;
    });
    QList<QKContactEntry> grouped;
    grouped.reserve(rows.size() + 27);
    QString previous = QStringLiteral("");
    for (const QKContactEntry& row : std::as_const(rows)) {
        const QString label = row.sortString.isEmpty() ? QStringLiteral("No Name") : row.sortString.left(1).toUpper();
        // Comparing with the previous label is enough because the rows are sorted. No label is
        // empty, so the first row always opens a group.
        if (label != previous) {
            QKContactEntry header;
            header.isGroupHeader = true;
            header.displayName = label;
            grouped.append(header);
            previous = label;
        }
        grouped.append(row);
    }
    return grouped;
}

QString countText(qsizetype count)
{
    if (count == 1)
        return QCoreApplication::translate("QKContactsController", "1 name/address");
    return QCoreApplication::translate("QKContactsController", "%1 names/addresses").arg(count);
}

QString nameForRow(const QList<QKContactEntry>& rows, qsizetype row)
{
    if (row < 0 || row >= rows.size())
        return QString();
    const QKContactEntry& entry = rows[row];
    // The comparison is with the row above in the given list. If a search removes a person's first
    // address, the next one left shows the name.
    if (!entry.isGroupHeader && row > 0 && !rows[row - 1].isGroupHeader
        && rows[row - 1].serialNumber == entry.serialNumber)
        return QStringLiteral("");
    return entry.displayName;
}

void Search::setFullList(const QList<QKContactEntry>& rows)
{
    m_full = rows;
    m_shown = rows;
    m_prior.clear();
}

// An empty text restores the full list. Otherwise the rows whose name or address contains the text
// are kept, with their letter rows.
void Search::search(const QString& text)
{
    if (text.isEmpty()) {
        m_prior.clear();
        m_shown = m_full;
        m_searched = m_full.size();
        return;
    }
    // After "an", typing "ann" need only look at the rows already shown, since whatever contains
    // the longer text contains the shorter. Changing "an" to "am" starts from the full list again.
    const bool narrowing = !m_prior.isEmpty() && folded(text).startsWith(folded(m_prior));
    const QList<QKContactEntry> source = narrowing ? m_shown : m_full;
    m_searched = source.size();
    m_prior = text;
    QList<QKContactEntry> result;
    const QKContactEntry* pendingHeader = nullptr;
    const QString needle = folded(text);
    for (const QKContactEntry& row : source) {
        // A header is held back until a row of its group matches, so groups without a match
        // vanish. The pointer refers into source, which lives until the end of the call.
        if (row.isGroupHeader) {
            pendingHeader = &row;
            continue;
        }
        if (folded(row.displayName).contains(needle) || folded(row.displayAddress).contains(needle)) {
            if (pendingHeader) {
                result.append(*pendingHeader);
                pendingHeader = nullptr;
            }
            result.append(row);
        }
    }
    m_shown = result;
}

// Counts rows that are not headers, so a person with two addresses counts twice.
qsizetype Search::shownPersonCount() const
{
    return std::count_if(m_shown.begin(), m_shown.end(), [](const QKContactEntry& r) { return !r.isGroupHeader; });
}

} // namespace QKContactsList
