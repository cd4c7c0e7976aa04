/*
 * Reads XML into QVariants and writes QVariants as XML, and holds the translation and date helpers
 * that the binary half uses as well. XMLReader descends recursively over one forward-only token
 * stream: readValue stands on a start tag and ends on the matching end tag, and the dictionary and
 * array loops rely on that position. XMLWriter mirrors it, appending to one buffer while it keeps
 * the path to the current value for the error message. Both keep state for a single document, so
 * readXML and writeXML make a new one for each call.
 */
#include "platform/LWPropertyListPrivate.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QXmlStreamReader>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>

// The XML form is read and written here rather than by libplist 2.2, whose XML side follows the process's locale for
// real numbers (Qt sets it from the environment, so "1.5" is read as 1 under a German locale), keeps dates in 32 bits
// (anything after 2069 or before 1933 comes back wrong), writes large unsigned integers as negative ones, and quietly
// turns malformed dates, data and dictionaries into other values.

namespace LWPropertyListPrivate {

QString tr(const char* text)
{
    return QCoreApplication::translate("LWPropertyList", text);
}

QDateTime dateFromReferenceSeconds(double seconds)
{
    // Years 1 to 9999 are what the XML form can carry; anything beyond is no real date.
    constexpr double limit = 320'000'000'000.0;
    // Comes before llround, whose result is unspecified for a NaN or a number too large for it;
    // within the limit the product with 1000 fits easily.
    if (!std::isfinite(seconds) || seconds < -limit || seconds > limit)
        return QDateTime();
    // 0 seconds gives 978307200000 ms, the start of 2001, and 1.5 gives 978307201500: fractions
    // are kept to the millisecond.
    const qint64 msecs = static_cast<qint64>(std::llround(seconds * 1000.0)) + referenceDateOffsetSeconds * 1000;
    return QDateTime::fromMSecsSinceEpoch(msecs, Qt::UTC);
}

std::optional<QDateTime> parseXMLDate(const QString& text)
{
    // Checks the shape only. "2001-02-30T00:00:00Z" matches and is refused below, where QDate and
    // QTime test the ranges; year 0000 and second 60 fall there too.
    static const QRegularExpression pattern(
        QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2})T(\\d{2}):(\\d{2}):(\\d{2})(?:\\.(\\d{1,9}))?Z$"));
    const QRegularExpressionMatch match = pattern.match(text.trimmed());
    if (!match.hasMatch())
        return std::nullopt;
    const QDate date(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt());
    const QTime time(match.captured(4).toInt(), match.captured(5).toInt(), match.captured(6).toInt());
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    QDateTime result(date, time, Qt::UTC);
    const QString fraction = match.captured(7);
    // Padding to three digits makes it milliseconds: "5" becomes "500", "05" becomes "050" or 50
    // ms, and "123456" is cut to 123.
    if (!fraction.isEmpty())
        result = result.addMSecs((fraction + QStringLiteral("00")).left(3).toInt());
    return result;
}

