#include "import/readers/LGRTextImport.h"

#include "foundation/QKLog.h"
#include "foundation/QKNSStringAdditions.h"
#include "foundation/QKSeparatedRow.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace K = LGRImportKeys;

namespace {

const QString negativeAmountKey = QStringLiteral("negativeAmount");
const QString positiveAmountKey = QStringLiteral("positiveAmount");
const QString sequenceIDKey = QStringLiteral("sequenceID");
// Of a row with no amount: its sentence and, when the row has no date either, the sentence naming the date alone,
// which takes its place once the row's split lines give it an amount. Taken out before the entries are handed on.
const QString amountlessKey = QStringLiteral("amountless");

bool isAmountCode(int32_t code)
{
    return code == LGRTextImport::Amount || code == LGRTextImport::NegativeAmount
        || code == LGRTextImport::PositiveAmount || code == LGRTextImport::FlippedAmount;
}

// A character no text holds: NUL and the other control characters but tab, the line ends, the form feed and the end
// of file mark some old programs leave (the second set of controls too: no encoding a text is read in gives them).
bool isNoTextCharacter(QChar c)
{
    const char16_t u = c.unicode();
    return (u < 0x20 && u != u'\t' && u != u'\n' && u != u'\r' && u != u'\f' && u != 0x1A) || (u >= 0x7F && u <= 0x9F);
}

// How many fields a row has and whether one of them holds anything, without making them.
struct RowShape {
    int32_t fields = 0;
    bool holdsText = false;
    bool fieldHoldsText = false;

    void character(qsizetype) { fieldHoldsText = true; }
    void endField()
    {
        ++fields;
        holdsText = holdsText || fieldHoldsText;
        fieldHoldsText = false;
    }
};

// Every pair `first` `second` made one carriage return, left to right, in one pass in place: the library's replace
// of a text by a shorter one moves the rest of the text once for every thousand or so matches, which for a file of
// half a million lines costs seconds.
void collapsePairToCarriageReturn(QString& text, char16_t first, char16_t second)
{
    QChar* chars = text.data();
    const qsizetype size = text.size();
    qsizetype written = 0;
    for (qsizetype read = 0; read < size;) {
        if (read + 1 < size && chars[read] == first && chars[read + 1] == second) {
            chars[written++] = u'\r';
            read += 2;
        } else {
            chars[written++] = chars[read++];
        }
    }
    text.truncate(written);
}

bool isYes(const QString& field)
{
    const QString t = LGRImportSupport::trimSpacesAndTabs(field).toString();
    return QKNSStringAdditions::integerValue(t) == 1 || t.compare(u"yes", Qt::CaseInsensitive) == 0
        || t.compare(u"y", Qt::CaseInsensitive) == 0 || t.compare(u"x", Qt::CaseInsensitive) == 0;
}

} // namespace

std::unique_ptr<LGRTextImport> LGRTextImport::importWithContentsOfFileEncoding(
    const QString& path, uint64_t encoding, bool chosenForThisFile)
{
    QString text;
    uint64_t used = 0;
    if (!LGRImportSupport::readImportText(path, encoding, &text, chosenForThisFile, &used))
        return nullptr;
    auto reader = std::make_unique<LGRTextImport>(std::move(text));
    reader->m_usedEncoding = used;
    return reader;
}

std::optional<qsizetype> LGRTextImport::unclosedQuoteLine() const
{
    // The quote rule of the rows (see QKQuoteRule::AtFieldStart): a quote mark opens quoted text only at a field's
    // start; inside, two marks give one and one mark ends it.
    const auto isQuote = QKNSStringAdditions::isSeparatedValuesQuoteMark;
    const QChar separator = this->separator();
    const QString& s = m_dataString;
    qsizetype line = 1;
    qsizetype openedOn = 0;
    bool quoted = false;
    bool fieldStart = true;
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s.at(i);
        const bool atStart = fieldStart;
        fieldStart = false;
        if (c == u'\r') {
            ++line;
            fieldStart = !quoted;
        } else if (quoted) {
            if (isQuote(c)) {
                if (i + 1 < s.size() && isQuote(s.at(i + 1)))
                    ++i;
                else
                    quoted = false;
            }
        } else if (isQuote(c) && atStart) {
            quoted = true;
            openedOn = line;
        } else if (c == separator) {
            fieldStart = true;
        }
    }
    if (quoted)
        return openedOn;
    return std::nullopt;
}

