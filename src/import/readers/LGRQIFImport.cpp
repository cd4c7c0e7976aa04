#include "import/readers/LGRQIFImport.h"

#include "foundation/QKErrorController.h"
#include "foundation/QKLog.h"
#include "foundation/QKNSStringAdditions.h"
#include "foundation/QKStringEncodings.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSet>
#include <algorithm>
#include <cstring>
#include <limits>

namespace {

const QString CR = QStringLiteral("\r");

qsizetype find(QStringView text, QStringView what, qsizetype from = 0)
{
    return text.indexOf(what, from, Qt::CaseInsensitive);
}

bool isBlankOrLineBreak(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}

bool isBlankText(QStringView text)
{
    for (QChar c : text)
        if (!isBlankOrLineBreak(c))
            return false;
    return true;
}

// The rest of the line after the first carriage return followed by the letter; null when the record has no such
// line.
QStringView fieldValue(QStringView record, QChar letter)
{
    const QString marker = CR + letter;
    const qsizetype at = find(record, marker);
    if (at < 0)
        return {};
    const qsizetype start = at + 2;
    qsizetype end = record.indexOf(u'\r', start);
    if (end < 0)
        end = record.size();
    return record.mid(start, end - start);
}

const QString& destinationKey(int32_t code)
{
    static const QString none;
    switch (code) {
    case 0:
        return LGRImportKeys::category;
    case 1:
        return LGRImportKeys::toFrom;
    case 2:
        return LGRImportKeys::description;
    default:
        return none;
    }
}

// ---- The lean pass over a file's bytes ----

char asciiLower(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c + 32) : c;
}

// A file's bytes as the reader's text would hold them, without a copy: one carriage return before them, every line
// feed read as a carriage return. Positions count that first carriage return.
struct CleanBytes {
    QByteArrayView bytes;
    bool leadingReturn = true;

    qsizetype size() const { return bytes.size() + (leadingReturn ? 1 : 0); }
    char at(qsizetype i) const
    {
        if (leadingReturn && i-- == 0)
            return '\r';
        return bytes[i] == '\n' ? '\r' : bytes[i];
    }
    QByteArrayView sliced(qsizetype start, qsizetype length) const
    {
        return bytes.sliced(start - (leadingReturn ? 1 : 0), length);
    }
    // Where the ASCII pattern occurs from `from` up to `end`, ignoring the letter case of ASCII; -1 when nowhere.
    qsizetype find(QByteArrayView pattern, qsizetype from = 0, qsizetype end = -1) const
    {
        if (end < 0)
            end = size();
        const qsizetype shift = leadingReturn ? 1 : 0;
        for (qsizetype at = std::max<qsizetype>(from, 0); at + pattern.size() <= end; ++at) {
            // Patterns starting with "!" jump from one "!" to the next.
            if (pattern.front() == '!' && at >= shift) {
                const void* found = std::memchr(bytes.data() + at - shift, '!', size_t(end - at));
                if (!found)
                    return -1;
                at = static_cast<const char*>(found) - bytes.data() + shift;
                if (at + pattern.size() > end)
                    return -1;
            }
            qsizetype i = 0;
            while (i < pattern.size() && asciiLower(this->at(at + i)) == asciiLower(pattern[i]))
                ++i;
            if (i == pattern.size())
                return at;
        }
        return -1;
    }
};

// Whether the converter takes the bytes as UTF-8. Checked a piece at a time, each ending at a line feed (which no
// UTF-8 sequence holds), so that no decoded copy of the whole file is made; pieces of plain ASCII need no check.
bool isValidUTF8(const QByteArray& data)
{
    constexpr qsizetype piece = 1 << 20;
    for (qsizetype start = 0; start < data.size();) {
        qsizetype end = data.indexOf('\n', std::min(start + piece, data.size() - 1));
        end = end < 0 ? data.size() : end + 1;
        const QByteArray part = data.sliced(start, end - start);
        if (!LGRImportSupport::isASCII(part) && !QKStringEncodings::stringWithDataEncoding(part, QKUTF8StringEncoding))
            return false;
        start = end;
    }
    return true;
}