namespace {

using LWPropertyList::Options;

// ---------------------------------------------------------------------------------------------------------------
// Reading

std::optional<QVariant> parseInteger(const QString& rawText)
{
    const QString text = rawText.trimmed();
    QStringView digits(text);
    bool negative = false;
    // The sign comes off before the prefix, so "-0x1F" is read as minus 31.
    if (digits.startsWith(u'-') || digits.startsWith(u'+')) {
        negative = digits.front() == u'-';
        digits = digits.mid(1);
    }
    int base = 10;
    if (digits.startsWith(u"0x") || digits.startsWith(u"0X")) {
        base = 16;
        digits = digits.mid(2);
    }
    if (digits.isEmpty())
        return std::nullopt;
    for (QChar c : digits) {
        // isDigit also holds for digits of other scripts, hence the ASCII bound. One sign has been
        // taken already, so "--5" and "- 5" stop here.
        if (!(c.isDigit() && c.unicode() < 128) && !(base == 16 && QStringLiteral("abcdefABCDEF").contains(c)))
            return std::nullopt;
    }
    bool ok = false;
    const quint64 magnitude = digits.toULongLong(&ok, base);
    if (!ok)
        return std::nullopt;
    if (negative) {
        if (magnitude > static_cast<quint64>(std::numeric_limits<qint64>::max()) + 1)
            return std::nullopt;
        // Subtracting in unsigned arithmetic wraps instead of overflowing: 5 becomes
        // 18446744073709551611, which the cast turns into -5, and 2^63 becomes the lowest qint64,
        // which no signed negation could give.
        return QVariant::fromValue(static_cast<qint64>(0 - magnitude));
    }
    // quint64 is used only where qint64 cannot hold the number, so ordinary integers have one type
    // whichever format they came from.
    if (magnitude > static_cast<quint64>(std::numeric_limits<qint64>::max()))
        return QVariant::fromValue(magnitude);
    return QVariant::fromValue(static_cast<qint64>(magnitude));
}

std::optional<double> parseReal(const QString& rawText)
{
    const QString text = rawText.trimmed().toLower();
    // toLower makes these tests take any case. The spellings that realText writes, "nan",
    // "+infinity" and "-infinity", are among them.
    if (text == u"nan" || text == u"+nan" || text == u"-nan")
        return std::numeric_limits<double>::quiet_NaN();
    if (text == u"inf" || text == u"+inf" || text == u"infinity" || text == u"+infinity")
        return std::numeric_limits<double>::infinity();
    if (text == u"-inf" || text == u"-infinity")
        return -std::numeric_limits<double>::infinity();
    // QString::toDouble reads the C locale whatever the user's locale is, and refuses group separators.
    bool ok = false;
    const double value = text.toDouble(&ok);
    // ok is also false for a number beyond double, such as "1e999", so that is refused rather than
    // read as infinity.
    if (!ok || text.contains(u','))
        return std::nullopt;
    return value;
}

// The stream's position is the state all methods share, and it never moves back. A false or empty
// answer ends the whole read: nothing resumes after it.
class XMLReader {
public:
    explicit XMLReader(const QByteArray& data)
        : reader(data)
    {
        reader.setNamespaceProcessing(false);
    }

    std::optional<QVariant> read(QString* errorMessage)
    {
        std::optional<QVariant> result = readDocument();
        if (result && reader.hasError())
            result.reset();
        if (!result && errorMessage) {
            // The reader's own message goes first; the parser's text fills in where advance or
            // elementText gave up without one.
            QString why = error;
            if (reader.hasError() && why.isEmpty())
                why = reader.errorString();
            *errorMessage = tr("The property list cannot be read (line %1, column %2): %3")
                                .arg(reader.lineNumber())
                                .arg(reader.columnNumber())
                                .arg(why);
        }
        return result;
    }

private:
    QXmlStreamReader reader;
    QString error;

    bool fail(const QString& message)
    {
        // The first message wins. When advance stops at stray text, readDocument goes on to report
        // that no property list was found, and that must not hide the real cause.
        if (error.isEmpty())
            error = message;
        return false;
    }

    // Moves to the next element start or end; text between elements may only be white space.
    bool advance()
    {
        while (!reader.atEnd()) {
            switch (reader.readNext()) {
            case QXmlStreamReader::StartElement:
            case QXmlStreamReader::EndElement:
                return true;
            case QXmlStreamReader::Characters:
                if (!reader.isWhitespace())
                    return fail(tr("unexpected text \"%1\"").arg(reader.text().left(40)));
                break;
            case QXmlStreamReader::EntityReference:
                return fail(tr("unknown entity \"%1\"").arg(reader.name()));
            case QXmlStreamReader::Invalid:
                return false;
            // Passes over the XML declaration, the DOCTYPE, comments and processing instructions.
            default:
                break;
            }
        }
        return fail(tr("the document ends too early"));
    }