void LGRTextImport::setDataString(QString text)
{
    QString s = text.isNull() ? QStringLiteral("") : std::move(text);
    collapsePairToCarriageReturn(s, u'\n', u'\r');
    collapsePairToCarriageReturn(s, u'\r', u'\n');
    s.replace(u'\n', u'\r');
    m_dataString = std::move(s);
    m_rows.reset();
}

const std::vector<LGRTextImport::Row>& LGRTextImport::rows()
{
    if (!m_rows) {
        std::vector<Row> rows;
        m_widestRowFieldCount = 0;
        const QChar separator = this->separator();
        const QString& text = m_dataString;
        qsizetype i = 0;
        while (i < text.size() && (text.at(i) == u'\r' || text.at(i) == u'\n'))
            ++i;
        bool lastKept = false;
        while (i < text.size()) {
            const qsizetype start = i;
            RowShape shape;
            QKNSStringAdditions::walkSeparatedRow(text, i, text.size(), separator, QKQuoteRule::AtFieldStart, shape);
            lastKept = shape.holdsText;
            if (!lastKept)
                continue;
            rows.push_back({ start, shape.fields });
            m_widestRowFieldCount = std::max(m_widestRowFieldCount, shape.fields);
        }
        m_rows = std::move(rows);
        m_lastRowUnended = lastKept && !m_dataString.endsWith(u'\r');
    }
    return *m_rows;
}

qsizetype LGRTextImport::rowCount()
{
    return qsizetype(rows().size());
}

int32_t LGRTextImport::widestRowFieldCount()
{
    rows();
    return m_widestRowFieldCount;
}

QStringList LGRTextImport::rowValues(qsizetype index, qsizetype wanted)
{
    qsizetype i = rows()[size_t(index)].start;
    QKNSStringAdditions::QKSeparatedRowValues values(m_dataString, wanted);
    QKNSStringAdditions::walkSeparatedRow(
        m_dataString, i, m_dataString.size(), separator(), QKQuoteRule::AtFieldStart, values);
    return values.values;
}

QStringList LGRTextImport::row(qsizetype index)
{
    if (index < 0 || index >= rowCount())
        return {};
    return rowValues(index, -1);
}

QString LGRTextImport::field(qsizetype index, qsizetype column)
{
    if (index < 0 || index >= rowCount() || column < 0 || column >= rows()[size_t(index)].fields)
        return QStringLiteral("");
    return rowValues(index, column).value(0, QStringLiteral(""));
}

QList<QStringList> LGRTextImport::lines()
{
    QList<QStringList> list;
    list.reserve(rowCount());
    for (qsizetype i = 0; i < rowCount(); ++i)
        list << row(i);
    return list;
}

bool LGRTextImport::lastRowCutShort()
{
    const std::vector<Row>& rows = this->rows();
    if (!m_lastRowUnended || rows.empty())
        return false;
    if (quoteLeftOpenByEnd())
        return true;
    return rows.size() >= 2 && rows.back().fields < rows[rows.size() - 2].fields;
}

bool LGRTextImport::quoteLeftOpenByEnd() const
{
    // The last line is the one after the last line break; a file ending with a line break has no quote there.
    const std::optional<qsizetype> line = unclosedQuoteLine();
    return line && *line == m_dataString.count(u'\r') + 1;
}