// Whether the text the bytes decode to (see LGRImportSupport::decodeImportData) finds every ASCII pattern, ignoring
// case, where the bytes do ignoring ASCII case, one byte a character up to the first non-ASCII one: ASCII in an
// encoding whose lower half is ASCII, or UTF-8 read as UTF-8 that holds no character folding to an ASCII letter
// (long s, the Kelvin sign, capital I with a dot). Files with a byte-order mark are left to the full read.
bool leanlyReadable(const QByteArray& data, uint64_t encoding, bool chosenForThisFile)
{
    if (data.startsWith("\xEF\xBB\xBF") || data.startsWith("\xFF\xFE") || data.startsWith("\xFE\xFF"))
        return false;
    if (LGRImportSupport::isASCII(data))
        return LGRImportSupport::isASCIISuperset(encoding);
    if (chosenForThisFile && encoding != QKUTF8StringEncoding)
        return false;
    if (data.contains("\xC5\xBF") || data.contains("\xE2\x84\xAA") || data.contains("\xC4\xB0"))
        return false;
    return isValidUTF8(data);
}

// Whether the text starts, after blank lines and spaces, with a QIF header line ("!Type:", "!Account", "!Option:",
// "!Clear:"), as every QIF file does and no picture or archive does.
bool opensWithQIFHeader(QStringView text)
{
    qsizetype at = 0;
    while (at < text.size() && (text.at(at).isSpace() || text.at(at) == QChar(0xFEFF)))
        ++at;
    const QStringView rest = text.mid(at);
    for (const char16_t* header : { u"!Type:", u"!Account", u"!Option:", u"!Clear:" })
        if (rest.startsWith(QStringView(header), Qt::CaseInsensitive))
            return true;
    return false;
}

} // namespace

const QStringList& LGRQIFImport::validListTypes()
{
    static const QStringList types = { QStringLiteral("Bank"), QStringLiteral("CCard"), QStringLiteral("Cash"),
        QStringLiteral("Oth L"), QStringLiteral("Oth A"), QStringLiteral("Banque"), QStringLiteral("C. de crédit"),
        QStringLiteral("C. de credit"), QStringLiteral("Espèces"), QStringLiteral("Especes") };
    return types;
}

LGRQIFImport::LGRQIFImport()
{
    setDataString(QString());
}

LGRQIFImport::LGRQIFImport(const QString& text)
{
    setDataString(text);
}

std::unique_ptr<LGRQIFImport> LGRQIFImport::importWithContentsOfFileEncoding(
    const QString& path, uint64_t encoding, bool chosenForThisFile)
{
    QByteArray data;
    if (!LGRImportSupport::readImportFile(path, &data))
        return nullptr;
    return importWithDataEncoding(data, QFileInfo(path).fileName(), encoding, chosenForThisFile);
}

std::unique_ptr<LGRQIFImport> LGRQIFImport::importWithDataEncoding(
    const QByteArray& data, const QString& fileName, uint64_t encoding, bool chosenForThisFile)
{
    // A "^" and no NUL: the text is QIF-like whatever else it holds, so the bytes can wait.
    if (data.contains('^') && !data.contains('\0') && leanlyReadable(data, encoding, chosenForThisFile)) {
        auto reader = std::make_unique<LGRQIFImport>(QStringLiteral(""));
        reader->m_pending = Pending { data, encoding, chosenForThisFile };
        return reader;
    }
    const QString text = LGRImportSupport::decodeImportData(data, encoding, chosenForThisFile);
    auto reader = std::make_unique<LGRQIFImport>(text);
    if (!reader->looksLikeQIF()) {
        QKErrors::addErrorNamedDetails(QStringLiteral("unableToImport"),
            (text.contains(QChar(0))
                    ? QCoreApplication::translate(
                        "LGRQIFImport", "The file \"%1\" isn't a QIF file: it holds characters that no text holds.")
                    : QCoreApplication::translate("LGRQIFImport",
                        "The file \"%1\" isn't a QIF file: it holds no QIF header, no end of a QIF record (\"^\") "
                        "and no QIF field."))
                .arg(fileName));
        return nullptr;
    }
    return reader;
}