    std::optional<QVariant> readDocument()
    {
        if (!advance() || !reader.isStartElement())
            return failed(tr("no property list found"));
        // The plist element is optional: a document whose root is a dict is read as well.
        const bool wrapped = reader.name() == u"plist";
        if (wrapped) {
            if (!advance())
                return std::nullopt;
            if (reader.isEndElement())
                return failed(tr("the property list is empty"));
        }
        std::optional<QVariant> value = readValue(0);
        if (!value)
            return std::nullopt;
        if (wrapped) {
            if (!advance())
                return std::nullopt;
            if (!reader.isEndElement())
                return failed(tr("a property list holds one value, but <%1> follows it").arg(reader.name()));
        }
        // Only comments and white space may follow.
        while (!reader.atEnd()) {
            // Reading on to the end also finds a malformed tail, which would otherwise go
            // unnoticed behind a good value.
            const auto token = reader.readNext();
            if (token == QXmlStreamReader::StartElement)
                return failed(tr("<%1> follows the end of the property list").arg(reader.name()));
            if (token == QXmlStreamReader::Characters && !reader.isWhitespace())
                return failed(tr("unexpected text \"%1\"").arg(reader.text().left(40)));
            if (token == QXmlStreamReader::Invalid)
                return std::nullopt;
        }
        return value;
    }

    std::optional<QVariant> failed(const QString& message)
    {
        fail(message);
        return std::nullopt;
    }

    std::optional<QString> elementText()
    {
        // Moves to the element's end tag, as readValue promises. A child element raises a parser
        // error, so a string with markup inside is refused.
        const QString text = reader.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
        if (reader.hasError())
            return std::nullopt;
        return text;
    }

    // The reader stands on a value's start element; on success it stands on that element's end.
    std::optional<QVariant> readValue(int depth)
    {
        // Copied, since name() follows the reader and elementText moves it on before the name is
        // used again.
        const QString name = reader.name().toString();
        if (name == u"dict" || name == u"array") {
            // depth counts the containers around this one, so 512 levels pass. The limit also
            // bounds the recursion through readDictionary and readArray.
            if (depth >= LWPropertyList::maximumDepth)
                return failed(
                    tr("arrays and dictionaries are nested more than %1 deep").arg(LWPropertyList::maximumDepth));
            return name == u"dict" ? readDictionary(depth) : readArray(depth);
        }
        if (name == u"string") {
            // Not trimmed, unlike numbers and dates: white space belongs to a string.
            std::optional<QString> text = elementText();
            return text ? std::optional<QVariant>(*text) : std::nullopt;
        }
        if (name == u"true" || name == u"false") {
            // Needed even for an empty element, as it moves the reader on to the end tag.
            std::optional<QString> text = elementText();
            if (!text)
                return std::nullopt;
            if (!text->trimmed().isEmpty())
                return failed(tr("<%1> holds text").arg(name));
            return QVariant(name == u"true");
        }
        if (name == u"integer") {
            std::optional<QString> text = elementText();
            if (!text)
                return std::nullopt;
            std::optional<QVariant> value = parseInteger(*text);
            if (!value)
                return failed(tr("\"%1\" is no integer a property list can hold").arg(text->left(40)));
            return value;
        }
        if (name == u"real") {
            std::optional<QString> text = elementText();
            if (!text)
                return std::nullopt;
            std::optional<double> value = parseReal(*text);
            if (!value)
                return failed(tr("\"%1\" is no real number").arg(text->left(40)));
            return QVariant(*value);
        }
        if (name == u"date") {
            std::optional<QString> text = elementText();
            if (!text)
                return std::nullopt;
            std::optional<QDateTime> value = parseXMLDate(*text);
            if (!value)
                return failed(tr("\"%1\" is no date").arg(text->left(40)));
            return QVariant(*value);
        }
        if (name == u"data") {
            std::optional<QString> text = elementText();
            if (!text)
                return std::nullopt;
            QByteArray base64 = text->toLatin1();
            // Data is commonly broken into indented lines, and the strict decoding below refuses
            // any character outside the Base64 alphabet, white space included.
            base64.removeIf([](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; });
            auto decoded = QByteArray::fromBase64Encoding(base64, QByteArray::AbortOnBase64DecodingErrors);
            if (!decoded)
                return failed(tr("<data> does not hold Base64 text"));
            return QVariant(decoded.decoded);
        }
        if (name == u"key")
            return failed(tr("<key> outside a dictionary"));
        return failed(tr("unknown element <%1>").arg(name));
    }