QChar LGRTextImport::markSeparatingFields()
{
    // Rows split by the chosen separator that hold more fields when split by a semicolon or a vertical bar:
    // «02.01.2023;Rent;-500,00» read with commas gives the fields «02.01.2023;Rent;-500» and «00», and
    // «2023-01-02|Rent|-500.00» one field. The mark that splits more of the rows is the file's.
    const QChar separator = this->separator();
    const qsizetype looked = std::min<qsizetype>(rowCount(), 100);
    const QChar marks[] = { u';', u'|' };
    qsizetype splitRows[] = { 0, 0 };
    for (qsizetype i = 0; i < looked; ++i) {
        const QStringList row = this->row(i);
        const QString text = row.join(separator);
        for (size_t m = 0; m < std::size(marks); ++m)
            if (marks[m] != separator && text.count(marks[m]) + 1 > row.size())
                ++splitRows[m];
    }
    const size_t most = splitRows[1] > splitRows[0] ? 1 : 0;
    if (looked > 0 && splitRows[most] * 2 >= looked)
        return marks[most];
    return QChar();
}

bool LGRTextImport::readsAsText() const
{
    // A file damaged in places holds a NUL in a row or two, which are held back when it is read, and its other lines
    // are rows with fields. A program, a picture, a spreadsheet's own file or text in an encoding with two bytes a
    // character (its every other byte a NUL) holds characters no text holds on most of its lines, and what lines it
    // has without them are no rows («%PDF-1.4»).
    if (!m_dataString.contains(QChar(0)))
        return true;
    const QChar separator = this->separator();
    qsizetype lines = 0;
    qsizetype noText = 0;
    qsizetype rows = 0;
    for (QStringView line : QStringView(m_dataString).split(u'\r', Qt::SkipEmptyParts)) {
        ++lines;
        if (std::any_of(line.begin(), line.end(), isNoTextCharacter))
            ++noText;
        else if (line.contains(separator))
            ++rows;
    }
    return lines > 1 && noText * 2 <= lines && rows * 2 >= lines - noText;
}

QByteArray LGRTextImport::lineToImportIdentificationDatav1(const QString& line)
{
    return QKNSStringAdditions::SHA1(line);
}