void LGRQIFImport::readPendingText() const
{
    if (!m_pending)
        return;
    const Pending pending = std::move(*m_pending);
    m_pending.reset();
    // The text is a cache of the bytes: filling it changes no answer, so a question that only reads may fill it.
    const_cast<LGRQIFImport*>(this)->setDataString(
        LGRImportSupport::decodeImportData(pending.data, pending.encoding, pending.chosenForThisFile));
}

bool LGRQIFImport::looksLikeQIF() const
{
    readPendingText();
    // No text holds a NUL: a picture or an archive does, whatever else its bytes happen to look like. A file that
    // opens with a QIF header is a QIF file all the same, one damaged in places: the records holding a NUL are held
    // back when it is read, and the rest of it is read.
    if (m_dataString.contains(QChar(0)))
        return opensWithQIFHeader(m_dataString);
    if (isBlankText(m_dataString) || m_dataString.contains(u'^'))
        return true;
    // Every line follows a carriage return; a QIF line starts with "!" or with the letter of a field.
    const QStringView text(m_dataString);
    for (qsizetype at = text.indexOf(u'\r'); at >= 0 && at + 1 < text.size(); at = text.indexOf(u'\r', at + 1)) {
        const QChar first = text.at(at + 1).toUpper();
        if (first == u'!' || QStringView(u"DTPMCLNSE$AU").contains(first))
            return true;
    }
    return false;
}

void LGRQIFImport::setDataString(const QString& text)
{
    m_pending.reset();
    m_accounts.reset();
    m_entries.reset();
    m_entryCategoriesListString.reset();
    if (text.isNull()) {
        m_dataString = QStringLiteral("");
        setError(1);
        return;
    }
    QString cleaned = CR + text;
    cleaned.replace(u'\n', u'\r');
    m_dataString = cleaned;
    saveEntryCategoriesListString();

    const qsizetype option = find(m_dataString, u"!Option:AutoSwitch");
    if (option >= 0) {
        const qsizetype clear = find(m_dataString, u"!Clear:AutoSwitch\r", option);
        if (clear >= 0) {
            m_dataString.remove(option, clear + 18 - option);
        } else {
            QKLog(QStringLiteral(
                "No end to !Option:AutoSwitch tag in [LGRQIFImport setDataString:].  Importing anyway."));
            setError(10);
        }
    }
    removeInvalidAccounts();
}

void LGRQIFImport::saveEntryCategoriesListString()
{
    const qsizetype at = find(m_dataString, u"!Type:Cat\r");
    if (at < 0)
        return;
    const qsizetype start = at + 9;
    qsizetype end = m_dataString.indexOf(u"\r!", start);
    if (end < 0)
        end = m_dataString.size();
    m_entryCategoriesListString = m_dataString.mid(start, end - start);
}

QList<LGRQIFImport::Range> LGRQIFImport::accountBlocks() const
{
    QList<Range> blocks;
    qsizetype at = find(m_dataString, u"!Account\r");
    while (at >= 0) {
        const qsizetype next = find(m_dataString, u"!Account\r", at + 9);
        blocks << Range { at, next < 0 ? m_dataString.size() : next };
        at = next;
    }
    return blocks;
}

void LGRQIFImport::removeInvalidAccounts()
{
    QList<Range> invalid;
    for (const Range& block : accountBlocks()) {
        // An account header directly followed by another, or by the end, ends the walk without removing anything.
        if (block.end == block.start + 9)
            return;
        const QStringView text = QStringView(m_dataString).mid(block.start, block.end - block.start);
        bool valid = false;
        for (const QString& type : validListTypes()) {
            if (find(text, QString(QStringLiteral("!Type:") + type)) >= 0) {
                valid = true;
                break;
            }
        }
        if (!valid)
            invalid << block;
    }
    for (qsizetype i = invalid.size() - 1; i >= 0; --i)
        m_dataString.remove(invalid[i].start, invalid[i].end - invalid[i].start);
}