    std::optional<QVariant> readDictionary(int depth)
    {
        QVariantMap map;
        for (;;) {
            if (!advance())
                return std::nullopt;
            if (reader.isEndElement())
                return QVariant(map);
            if (reader.name() != u"key")
                return failed(tr("<%1> in a dictionary where a <key> belongs").arg(reader.name()));
            std::optional<QString> key = elementText();
            // elementText leaves the reader on the key's end tag, and advance then finds the
            // value's start, or the dictionary's end when the value is missing.
            if (!key || !advance())
                return std::nullopt;
            if (reader.isEndElement())
                return failed(tr("the key \"%1\" has no value").arg(key->left(80)));
            std::optional<QVariant> value = readValue(depth + 1);
            if (!value)
                return std::nullopt;
            // Of two equal keys the later value stays.
            map.insert(*key, *value);
        }
    }

    std::optional<QVariant> readArray(int depth)
    {
        QVariantList list;
        for (;;) {
            if (!advance())
                return std::nullopt;
            if (reader.isEndElement())
                return QVariant(list);
            std::optional<QVariant> value = readValue(depth + 1);
            if (!value)
                return std::nullopt;
            list.append(*value);
        }
    }
};

// ---------------------------------------------------------------------------------------------------------------
// Writing

bool isXMLCharacter(char32_t c)
{
    // The gap between 0xD7FF and 0xE000 is the surrogates, so half a pair is refused when escaped
    // passes it alone.
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD)
        || (c >= 0x10000 && c <= 0x10FFFF);
}

// out only grows and is never cut back after a failure, so a writer serves one value; error and
// path then describe the first thing that could not be written.
class XMLWriter {
public:
    explicit XMLWriter(Options options)
        : options(options)
    {
    }

    std::optional<QByteArray> write(const QVariant& value, QString* errorMessage)
    {
        out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
               "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
               "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
               "<plist version=\"1.0\">\n";
        // On failure path is left as it stood, so it names the culprit: ["Items"][2] is the third
        // element under the key Items. An empty path means the root.
        if (!writeValue(value, 0)) {
            if (errorMessage) {
                *errorMessage = path.isEmpty() ? error : tr("%1 (at %2)").arg(error, path.join(QString()));
            }
            return std::nullopt;
        }
        out += "</plist>\n";
        return out;
    }

private:
    Options options;
    QByteArray out;
    QString error;
    QStringList path;

    void indent(int depth) { out.append(depth, '\t'); }

    bool escaped(const QString& text, QByteArray& into)
    {
        const qsizetype size = text.size();
        for (qsizetype i = 0; i < size; ++i) {
            const QChar c = text.at(i);
            // A full pair stands for a character from U+10000 up, all of which XML takes, so both
            // halves are skipped. U+1F600 is held as D83D DE00.
            if (c.isHighSurrogate() && i + 1 < size && text.at(i + 1).isLowSurrogate()) {
                ++i;
                continue;
            }
            if (!isXMLCharacter(c.unicode())) {
                const QString hex = QString::number(c.unicode(), 16).toUpper().rightJustified(4, u'0');
                error = tr("the text holds the character U+%1, which a property list cannot store").arg(hex);
                return false;
            }
        }
        QString escapedText = text;
        // The ampersand goes first: done later, it would escape the ampersands that the other
        // replacements put in, and a less-than sign would be read back as four characters.
        escapedText.replace(u'&', QStringLiteral("&amp;"))
            .replace(u'<', QStringLiteral("&lt;"))
            .replace(u'>', QStringLiteral("&gt;"))
            // A bare carriage return would come back as a line feed after XML's end-of-line handling.
            .replace(u'\r', QStringLiteral("&#13;"));
        into += escapedText.toUtf8();
        return true;
    }