QVariantMap LGRTextImport::entryComponentsToEntryDictionary(const QStringList& row) const
{
    QVariantMap entry;
    bool undated = false;
    bool amountless = true;
    // The file's line breaks were made carriage returns for reading; one inside a quoted value is the text's own.
    const auto text = [](QString field) { return field.replace(u'\r', u'\n'); };
    const qsizetype count = std::min<qsizetype>(row.size(), m_dataLayout.size());
    for (qsizetype i = 0; i < count; ++i) {
        const QString& field = row.at(i);
        if (isAmountCode(m_dataLayout.at(i)) && !LGRImportSupport::trimSpacesAndTabs(field).isEmpty())
            amountless = false;
        const auto amount = [&] {
            if (isAmountText(field))
                return amountValue(tweakAmountString(field));
            if (!entry.value(K::unreadable).toStringList().contains(LGRImportSupport::unreadableAmountSentence(field)))
                LGRImportSupport::addUnreadable(entry, LGRImportSupport::unreadableAmountSentence(field));
            return 0.0;
        };
        switch (m_dataLayout.at(i)) {
        case Amount:
            entry[K::amount] = amount();
            break;
        case CheckNumber: {
            const int64_t n = QKNSStringAdditions::integerValue(field);
            if (n < std::numeric_limits<int32_t>::max())
                entry[K::number] = int32_t(std::max<int64_t>(n, std::numeric_limits<int32_t>::min()));
            break;
        }
        case Date:
            undated = !readDate(entry, field);
            break;
        case Description:
            entry[K::description] = text(field);
            break;
        case Resolved: {
            const QString t = LGRImportSupport::trimSpacesAndTabs(field).toString();
            entry[K::cleared] = !(t.isEmpty() || t.compare(u"no", Qt::CaseInsensitive) == 0
                || t.compare(u"n", Qt::CaseInsensitive) == 0 || t == u"0");
            break;
        }
        case TaxDeductible:
            if (isYes(field))
                entry[K::taxDeductible] = true;
            break;
        case ToFrom:
            entry[K::toFrom] = text(field);
            break;
        case Type:
            entry[K::type] = field;
            break;
        case NegativeAmount:
            if (!field.isEmpty())
                entry[negativeAmountKey] = -std::fabs(amount());
            break;
        case PositiveAmount:
            if (!field.isEmpty())
                entry[positiveAmountKey] = std::fabs(amount());
            break;
        case Category:
            entry[K::category] = field;
            break;
        case Notes:
            entry[K::notes] = text(field);
            break;
        case FlippedAmount:
            if (!field.isEmpty())
                entry[K::amount] = -amount();
            break;
        case Void:
            if (isYes(field))
                entry[K::voidKey] = true;
            break;
        case SplitEntryParentID:
            if (!field.isEmpty())
                entry[sequenceIDKey] = field;
            break;
        default:
            break;
        }
    }
    if (!entry.contains(K::amount)) {
        const bool positive = entry.contains(positiveAmountKey);
        const bool negative = entry.contains(negativeAmountKey);
        double amount = 0;
        if (positive && negative)
            amount = entry.value(positiveAmountKey).toDouble() == 0 ? entry.value(negativeAmountKey).toDouble()
                                                                    : entry.value(positiveAmountKey).toDouble();
        else if (positive)
            amount = entry.value(positiveAmountKey).toDouble();
        else if (negative)
            amount = entry.value(negativeAmountKey).toDouble();
        entry[K::amount] = amount;
    }
    const double amount = entry.value(K::amount).toDouble();
    entry[K::isDeposit] = LGRImportSupport::isDepositAmount(amount, importZeroAmountsAsDeposits());
    if (m_entryKindRuleEnabled && m_entryKindRuleFieldIndex >= 0 && m_entryKindRuleFieldIndex < row.size()
        && !m_entryKindRuleValue.isEmpty()
        && row.at(m_entryKindRuleFieldIndex).compare(m_entryKindRuleValue, Qt::CaseInsensitive) == 0) {
        entry[K::isDeposit] = false;
        entry[K::amount] = -std::fabs(amount);
    }
    // A row without an amount (a bank's opening and closing balance rows, whose only figure is in a balance column
    // not imported) is named and held back: its 0.00 would be made up.
    if (undated || amountless) {
        const QString line = row.join(u',');
        const QString sentence
            = LGRImportSupport::missingValuesSentence(LGRImportSupport::excerpt(line), undated, amountless);
        LGRImportSupport::addUnreadable(entry, sentence);
        if (amountless && m_dataLayout.contains(SplitEntryParentID))
            entry[amountlessKey] = QStringList { sentence,
                undated ? LGRImportSupport::missingValuesSentence(LGRImportSupport::excerpt(line), true, false)
                        : QString() };
    }
    return entry;
}