QStringList LGRQIFImport::amountTexts(qsizetype limit) const
{
    readPendingText();
    QStringList amounts;
    bool inList = false;
    for (const QStringView line : QStringView(m_dataString).tokenize(u'\r', Qt::SkipEmptyParts)) {
        if (amounts.size() >= limit)
            break;
        if (line.startsWith(u'!')) {
            inList = line.startsWith(QLatin1String("!Type:"), Qt::CaseInsensitive)
                && std::any_of(validListTypes().begin(), validListTypes().end(),
                    [&](const QString& type) { return line.mid(6).startsWith(type, Qt::CaseInsensitive); });
            continue;
        }
        const QChar letter = line.front().toUpper();
        if (inList && (letter == u'T' || letter == u'$')) {
            const QString value = LGRImportSupport::trimSpacesAndTabs(line.mid(1)).toString();
            if (!value.isEmpty())
                amounts << value;
        }
    }
    return amounts;
}

std::optional<int32_t> LGRQIFImport::declaredDateFormat(int32_t code) const
{
    readPendingText();
    const QStringView text(m_dataString);
    for (qsizetype at = find(text, u"\r!Option:"); at >= 0; at = find(text, u"\r!Option:", at + 1)) {
        const qsizetype start = at + 9;
        const qsizetype end = text.indexOf(u'\r', start);
        const QStringView order = LGRImportSupport::trimSpacesAndTabs(text.mid(start, end < 0 ? -1 : end - start));
        const int32_t years = code >= 10 ? 10 : 0;
        if (order.compare(u"MDY", Qt::CaseInsensitive) == 0)
            return years + 0;
        if (order.compare(u"DMY", Qt::CaseInsensitive) == 0)
            return years + 2;
        if (order.compare(u"YMD", Qt::CaseInsensitive) == 0)
            return years + 5;
    }
    return std::nullopt;
}

QStringList LGRQIFImport::accountNames() const
{
    if (m_pending)
        return accountNamesOfPendingBytes();
    QStringList names;
    for (const Range& block : accountBlocks()) {
        const QStringView text = QStringView(m_dataString).mid(block.start, block.end - block.start);
        qsizetype caret = text.indexOf(u'^');
        const QStringView header = caret < 0 ? text : text.left(caret);
        const qsizetype n = find(header, u"\rN");
        if (n < 0)
            continue;
        const qsizetype lineEnd = header.indexOf(u'\r', n + 2);
        if (lineEnd < 0)
            continue;
        const QString name = header.mid(n + 2, lineEnd - n - 2).toString();
        if (name.isEmpty())
            continue;
        // Blocks are matched to a name ignoring case, so two spellings of one name must be one account: listing both
        // would give each spelling the blocks of both and import every entry twice.
        if (!names.contains(name, Qt::CaseInsensitive))
            names << name;
    }
    return names;
}

QStringList LGRQIFImport::accountNamesOfPendingBytes() const
{
    // The steps of setDataString and accountNames on the bytes: every line after a carriage return, the AutoSwitch
    // list removed (only then are the bytes copied), then the account blocks that name no entry list left out,
    // unless a header stands bare. Left out whole, they change no other block.
    CleanBytes text { m_pending->data };
    QByteArray withoutList;
    if (const qsizetype option = text.find("!Option:AutoSwitch"); option >= 0) {
        if (const qsizetype clear = text.find("!Clear:AutoSwitch\r", option); clear >= 0) {
            withoutList.reserve(text.size());
            withoutList += '\r';
            withoutList += m_pending->data;
            withoutList.replace('\n', '\r');
            withoutList.remove(option, clear + 18 - option);
            text = CleanBytes { withoutList, false };
        }
    }
    QList<Range> blocks;
    for (qsizetype at = text.find("!Account\r"); at >= 0;) {
        const qsizetype next = text.find("!Account\r", at + 9);
        blocks << Range { at, next < 0 ? text.size() : next };
        at = next;
    }
    // A list type may hold letters beyond ASCII: the text after each "!Type:" is decoded and compared as the text is.
    const auto namesListType = [&](const Range& block) {
        for (qsizetype at = text.find("!Type:", block.start, block.end); at >= 0;
             at = text.find("!Type:", at + 1, block.end)) {
            const qsizetype start = at + 6;
            qsizetype end = std::min(start + 64, block.end);
            while (end > start && end < block.end && (uchar(text.at(end)) & 0xC0) == 0x80)
                --end;
            const QString after = QString::fromUtf8(text.sliced(start, end - start));
            for (const QString& type : validListTypes())
                if (after.startsWith(type, Qt::CaseInsensitive))
                    return true;
        }
        return false;
    };
    if (std::none_of(blocks.begin(), blocks.end(), [](const Range& block) { return block.end == block.start + 9; }))
        blocks.removeIf([&](const Range& block) { return !namesListType(block); });
    QStringList names;
    for (const Range& block : blocks) {
        qsizetype headerEnd = block.start;
        while (headerEnd < block.end && text.at(headerEnd) != '^')
            ++headerEnd;
        const qsizetype n = text.find("\rN", block.start, headerEnd);
        if (n < 0)
            continue;
        qsizetype lineEnd = n + 2;
        while (lineEnd < headerEnd && text.at(lineEnd) != '\r')
            ++lineEnd;
        if (lineEnd == headerEnd)
            continue;
        const QString name = QString::fromUtf8(text.sliced(n + 2, lineEnd - n - 2));
        if (!name.isEmpty() && !names.contains(name, Qt::CaseInsensitive))
            names << name;
    }
    return names;
}