    bool textElement(const char* tag, const QString& text, int depth)
    {
        QByteArray body;
        if (!escaped(text, body))
            return false;
        indent(depth);
        out += '<';
        out += tag;
        out += '>';
        out += body;
        out += "</";
        out += tag;
        out += ">\n";
        return true;
    }

    // Nothing is escaped here, so it is only for text that cannot hold markup or forbidden
    // characters: numbers, dates and Base64.
    void plainElement(const char* tag, const QByteArray& text, int depth)
    {
        indent(depth);
        out += '<';
        out += tag;
        out += '>';
        out += text;
        out += "</";
        out += tag;
        out += ">\n";
    }

    bool nested(int depth)
    {
        // The limit the readers keep, so what is written can be read again.
        if (depth >= LWPropertyList::maximumDepth) {
            error = tr("arrays and dictionaries are nested more than %1 deep").arg(LWPropertyList::maximumDepth);
            return false;
        }
        return true;
    }

    template <typename Map> bool writeDictionary(const Map& map, int depth)
    {
        if (!nested(depth))
            return false;
        if (map.isEmpty()) {
            indent(depth);
            out += "<dict/>\n";
            return true;
        }
        QStringList keys = map.keys();
        // A QVariantHash has no fixed order; sorting gives the same bytes for the same content.
        keys.sort();
        indent(depth);
        out += "<dict>\n";
        for (const QString& key : keys) {
            // Added before the key is written, so a key with a forbidden character is named too.
            // The early return leaves it in place for write.
            path.append(QStringLiteral("[\"%1\"]").arg(key));
            if (!textElement("key", key, depth + 1) || !writeValue(map.value(key), depth + 1))
                return false;
            path.removeLast();
        }
        indent(depth);
        out += "</dict>\n";
        return true;
    }

    template <typename List> bool writeArray(const List& list, int depth)
    {
        if (!nested(depth))
            return false;
        if (list.isEmpty()) {
            indent(depth);
            out += "<array/>\n";
            return true;
        }
        indent(depth);
        out += "<array>\n";
        for (qsizetype i = 0; i < list.size(); ++i) {
            path.append(QStringLiteral("[%1]").arg(i));
            // The wrapping lets one template serve both lists: a QString from a QStringList
            // becomes a QVariant here.
            if (!writeValue(QVariant(list.at(i)), depth + 1))
                return false;
            path.removeLast();
        }
        indent(depth);
        out += "</array>\n";
        return true;
    }

    static QByteArray realText(double value)
    {
        if (std::isnan(value))
            return "nan";
        if (std::isinf(value))
            return value > 0 ? "+infinity" : "-infinity";
        std::array<char, 64> buffer {};
        // Gives the shortest text that reads back as the same double, whatever the locale: 0.1
        // stays "0.1". 64 bytes are more than that form ever needs, so result.ec is not asked.
        const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
        return QByteArray(buffer.data(), result.ptr - buffer.data());
    }