QVariantList LGRTextImport::entries()
{
    QVariantList list;
    const qsizetype count = rowCount();
    const bool cut = lastRowCutShort();
    list.reserve(std::max<qsizetype>(count - std::max<qsizetype>(m_skipFirstRows, 0), 0));
    for (qsizetype i = std::max<qsizetype>(m_skipFirstRows, 0); i < count; ++i) {
        QStringList fields = row(i);
        // A row holding a NUL (bytes the file lost there) is read without it and held back, named.
        const bool damaged
            = std::any_of(fields.begin(), fields.end(), [](const QString& f) { return f.contains(QChar(0)); });
        if (damaged)
            for (QString& field : fields)
                field.remove(QChar(0));
        QVariantMap entry = entryComponentsToEntryDictionary(fields);
        const QString line = fields.join(u',');
        if (damaged)
            LGRImportSupport::addUnreadable(entry, LGRImportSupport::damagedRecordSentence(line));
        entry[K::version] = int32_t(LGRTextImportIdentificationVersion);
        entry[K::digest] = lineToImportIdentificationDatav1(line);
        // A row that stops short where the file stops is a download broken off: its last value may be cut too. That
        // says why it lacks what it lacks.
        if (cut && i == count - 1) {
            QStringList unreadable = entry.value(K::unreadable).toStringList();
            for (const auto& [date, amount] : { std::pair { true, false }, { false, true }, { true, true } })
                unreadable.removeAll(
                    LGRImportSupport::missingValuesSentence(LGRImportSupport::excerpt(line), date, amount));
            unreadable << LGRImportSupport::cutShortRecordSentence(line);
            entry[K::unreadable] = unreadable;
            entry.remove(amountlessKey);
        }
        list << entry;
    }
    if (!m_dataLayout.contains(SplitEntryParentID))
        return list;

    // Each row is taken out of the list as it is folded, so that a parent changed by its lines is not copied while
    // the list still holds it: the rows of a large file are never held twice.
    const auto take = [&list](qsizetype i) {
        QVariant row = std::exchange(list[i], QVariant());
        return row.toMap();
    };
    QVariantList folded;
    folded.reserve(list.size());
    for (qsizetype i = 0; i < list.size();) {
        QVariantMap parent = take(i);
        const QStringList amountless = parent.take(amountlessKey).toStringList();
        ++i;
        if (!parent.contains(sequenceIDKey)) {
            folded << std::move(parent);
            continue;
        }
        const QString id = parent.value(sequenceIDKey).toString();
        QVariantList splits;
        double sum = 0;
        while (i < list.size()) {
            const QVariantMap child = list.at(i).toMap();
            if (!child.contains(sequenceIDKey) || child.value(sequenceIDKey).toString() != id)
                break;
            QVariantMap line = take(i);
            line.remove(amountlessKey);
            splits << line;
            sum += child.value(K::amount).toDouble();
            for (const QString& sentence : child.value(K::unreadable).toStringList())
                LGRImportSupport::addUnreadable(parent, sentence);
            ++i;
        }
        // A parent without an amount of its own takes its lines' sum: it lacks an amount no more.
        if (!splits.isEmpty() && amountless.size() == 2) {
            QStringList unreadable = parent.value(K::unreadable).toStringList();
            unreadable.removeOne(amountless.at(0));
            if (!amountless.at(1).isEmpty())
                unreadable << amountless.at(1);
            if (unreadable.isEmpty())
                parent.remove(K::unreadable);
            else
                parent[K::unreadable] = unreadable;
        }
        if (!splits.isEmpty()) {
            parent[K::splits] = splits;
            parent[K::amount] = sum;
            parent[K::isDeposit] = LGRImportSupport::isDepositAmount(sum, importZeroAmountsAsDeposits());
        }
        folded << std::move(parent);
    }
    return folded;
}

QVariantMap LGRTextImport::parse()
{
    QElapsedTimer timer;
    timer.start();
    startDateCheck(true);
    const QVariantList list = entries();
    QVariantMap result { { K::entries, list }, { K::types, LGRImportSupport::entryTypesInEntries(list) } };
    addDateFormatDoubts(result);
    if (const QChar mark = markSeparatingFields(); !mark.isNull()) {
        // A row read as one value starts with its date, which another format may read, and its values hold no
        // amount: nothing is read as the file means it until it is saved with other separators. That is said first
        // and alone, not a question about a date format for a column that holds whole rows.
        removeDateFormatDoubts(result);
        result[K::fieldsNotRead] = mark == u';'
            ? QCoreApplication::translate("LGRTextImport",
                "The file seems to separate its fields with semicolons, where only commas and tabs are read. Save it "
                "with commas or tabs between its fields and import it again.")
            : QCoreApplication::translate("LGRTextImport",
                "The file seems to separate its fields with vertical bars (|), where only commas and tabs are read. "
                "Save it with commas or tabs between its fields and import it again.");
    }
    LGRImportSupport::logTimeToParse(timer);
    return result;
}