QList<LGRQIFImport::Range> LGRQIFImport::blocksOfAccount(const QString& name) const
{
    QList<Range> result;
    const QString marker = CR + QLatin1Char('N') + name + CR;
    for (const Range& block : accountBlocks()) {
        const QStringView text = QStringView(m_dataString).mid(block.start, block.end - block.start);
        const qsizetype caret = text.indexOf(u'^');
        const QStringView header = caret < 0 ? text : text.left(caret);
        if (find(header, marker) >= 0)
            result << Range { block.start + 1, block.end };
    }
    return result;
}

QStringList LGRQIFImport::accountsWithName(const QString& name) const
{
    readPendingText();
    QStringList texts;
    for (const Range& block : blocksOfAccount(name))
        texts << m_dataString.mid(block.start, block.end - block.start);
    return texts;
}

QVariantList LGRQIFImport::entriesForAccountWithName(const QString& name) const
{
    readPendingText();
    QVariantList entries;
    for (const Range& block : blocksOfAccount(name)) {
        const QStringView text = QStringView(m_dataString).mid(block.start, block.end - block.start);
        for (const QString& type : validListTypes()) {
            const QString header = QStringLiteral("!Type:") + type;
            qsizetype at = find(text, header);
            while (at >= 0) {
                const qsizetype start = at + header.size();
                qsizetype end = text.indexOf(u"\r!", start);
                if (end < 0)
                    end = text.size();
                entries << entryListStringToEntries(text.mid(start, end - start));
                at = find(text, header, start);
            }
        }
    }
    return entries;
}

QVariantList LGRQIFImport::accounts()
{
    readPendingText();
    if (!m_accounts) {
        QVariantList list;
        for (const QString& name : accountNames())
            list << QVariantMap { { LGRImportKeys::name, name },
                { LGRImportKeys::entries, entriesForAccountWithName(name) } };
        m_accounts = list;
    }
    return *m_accounts;
}

QVariantList LGRQIFImport::entries()
{
    readPendingText();
    if (m_entries)
        return *m_entries;
    QVariantList list;
    for (const QVariant& account : accounts())
        list << account.toMap().value(LGRImportKeys::entries).toList();
    if (list.isEmpty()) {
        const QStringView text(m_dataString);
        qsizetype at = find(text, u"!Type:");
        while (at >= 0) {
            qsizetype lineEnd = text.indexOf(u'\r', at);
            if (lineEnd < 0)
                lineEnd = text.size();
            const QStringView type = LGRImportSupport::trimSpacesAndTabs(text.mid(at + 6, lineEnd - at - 6));
            const bool valid = std::any_of(validListTypes().begin(), validListTypes().end(),
                [&](const QString& t) { return type.compare(t, Qt::CaseInsensitive) == 0; });
            qsizetype end = text.indexOf(u"\r!", lineEnd);
            if (end < 0)
                end = text.size();
            if (valid)
                list << entryListStringToEntries(text.mid(lineEnd, end - lineEnd));
            at = find(text, u"!Type:", lineEnd);
        }
        if (list.isEmpty() && find(text, u"!Type:") < 0 && !isBlankText(text))
            list = entryListStringToEntries(text);
    }
    m_entries = list;
    return list;
}

