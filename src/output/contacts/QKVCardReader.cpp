/*
 * Turns vCard bytes into people in stages. peopleInFolder feeds each file it can read to
 * peopleFromData, which cuts the data to the size limit, decodes it to text, has unfold rebuild
 * the logical lines and parseLine split each one into name, parameters and value. Values stay
 * escaped until components splits them, because an escaped separator has to be told from a real
 * one. A depth counter decides which lines belong to the current person, who joins the result only
 * at the END of the outermost card. Nothing is kept between calls.
 */
#include "output/contacts/QKVCardReader.h"

#include "foundation/QKStringEncodings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <optional>

namespace QKVCardReader {
namespace {

struct ContentLine {
    QString name; // upper case, without its group
    QStringList parameters; // upper case as written ("TYPE=HOME", "ENCODING=B", "QUOTED-PRINTABLE")
    QString value; // raw, escapes still in
};

// `wanted` has to be in upper case, as parseLine stores the parameters. A bare parameter matches
// as a whole, a named one by an item of its comma list: HOME is found in TYPE=HOME,WORK, but TYPE
// alone is not.
bool hasParameter(const ContentLine& line, const QString& wanted)
{
    for (const QString& parameter : line.parameters) {
        if (parameter == wanted)
            return true;
        const qsizetype equals = parameter.indexOf(u'=');
        if (equals > 0 && parameter.mid(equals + 1).split(u',').contains(wanted))
            return true;
    }
    return false;
}

// Works on bytes, not characters, because one character may take several escapes: =C3=BC becomes
// the two bytes that UTF-8 reads as ü. An equals sign without a hexadecimal number after it stays
// in the text.
QByteArray decodeQuotedPrintable(const QByteArray& in)
{
    QByteArray out;
    out.reserve(in.size());
    for (qsizetype i = 0; i < in.size(); ++i) {
        const char c = in[i];
        if (c == '=' && i + 2 < in.size()) {
            const QByteArray hex = in.mid(i + 1, 2);
            bool ok = false;
            const int value = hex.toInt(&ok, 16);
            if (ok) {
                out.append(char(value));
                i += 2;
                continue;
            }
        }
        if (c == '=' && i + 1 >= in.size())
            break; // a soft break left at the very end
        out.append(c);
    }
    return out;
}

// Splits a structured value at unescaped semicolons, then undoes the escapes of each part.
QStringList components(const QString& value, QChar separator = u';')
{
    QStringList parts;
    QString current;
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        // The escape is tested before the separator, so a\;b;c gives the two parts a;b and c. A
        // backslash that ends the value has nothing to escape and is kept.
        if (c == u'\\' && i + 1 < value.size()) {
            const QChar next = value[++i];
            if (next == u'n' || next == u'N')
                current += u'\n';
            else
                current += next;
        } else if (c == separator) {
            parts.append(current);
            current.clear();
        } else {
            current += c;
        }
    }
    // Added even when empty, so an empty value gives one empty part and empty fields keep the
    // later ones in their positions.
    parts.append(current);
    return parts;
}

// For a value that is one text: with the null character as separator, semicolons stay ordinary
// characters while the escapes are still undone.
QString text(const QString& value)
{
    return components(value, QChar(0)).join(QString()).trimmed();
}

// Logical lines: folded continuations (a line starting with a space or tab) joined, and quoted-printable soft breaks
// (a line ending in "=" inside such a value) joined with the next line.
QStringList unfold(const QString& data)
{
    QStringList lines;
    // CRLF has to be replaced before the lone CR; the other way round each CRLF would become two
    // line ends, and a folded continuation would be joined to the empty line between them.
    const QStringList physical
        = QString(data).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n').split(u'\n');
    bool softBreak = false;
    for (const QString& line : physical) {
        if (!lines.isEmpty() && (softBreak || (!line.isEmpty() && (line[0] == u' ' || line[0] == u'\t')))) {
            // After a soft break the equals sign goes and the next line is joined whole, since its
            // leading space is part of the value. A folded line loses just the one character that
            // marks the fold.
            if (softBreak) {
                lines.last().chop(1);
                lines.last() += line;
            } else {
                lines.last() += line.mid(1);
            }
        } else {
            lines.append(line);
        }
        // Tested on the joined line, not the physical one, so the parameters are still found when
        // a value runs over three or more lines. Looking before the colon keeps base64 padding,
        // which also ends in an equals sign, from counting as a soft break.
        const QString& last = lines.last();
        softBreak = last.endsWith(u'=')
            && last.left(last.indexOf(u':')).toUpper().contains(QStringLiteral("QUOTED-PRINTABLE"));
    }
    return lines;
}

std::optional<ContentLine> parseLine(const QString& line)
{
    // The name and parameters end at the first colon outside a quoted parameter value.
    bool quoted = false;
    qsizetype colon = -1;
    for (qsizetype i = 0; i < line.size(); ++i) {
        if (line[i] == u'"')
            quoted = !quoted;
        else if (line[i] == u':' && !quoted) {
            colon = i;
            break;
        }
    }
    // Blank lines, lines without a colon and lines with nothing before it end here, and
    // peopleFromData passes over them.
    if (colon <= 0)
        return std::nullopt;
    QStringList head = line.left(colon).split(u';');
    ContentLine content;
    QString name = head.takeFirst().trimmed().toUpper();
    // A group prefix is dropped, so item1.ADR is read as ADR.
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot >= 0)
        name = name.mid(dot + 1);
    content.name = name;
    for (const QString& parameter : std::as_const(head))
        content.parameters.append(parameter.trimmed().toUpper().remove(u'"'));
    content.value = line.mid(colon + 1);
    if (hasParameter(content, QStringLiteral("QUOTED-PRINTABLE")))
        content.value = QString::fromUtf8(decodeQuotedPrintable(content.value.toLatin1()));
    return content;
}