    bool writeDate(const QDateTime& value, int depth)
    {
        if (!value.isValid()) {
            error = tr("the date is not valid");
            return false;
        }
        // Converted before the year is tested, because the shift can cross a year: 23:30 on
        // 9999-12-31 at UTC-1 is already in the year 10000.
        const QDateTime utc = value.toUTC();
        const QDate date = utc.date();
        const QTime time = utc.time();
        if (date.year() < 1 || date.year() > 9999) {
            error = tr("the date lies outside the years 1 to 9999");
            return false;
        }
        const QChar zero(u'0');
        // The padding is what parseXMLDate insists on: the year 987 becomes "0987". Milliseconds
        // are dropped, not rounded.
        const QString text = QStringLiteral("%1-%2-%3T%4:%5:%6Z")
                                 .arg(date.year(), 4, 10, zero)
                                 .arg(date.month(), 2, 10, zero)
                                 .arg(date.day(), 2, 10, zero)
                                 .arg(time.hour(), 2, 10, zero)
                                 .arg(time.minute(), 2, 10, zero)
                                 .arg(time.second(), 2, 10, zero);
        plainElement("date", text.toLatin1(), depth);
        return true;
    }

    bool writeValue(const QVariant& value, int depth)
    {
        const int type = value.metaType().id();
        // Goes by the exact type, so the string "5" stays a string and is not taken for a number
        // it could be converted to.
        switch (type) {
        case QMetaType::QVariantMap:
            return writeDictionary(value.toMap(), depth);
        case QMetaType::QVariantHash:
            return writeDictionary(value.toHash(), depth);
        case QMetaType::QVariantList:
            return writeArray(value.toList(), depth);
        case QMetaType::QStringList:
            return writeArray(value.toStringList(), depth);
        case QMetaType::QString:
            return textElement("string", value.toString(), depth);
        case QMetaType::QByteArray:
            plainElement("data", value.toByteArray().toBase64(), depth);
            return true;
        case QMetaType::Bool:
            indent(depth);
            out += value.toBool() ? "<true/>\n" : "<false/>\n";
            return true;
        case QMetaType::Int:
        case QMetaType::Long:
        case QMetaType::LongLong:
        case QMetaType::Short:
        case QMetaType::SChar:
        case QMetaType::Char:
            plainElement("integer", QByteArray::number(value.toLongLong()), depth);
            return true;
        // Kept apart from the signed types: through toLongLong, 18446744073709551615 would be
        // written as -1.
        case QMetaType::UInt:
        case QMetaType::ULong:
        case QMetaType::ULongLong:
        case QMetaType::UShort:
        case QMetaType::UChar:
            plainElement("integer", QByteArray::number(value.toULongLong()), depth);
            return true;
        case QMetaType::Double:
        case QMetaType::Float:
            plainElement("real", realText(value.toDouble()), depth);
            return true;
        case QMetaType::QDateTime:
            return writeDate(value.toDateTime(), depth);
        default:
            break;
        }
        // The id of this type is given out at run time, so it cannot be a case label.
        if (type == qMetaTypeId<LWPropertyListUID>()) {
            if (!uidAllowed(options)) {
                error = tr("UID values are not allowed here");
                return false;
            }
            // The XML form of a UID, as keyed archives written as XML hold it.
            indent(depth);
            out += "<dict>\n";
            indent(depth + 1);
            out += "<key>CF$UID</key>\n";
            // readXML does not turn this back: it yields a dictionary with the one key CF$UID and
            // an integer.
            plainElement("integer", QByteArray::number(value.value<LWPropertyListUID>().value), depth + 1);
            indent(depth);
            out += "</dict>\n";
            return true;
        }
        if (!value.isValid())
            error = tr("a property list cannot hold an empty value");
        else
            error = tr("a property list cannot hold a value of type %1").arg(QString::fromLatin1(value.typeName()));
        return false;
    }
};

} // namespace

// The options have no name because no element is read into a UID value, so Strict has nothing to
// refuse here.
std::optional<QVariant> readXML(const QByteArray& data, Options, QString* errorMessage)
{
    XMLReader reader(data);
    return reader.read(errorMessage);
}

std::optional<QByteArray> writeXML(const QVariant& value, Options options, QString* errorMessage)
{
    XMLWriter writer(options);
    return writer.write(value, errorMessage);
}

} // namespace LWPropertyListPrivate