QVariantList LGRQIFImport::entryListStringToEntries(QStringView list) const
{
    QVariantList entries;
    qsizetype start = 0;
    while (start <= list.size()) {
        qsizetype caret = list.indexOf(u'^', start);
        const qsizetype end = caret < 0 ? list.size() : caret;
        QStringView record = list.mid(start, end - start);
        // A record holding a NUL (bytes the file lost there) is read without it and held back, named.
        QString withoutNUL;
        const bool damaged = record.contains(QChar(0));
        if (damaged) {
            withoutNUL = record.toString().remove(QChar(0));
            record = withoutNUL;
        }
        if (!isBlankText(record)) {
            QVariantMap entry = entryStringToEntry(record);
            if (damaged)
                LGRImportSupport::addUnreadable(entry, LGRImportSupport::damagedRecordSentence(record));
            // Every record ends with "^": text after the last one is a record the file was cut inside (a download
            // broken off), whose last value may be cut too («T-357.61» ending «T-35»).
            if (caret < 0)
                LGRImportSupport::addUnreadable(entry, LGRImportSupport::cutShortRecordSentence(record));
            entries << entry;
        }
        if (caret < 0)
            break;
        start = caret + 1;
    }
    return entries;
}

QByteArray LGRQIFImport::entryStringToImportIdentificationDatav1(QStringView record)
{
    return QKNSStringAdditions::SHA1(record.toString());
}

QByteArray LGRQIFImport::entryStringToImportIdentificationData(QStringView record)
{
    // Every line feed is already a carriage return: a CR LF line end is two of them, and so is an empty line. Runs
    // of them become one, so the record is the same whichever line ends the file was saved with.
    QString text;
    text.reserve(record.size());
    for (QChar c : record)
        if (c != u'\r' || text.isEmpty() || text.back() != u'\r')
            text += c;
    return QKNSStringAdditions::SHA1(text);
}

namespace {

// The first line of each field letter in a record, found in one pass over its lines (letters ignore case).
struct RecordFields {
    explicit RecordFields(QStringView record)
    {
        qsizetype at = record.indexOf(u'\r');
        while (at >= 0) {
            const qsizetype start = at + 1;
            const qsizetype end = record.indexOf(u'\r', start);
            const QStringView line = record.mid(start, (end < 0 ? record.size() : end) - start);
            at = end;
            if (line.isEmpty())
                continue;
            const char16_t letter = line.front().toUpper().unicode();
            const int slot = QStringView(u"DTPMCLN").indexOf(QChar(letter));
            if (slot >= 0 && !found[slot]) {
                found[slot] = true;
                values[slot] = line.mid(1);
            }
        }
    }
    QStringView value(char16_t letter) const
    {
        const int slot = QStringView(u"DTPMCLN").indexOf(QChar(letter));
        return found[slot] ? values[slot] : QStringView();
    }
    bool found[7] = {};
    QStringView values[7];
};

} // namespace