QByteArray inlineImage(const ContentLine& line)
{
    QByteArray bytes;
    const QString value = line.value.trimmed();
    if (value.startsWith(QStringLiteral("data:"), Qt::CaseInsensitive)) {
        const qsizetype comma = value.indexOf(u',');
        if (comma < 0 || !value.left(comma).contains(QStringLiteral(";base64"), Qt::CaseInsensitive))
            return {};
        bytes = value.mid(comma + 1).toLatin1();
    } else if (hasParameter(line, QStringLiteral("B")) || hasParameter(line, QStringLiteral("BASE64"))) {
        bytes = value.toLatin1();
    } else {
        return {}; // a link: never fetched
    }
    bytes.replace(' ', QByteArray()).replace('\t', QByteArray());
    // Checked before decoding, so an oversized picture costs no second buffer. Base64 writes 3
    // bytes as 4 characters: 4194304 / 3 * 4 + 4 is 5592408, just what a picture of the full
    // 4194304 bytes needs.
    if (bytes.size() > maximumImageSize / 3 * 4 + 4)
        return {};
    const auto decoded = QByteArray::fromBase64Encoding(bytes);
    return decoded ? *decoded : QByteArray();
}

} // namespace

// The parts come in the order of the ADR property, and a short list counts as having empty parts
// at its end. ";;12 Main St;Springfield;IL;62701;USA" gives the lines "12 Main St", "Springfield,
// IL 62701" and "USA".
QString formattedAddress(const QStringList& c)
{
    auto part = [&](int i) { return i < c.size() ? c[i].trimmed() : QString(); };
    QStringList lines;
    for (int i : { 0, 1, 2 })
        if (!part(i).isEmpty())
            lines.append(part(i));
    QString place = part(3);
    QStringList regionAndCodeParts;
    for (int i : { 4, 5 })
        if (!part(i).isEmpty())
            regionAndCodeParts.append(part(i));
    const QString regionAndCode = regionAndCodeParts.join(u' ');
    // The comma is written only between a city and something after it: a city without a region
    // still gives "Leeds, LS1 4AP", and a missing city leaves no leading comma.
    if (!regionAndCode.isEmpty())
        place = place.isEmpty() ? regionAndCode : place + QStringLiteral(", ") + regionAndCode;
    if (!place.isEmpty())
        lines.append(place);
    if (!part(6).isEmpty())
        lines.append(part(6));
    return lines.join(u'\n');
}

QList<QKVCardPerson> peopleFromData(const QByteArray& data)
{
    QList<QKVCardPerson> people;
    const QByteArray bounded = data.left(maximumFileSize);
    const QString content = QKStringEncodings::stringWithDataUsedEncoding(bounded);
    std::optional<QKVCardPerson> person;
    int depth = 0;
    for (const QString& raw : unfold(content)) {
        const auto line = parseLine(raw);
        if (!line)
            continue;
        if (line->name == QLatin1String("BEGIN")
            && line->value.trimmed().compare(QLatin1String("VCARD"), Qt::CaseInsensitive) == 0) {
            // A card inside a card (an old AGENT) is read past, not merged into its holder.
            if (depth++ == 0)
                person.emplace();
            continue;
        }
        if (line->name == QLatin1String("END")
            && line->value.trimmed().compare(QLatin1String("VCARD"), Qt::CaseInsensitive) == 0) {
            // A stray END at depth 0 is ignored, so the depth never goes below zero.
            if (depth > 0 && --depth == 0 && person) {
                people.append(*person);
                person.reset();
            }
            continue;
        }
        if (!person || depth != 1)
            continue;
        if (line->name == QLatin1String("N")) {
            const QStringList n = components(line->value);
            // QStringList::value answers an empty string past the end, so a name with fewer parts
            // than expected is fine. A repeated N replaces the earlier one.
            person->lastName = n.value(0).trimmed();
            person->firstName = n.value(1).trimmed();
            person->middleName = n.value(2).trimmed();
        } else if (line->name == QLatin1String("ORG")) {
            person->organization = components(line->value).value(0).trimmed();
        } else if (line->name == QLatin1String("UID")) {
            person->UID = text(line->value);
        } else if (line->name == QLatin1String("ADR")) {
            if (person->addresses.size() < maximumAddresses) {
                const QString address = formattedAddress(components(line->value));
                if (!address.isEmpty())
                    person->addresses.append(address);
            }
        } else if (line->name == QLatin1String("PHOTO") && person->imageData.isEmpty()) {
            // The first PHOTO that yields bytes wins; one that is a link or too large leaves the
            // field empty, so a later one still gets its turn.
            person->imageData = inlineImage(*line);
        }
    }
    return people;
}

QList<QKVCardPerson> peopleInFolder(const QString& folder)
{
    QList<QKVCardPerson> people;
    const QFileInfoList files = QDir(folder).entryInfoList(
        { QStringLiteral("*.vcf"), QStringLiteral("*.VCF") }, QDir::Files | QDir::Readable, QDir::Name);
    for (const QFileInfo& info : files) {
        // A file over the limit is skipped whole here, while peopleFromData would read its
        // beginning. The read below is bounded again in case the file has grown since it was
        // listed.
        if (info.size() > maximumFileSize)
            continue;
        QFile file(info.filePath());
        if (!file.open(QIODevice::ReadOnly))
            continue;
        people += peopleFromData(file.read(maximumFileSize));
    }
    return people;
}

} // namespace QKVCardReader