QVariantMap LGRQIFImport::entryStringToEntry(QStringView record) const
{
    const RecordFields fields(record);
    const auto fieldValue = [&](QStringView, QChar letter) { return fields.value(letter.unicode()); };
    QVariantMap entry;
    entry[LGRImportKeys::amount] = 0.0;
    entry[LGRImportKeys::isDeposit] = importZeroAmountsAsDeposits();
    entry[LGRImportKeys::version] = int32_t(LGRQIFImportIdentificationVersion);
    entry[LGRImportKeys::digest] = entryStringToImportIdentificationData(record);
    if (const QByteArray former = entryStringToImportIdentificationDatav1(record);
        former != entry.value(LGRImportKeys::digest).toByteArray())
        entry[LGRImportKeys::formerDigest] = former;

    const bool dated = readDate(entry, fieldValue(record, u'D').toString());

    const QStringView amountText = fieldValue(record, u'T');
    if (!amountText.isEmpty()) {
        const QString text = amountText.toString();
        const double amount = isAmountText(text) ? amountValue(tweakAmountString(text)) : 0;
        if (!isAmountText(text))
            LGRImportSupport::addUnreadable(entry, LGRImportSupport::unreadableAmountSentence(text));
        entry[LGRImportKeys::amount] = amount;
        entry[LGRImportKeys::isDeposit] = LGRImportSupport::isDepositAmount(amount, importZeroAmountsAsDeposits());
    }

    const auto assign = [&](QChar letter, int32_t code) {
        const QStringView value = fieldValue(record, letter);
        const QString& key = destinationKey(code);
        if (!value.isEmpty() && !key.isEmpty())
            entry[key] = value.toString();
    };
    assign(u'P', m_swapOptions_ToFrom);
    assign(u'M', m_swapOptions_Description);

    const QStringView cleared = fieldValue(record, u'C');
    entry[LGRImportKeys::cleared] = !cleared.isEmpty();
    if (cleared.compare(u"R", Qt::CaseInsensitive) == 0 || cleared.compare(u"C", Qt::CaseInsensitive) == 0)
        entry[LGRImportKeys::reconciled] = true;

    assign(u'L', m_swapOptions_Category);

    const QStringView number = fieldValue(record, u'N');
    if (!number.isEmpty()) {
        static const QStringList kinds = { QStringLiteral("Deposit"), QStringLiteral("Transfer"),
            QStringLiteral("Print"), QStringLiteral("ATM"), QStringLiteral("EFT") };
        const QString value = number.toString();
        if (kinds.contains(value, Qt::CaseInsensitive)) {
            entry[LGRImportKeys::type] = value;
        } else {
            const int64_t n = QKNSStringAdditions::integerValue(value);
            if (n < std::numeric_limits<int32_t>::max() && n >= std::numeric_limits<int32_t>::min())
                entry[LGRImportKeys::number] = int32_t(n);
        }
    }

    bool split = false;
    if (m_importSplitLineItems) {
        std::optional<QString> unreadableAmount;
        QVariantList splits = splitsOfRecord(record, &unreadableAmount);
        if (unreadableAmount)
            LGRImportSupport::addUnreadable(entry, LGRImportSupport::unreadableAmountSentence(*unreadableAmount));
        split = !splits.isEmpty();
        if (split && amountText.isEmpty()) {
            // Without a total the lines are the amount.
            const double sum = LGRImportSupport::splitsSum(splits);
            entry[LGRImportKeys::amount] = sum;
            entry[LGRImportKeys::isDeposit] = LGRImportSupport::isDepositAmount(sum, importZeroAmountsAsDeposits());
            entry[LGRImportKeys::splits] = splits;
        } else if (split) {
            keepSplitsWithTotal(entry, splits, record);
        }
    }
    LGRImportSupport::addMissingValues(entry, record, !dated, amountText.isEmpty() && !split);
    return entry;
}

void LGRQIFImport::keepSplitsWithTotal(QVariantMap& entry, QVariantList splits, QStringView record)
{
    const double total = entry.value(LGRImportKeys::amount).toDouble();
    const QVariantList written = splits;
    if (LGRImportSupport::fitSplitsToAmount(splits, total)) {
        entry[LGRImportKeys::splits] = splits;
        return;
    }
    // Lines that miss the total are kept, and a line without a category takes up the difference: the entry keeps
    // the total the file gives it, and nothing the file says is lost. Lines written with the other sign than the
    // total (a debit split into positive lines) take its sign, as lines that fit do.
    splits = written;
    double sum = LGRImportSupport::splitsSum(splits);
    if (sum * total < 0) {
        LGRImportSupport::negateSplitAmounts(splits);
        sum = -sum;
    }
    const double difference = total - sum;
    splits << QVariantMap { { LGRImportKeys::category, QStringLiteral("") },
        { LGRImportKeys::description,
            QCoreApplication::translate("LGRQIFImport", "Difference from the entry's total") },
        { LGRImportKeys::amount, difference } };
    entry[LGRImportKeys::splits] = splits;
    const auto money = [](double amount) { return QString::number(amount, 'f', 2); };
    LGRImportSupport::addReadingNote(entry,
        QCoreApplication::translate("LGRQIFImport",
            "The split lines of the entry \"%1\" add up to %2, not to its total %3: a line without a category holds "
            "the difference of %4.")
            .arg(LGRImportSupport::excerpt(record), money(sum), money(total), money(difference)));
}

QVariantList LGRQIFImport::splitsOfRecord(QStringView record, std::optional<QString>* unreadableAmount) const
{
    QVariantList splits;
    std::optional<QString> category, description, amount;
    const auto close = [&] {
        if (!category && !description && !amount)
            return;
        const QString empty = QStringLiteral("");
        splits << QVariantMap { { LGRImportKeys::category, category.value_or(empty) },
            { LGRImportKeys::description, description.value_or(empty) },
            { LGRImportKeys::amount, amountValue(amount.value_or(empty)) } };
        category.reset();
        description.reset();
        amount.reset();
    };
    qsizetype at = record.indexOf(u'\r');
    while (at >= 0) {
        const qsizetype start = at + 1;
        qsizetype end = record.indexOf(u'\r', start);
        const QStringView line = record.mid(start, (end < 0 ? record.size() : end) - start);
        at = end;
        if (line.isEmpty())
            continue;
        const QChar letter = line.front().toUpper();
        const QString value = line.mid(1).toString();
        std::optional<QString>* slot = letter == u'S' ? &category
            : letter == u'E'                          ? &description
            : letter == u'$'                          ? &amount
                                                      : nullptr;
        if (!slot)
            continue;
        if (slot->has_value())
            close();
        // A split amount that is no number spoils the whole entry: its lines would not add up to what the file says.
        if (slot == &amount && !isAmountText(value) && !*unreadableAmount)
            *unreadableAmount = value;
        *slot = slot == &amount ? (isAmountText(value) ? tweakAmountString(value) : QStringLiteral("")) : value;
    }
    close();
    return splits;
}

QStringList LGRQIFImport::entryCategoryListStringToEntryCategories() const
{
    QStringList names;
    if (!m_entryCategoriesListString)
        return names;
    const QStringView list(*m_entryCategoriesListString);
    qsizetype start = 0;
    qsizetype caret = list.indexOf(u'^');
    while (caret >= 0) {
        const QStringView name = fieldValue(list.mid(start, caret - start), u'N');
        if (!name.isEmpty())
            names << name.toString();
        start = caret + 1;
        caret = list.indexOf(u'^', start);
    }
    return names;
}

QStringList LGRQIFImport::entryCategories()
{
    readPendingText();
    QStringList names = entryCategoryListStringToEntryCategories();
    QSet<QString> known;
    for (const QString& name : names)
        known.insert(name.toCaseFolded());
    for (const QVariant& entry : entries()) {
        const QString category = entry.toMap().value(LGRImportKeys::category).toString();
        if (category.isEmpty() || known.contains(category.toCaseFolded()))
            continue;
        known.insert(category.toCaseFolded());
        names << category;
    }
    return names;
}

QVariantMap LGRQIFImport::parse()
{
    readPendingText();
    QElapsedTimer timer;
    timer.start();
    m_accounts.reset();
    m_entries.reset();
    // A file that says it writes its dates month first («!Option:MDY») is taken at its word, whatever their marks.
    const std::optional<int32_t> declared = declaredDateFormat(0);
    startDateCheck(false, declared && *declared == dateFormatOrder());
    QVariantMap result;
    result[LGRImportKeys::accounts] = accounts();
    result[LGRImportKeys::entries] = entries();
    result[LGRImportKeys::categories] = entryCategories();
    addDateFormatDoubts(result);
    // The result is the only holder of the entries, so that whoever takes it can let them go one by one; a later
    // question builds them again.
    m_accounts.reset();
    m_entries.reset();
    LGRImportSupport::logTimeToParse(timer);
    return result;
}
