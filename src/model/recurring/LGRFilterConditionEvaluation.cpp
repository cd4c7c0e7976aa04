/*
 * Decides which register entries and split lines a condition keeps, by comparing their texts,
 * amounts, check numbers and flags with the condition's data. A filter method builds a yes-or-no
 * test and hands it to passing(), which combines the answer with the logic and keeps the order of
 * the input. For descriptions, to/from texts, categories and amounts, an entry that has split
 * lines is judged by the matching split method and is kept when at least one line survives. That
 * method has already applied the logic, so the pass over the entries then runs with a fixed logic
 * of 1.
 */
#include "model/recurring/LGRFilterCondition.h"

#include "model/LGRAccount.h"
#include "model/LGRCategory.h"

#include <QLocale>

namespace {

using Entries = LGRAccountEntryList;
using Lines = LGRAccountEntrySplitLineItemList;

// Case is ignored throughout. A qualifier that is not a text comparison matches nothing, which
// under logic 0 means that everything is kept. Callers deal with empty data first, because
// Contain, StartWith and EndWith hold for any text when the data is empty.
bool textMatches(const QString& text, const QString& data, int32_t qualifier)
{
    switch (qualifier) {
    case LGRFilterConditionQualifier::EqualTo:
        return text.compare(data, Qt::CaseInsensitive) == 0;
    case LGRFilterConditionQualifier::Contain:
        return text.contains(data, Qt::CaseInsensitive);
    case LGRFilterConditionQualifier::StartWith:
        return text.startsWith(data, Qt::CaseInsensitive);
    case LGRFilterConditionQualifier::EndWith:
        return text.endsWith(data, Qt::CaseInsensitive);
    default:
        return false;
    }
}

bool amountMatches(double amount, double value, int32_t qualifier)
{
    switch (qualifier) {
    case LGRFilterConditionQualifier::EqualTo:
        // Amounts are doubles, so equality has a tolerance below half a cent: for 12.50 the range
        // is 12.496 to 12.504, which takes in rounding noise but not 12.49 or 12.51. The other two
        // cases start outside the same margin, so an amount that equals the value is neither
        // greater nor less.
        return amount > value - 0.004 && amount < value + 0.004;
    case LGRFilterConditionQualifier::GreaterThan:
        return amount > value + 0.004;
    case LGRFilterConditionQualifier::LessThan:
        return amount < value - 0.004;
    default:
        return false;
    }
}

template <typename List, typename Matches> List passing(const List& members, int32_t logic, Matches matches)
{
    // The comparison works as an exclusive or: with logic 0 a member is kept when it does not
    // match, and with any other logic when it does. A caller whose test has already applied
    // m_logic must pass 1 here, or the answer would be inverted twice.
    return LGRKeptMembers(members, [&](const auto& member) { return matches(member) != (logic == 0); });
}

// The line's own text, or its entry's when the line has none.
QString lineDescription(const LGRAccountEntrySplitLineItem& line)
{
    return line.description().isEmpty() && line.entry() ? line.entry()->description() : line.description();
}

QString lineToFrom(const LGRAccountEntrySplitLineItem& line)
{
    return line.toFrom().isEmpty() && line.entry() ? line.entry()->toFrom() : line.toFrom();
}

QString lineCategory(const LGRAccountEntrySplitLineItem& line)
{
    const LGRAccountEntry* parent = line.entry();
    if (!parent)
        return QStringLiteral("");
    // The line stores only the idee of its category, so the name is looked up through the parent
    // entry. When the lookup finds nothing, the line takes the entry's own category name.
    if (const auto category = parent->categoryForIdee(line.category()))
        return category->fullName();
    return parent->categoryFullName();
}

// An amount as "###0.00" with a decimal separator and no grouping.
QString amountText(double amount, const QString& decimalPoint)
{
    QString text = QString::number(std::abs(amount), 'f', 2);
    if (decimalPoint != QStringLiteral("."))
        text.replace(QLatin1Char('.'), decimalPoint);
    // The sign is added after rounding, so -0.001 reads "0.00" and not "-0.00". The zero is tested
    // in both spellings because the decimal point may already have been replaced. With a comma as
    // decimal point, -12.5 becomes "-12,50".
    if (amount < 0 && text != QStringLiteral("0.00") && text != QStringLiteral("0") + decimalPoint + "00")
        text.prepend(QLatin1Char('-'));
    return text;
}

// The text test of an amount compares the amount as the user reads it, in the user's locale, with the text typed
// without grouping separators. Only that one rendering is tried: under a comma-decimal locale a second,
// locale-free rendering would let "12,50" (twelve and a half) match -1250.00 as well.
struct AmountTextTest {
    explicit AmountTextTest(const QString& data, int32_t qualifier)
        : qualifier(qualifier)
    {
        const QLocale locale;
        decimalPoint = locale.decimalPoint();
        // amountText() writes no grouping, so typed separators have to go before the comparison:
        // where a comma groups thousands, "1,250" becomes "1250" and is found in "1250.00".
        localData = QString(data).remove(locale.groupSeparator());
    }
    bool matches(double amount) const { return textMatches(amountText(amount, decimalPoint), localData, qualifier); }
    int32_t qualifier;
    QString decimalPoint;
    QString localData;
};

bool isAmountNumberQualifier(int32_t qualifier)
{
    return qualifier == LGRFilterConditionQualifier::EqualTo || qualifier == LGRFilterConditionQualifier::GreaterThan
        || qualifier == LGRFilterConditionQualifier::LessThan;
}

// The platform's reading of a text as a truth value.
bool boolOfText(const QString& text)
{
    // Leading blanks, one sign and zeros are skipped, and the first character left decides. So "
    // +007", "yes" and "True" are true, while "000", "no" and an empty text are false.
    qsizetype i = 0;
    while (i < text.size() && text.at(i).isSpace())
        ++i;
    if (i < text.size() && (text.at(i) == QLatin1Char('+') || text.at(i) == QLatin1Char('-')))
        ++i;
    while (i < text.size() && text.at(i) == QLatin1Char('0'))
        ++i;
    if (i >= text.size())
        return false;
    const QChar c = text.at(i);
    return c == QLatin1Char('Y') || c == QLatin1Char('y') || c == QLatin1Char('T') || c == QLatin1Char('t')
        || (c >= QLatin1Char('1') && c <= QLatin1Char('9'));
}

} // namespace

double LGRFilterCondition::amountOfData(const QString& data, bool ignoreGrouping)
{
    // With grouping ignored, "1,250.75 due" loses its comma and reads as 1250.75. With grouping
    // kept, the scan stops at the comma and the same text reads as 1.
    const QString text = ignoreGrouping ? QString(data).remove(QLatin1Char(',')) : data;
    qsizetype i = 0;
    while (i < text.size() && text.at(i).isSpace())
        ++i;
    const qsizetype start = i;
    if (i < text.size() && (text.at(i) == QLatin1Char('+') || text.at(i) == QLatin1Char('-')))
        ++i;
    // Digits on both sides of the point are counted together, so ".5" is a number while "-" or "."
    // alone gives 0. The check against 128 leaves out digits of other scripts, which isDigit()
    // would accept.
    qsizetype digits = 0;
    while (i < text.size() && text.at(i).isDigit() && text.at(i).unicode() < 128) {
        ++i;
        ++digits;
    }
    if (i < text.size() && text.at(i) == QLatin1Char('.')) {
        ++i;
        while (i < text.size() && text.at(i).isDigit() && text.at(i).unicode() < 128) {
            ++i;
            ++digits;
        }
    }
    if (digits == 0)
        return 0.0;
    bool ok = false;
    const double value = QLocale::c().toDouble(QStringView(text).mid(start, i - start), &ok);
    return ok ? value : 0.0;
}

// ---- Entry texts --------------------------------------------------------------------------------------------------

LGRAccountEntryList LGRFilterCondition::filter_Description(const Entries& entries) const
{
    // A condition with no data has no effect. Without this return, EqualTo would keep only entries
    // with an empty description, and Contain with logic 0 would drop them all.
    if (m_data.isEmpty())
        return entries;
    return passing(entries, 1, [this](const LGRAccountEntry& entry) {
        // With logic 0 and the lines "Rent" and "Food", data "Food" still keeps the entry, because
        // the line "Rent" passes the negated test. The entry's own description counts here only
        // for lines that have none.
        if (!entry.splitLineItems().isEmpty())
            return !filter_SplitDescription(entry.splitLineItems()).isEmpty();
        return textMatches(entry.description(), m_data, m_qualifier) != (m_logic == 0);
    });
}

LGRAccountEntryList LGRFilterCondition::filter_ToFrom(const Entries& entries) const
{
    if (m_data.isEmpty())
        return entries;
    return passing(entries, 1, [this](const LGRAccountEntry& entry) {
        if (!entry.splitLineItems().isEmpty())
            return !filter_SplitToFrom(entry.splitLineItems()).isEmpty();
        return textMatches(entry.toFrom(), m_data, m_qualifier) != (m_logic == 0);
    });
}

LGRAccountEntryList LGRFilterCondition::filter_Category(const Entries& entries) const
{
    if (m_data.isEmpty())
        return entries;
    return passing(entries, 1, [this](const LGRAccountEntry& entry) {
        if (!entry.splitLineItems().isEmpty())
            return !filter_SplitCategory(entry.splitLineItems()).isEmpty();
        return textMatches(entry.categoryFullName(), m_data, m_qualifier) != (m_logic == 0);
    });
}

LGRAccountEntryList LGRFilterCondition::filter_Type(const Entries& entries) const
{
    if (m_data.isEmpty())
        return entries;
    // The type belongs to the entry as a whole, so split lines play no part and passing() can
    // apply the logic itself.
    return passing(entries, m_logic,
        [this](const LGRAccountEntry& entry) { return textMatches(entry.typeName(), m_data, m_qualifier); });
}

LGRAccountEntryList LGRFilterCondition::filter_Notes(const Entries& entries) const
{
    if (m_data.isEmpty())
        return entries;
    return passing(entries, m_logic,
        [this](const LGRAccountEntry& entry) { return textMatches(entry.notes(), m_data, m_qualifier); });
}

LGRAccountEntryList LGRFilterCondition::filter_AccountName(const Entries& entries) const
{
    if (m_data.isEmpty())
        return entries;
    return passing(entries, m_logic, [this](const LGRAccountEntry& entry) {
        // An entry without an account compares as an empty text. The data is not empty at this
        // point, so such an entry never matches and is kept only with logic 0.
        return textMatches(entry.account() ? entry.account()->name() : QString(), m_data, m_qualifier);
    });
}

bool LGRFilterCondition::generalPasses(const LGRAccountEntry& entry) const
{
    // A surviving line settles the matter at once. Otherwise the entry's own texts are still
    // tried, because the type name and the notes are not among the texts that the split test looks
    // at.
    if (!entry.splitLineItems().isEmpty() && !filter_SplitGeneral(entry.splitLineItems()).isEmpty())
        return true;
    const bool matches = textMatches(entry.description(), m_data, m_qualifier)
        || textMatches(entry.typeName(), m_data, m_qualifier)
        || textMatches(entry.categoryFullName(), m_data, m_qualifier)
        || textMatches(entry.toFrom(), m_data, m_qualifier) || textMatches(entry.notes(), m_data, m_qualifier);
    return matches != (m_logic == 0);
}

LGRAccountEntryList LGRFilterCondition::filter_General(const Entries& entries) const
{
    if (m_data.isEmpty())
        return entries;
    return passing(entries, 1, [this](const LGRAccountEntry& entry) { return generalPasses(entry); });
}

// ---- Amounts and checks ---------------------------------------------------------------------------------------------

LGRAccountEntryList LGRFilterCondition::filter_Amount(const Entries& entries) const
{
    // Empty data is not skipped here: it reads as 0, so GreaterThan then keeps the amounts above
    // zero. The value serves entries without split lines; filter_SplitAmount() reads the data
    // again for the others.
    const double value = amountOfData(m_data);
    return passing(entries, 1, [&](const LGRAccountEntry& entry) {
        if (!entry.splitLineItems().isEmpty())
            return !filter_SplitAmount(entry.splitLineItems()).isEmpty();
        return amountMatches(entry.amount(), value, m_qualifier) != (m_logic == 0);
    });
}

LGRAccountEntryList LGRFilterCondition::filter_AmountString(const Entries& entries) const
{
    // This comes before the test for empty data, so the numeric qualifiers follow the rules of
    // filter_Amount() even when nothing was typed. The remaining qualifiers compare the written
    // form, where Contain "2.5" finds both 12.50 and 2.55.
    if (isAmountNumberQualifier(m_qualifier))
        return filter_Amount(entries);
    if (m_data.isEmpty())
        return entries;
    const AmountTextTest test(m_data, m_qualifier);
    return passing(entries, 1, [&](const LGRAccountEntry& entry) {
        if (!entry.splitLineItems().isEmpty())
            return !filter_SplitAmountString(entry.splitLineItems()).isEmpty();
        return test.matches(entry.amount()) != (m_logic == 0);
    });
}

LGRAccountEntryList LGRFilterCondition::filter_CheckNumber(const Entries& entries) const
{
    const double value = amountOfData(m_data, false);
    return passing(entries, 1, [&](const LGRAccountEntry& entry) {
        // An entry that is not a check is dropped whatever the logic says, so a negated condition
        // keeps other checks and not the whole register. That is why the logic is applied inside
        // the test.
        if (!entry.isCheck())
            return false;
        const double number = entry.checkNumber();
        bool matches = false;
        // Check numbers are whole, so they are compared exactly, without the tolerance used for
        // amounts. Qualifiers other than these two match no check.
        if (m_qualifier == LGRFilterConditionQualifier::LessThan)
            matches = number < value;
        else if (m_qualifier == LGRFilterConditionQualifier::GreaterThan)
            matches = number > value;
        return matches != (m_logic == 0);
    });
}

LGRAccountEntryList LGRFilterCondition::filter_CheckString(const Entries& entries) const
{
    if (m_data.isEmpty())
        return entries;
    // Order is a matter of numbers: as texts, "99" would come after "100". The other qualifiers
    // work on the digits as written, so StartWith "10" keeps checks 10 and 1001.
    if (m_qualifier == LGRFilterConditionQualifier::GreaterThan || m_qualifier == LGRFilterConditionQualifier::LessThan)
        return filter_CheckNumber(entries);
    return passing(entries, 1, [this](const LGRAccountEntry& entry) {
        if (!entry.isCheck())
            return false;
        return textMatches(QString::number(entry.checkNumber()), m_data, m_qualifier) != (m_logic == 0);
    });
}

LGRAccountEntryList LGRFilterCondition::filter_Check(const Entries& entries) const
{
    const bool value = boolOfText(m_data);
    return passing(entries, m_logic, [&](const LGRAccountEntry& entry) {
        // Data "1" keeps the checks and "0" the entries that are not checks; logic 0 swaps the
        // two. Empty data reads as false and is not skipped. With a qualifier other than Equal
        // nothing matches.
        return m_qualifier == LGRFilterConditionQualifier::Equal && entry.isCheck() == value;
    });
}

LGRAccountEntryList LGRFilterCondition::filter_Entry(const Entries& entries) const
{
    uint32_t flag = 0;
    switch (m_qualifier) {
    case LGRFilterConditionQualifier::IsDeposit:
        flag = LGREntryFlags::Deposit;
        break;
    case LGRFilterConditionQualifier::IsDebit:
        flag = LGREntryFlags::Debit;
        break;
    case LGRFilterConditionQualifier::IsLinked:
        flag = LGREntryFlags::Linked;
        break;
    case LGRFilterConditionQualifier::IsCheck:
        flag = LGREntryFlags::Check;
        break;
    case LGRFilterConditionQualifier::IsResolved:
        flag = LGREntryFlags::Cleared;
        break;
    case LGRFilterConditionQualifier::IsReconciled:
        flag = LGREntryFlags::Reconciled;
        break;
    case LGRFilterConditionQualifier::IsVoid:
        flag = LGREntryFlags::Void;
        break;
    case LGRFilterConditionQualifier::IsTaxDeductible:
        flag = LGREntryFlags::TaxDeductible;
        break;
    case LGRFilterConditionQualifier::IsImported:
        flag = LGREntryFlags::Imported;
        break;
    case LGRFilterConditionQualifier::IsSplit:
        flag = LGREntryFlags::Split;
        break;
    default:
        break;
    }
    // The data is not used, since the qualifier alone names the flag to look at. A qualifier
    // without a flag leaves 0 and matches no entry, so logic 0 then keeps the whole list.
    return passing(entries, m_logic, [flag](const LGRAccountEntry& entry) { return flag && entry.entryFlag(flag); });
}

// ---- Split lines ----------------------------------------------------------------------------------------------------

LGRAccountEntrySplitLineItemList LGRFilterCondition::filter_SplitDescription(const Lines& lines) const
{
    // The lines share one entry, so looking at the first is enough to know whether a parent is
    // there to supply missing texts. This comes before the test for empty data, so lines without a
    // parent give an empty list even then.
    if (lines.isEmpty() || !lines.first()->entry())
        return {};
    if (m_data.isEmpty())
        return lines;
    return passing(lines, m_logic, [this](const LGRAccountEntrySplitLineItem& line) {
        return textMatches(lineDescription(line), m_data, m_qualifier);
    });
}

LGRAccountEntrySplitLineItemList LGRFilterCondition::filter_SplitToFrom(const Lines& lines) const
{
    if (lines.isEmpty() || !lines.first()->entry())
        return {};
    if (m_data.isEmpty())
        return lines;
    return passing(lines, m_logic, [this](const LGRAccountEntrySplitLineItem& line) {
        return textMatches(lineToFrom(line), m_data, m_qualifier);
    });
}

LGRAccountEntrySplitLineItemList LGRFilterCondition::filter_SplitCategory(const Lines& lines) const
{
    if (lines.isEmpty() || !lines.first()->entry())
        return {};
    if (m_data.isEmpty())
        return lines;
    return passing(lines, m_logic, [this](const LGRAccountEntrySplitLineItem& line) {
        return textMatches(lineCategory(line), m_data, m_qualifier);
    });
}

LGRAccountEntrySplitLineItemList LGRFilterCondition::filter_SplitGeneral(const Lines& lines) const
{
    if (lines.isEmpty() || !lines.first()->entry())
        return {};
    if (m_data.isEmpty())
        return lines;
    // The logic is applied to the three texts taken together: with logic 0 a line is kept only
    // when none of them matches.
    return passing(lines, m_logic, [this](const LGRAccountEntrySplitLineItem& line) {
        return textMatches(lineDescription(line), m_data, m_qualifier)
            || textMatches(lineCategory(line), m_data, m_qualifier)
            || textMatches(lineToFrom(line), m_data, m_qualifier);
    });
}

LGRAccountEntrySplitLineItemList LGRFilterCondition::filter_SplitAmount(const Lines& lines) const
{
    // Amounts are taken from the line alone, so unlike the text tests this one does not ask for a
    // parent entry.
    if (lines.isEmpty())
        return {};
    const double value = amountOfData(m_data);
    return passing(lines, m_logic,
        [&](const LGRAccountEntrySplitLineItem& line) { return amountMatches(line.amount(), value, m_qualifier); });
}

LGRAccountEntrySplitLineItemList LGRFilterCondition::filter_SplitAmountString(const Lines& lines) const
{
    if (isAmountNumberQualifier(m_qualifier))
        return filter_SplitAmount(lines);
    if (lines.isEmpty())
        return {};
    if (m_data.isEmpty())
        return lines;
    // Built once for the whole list, so the locale is read and the data prepared a single time,
    // not for each line.
    const AmountTextTest test(m_data, m_qualifier);
    return passing(
        lines, m_logic, [&](const LGRAccountEntrySplitLineItem& line) { return test.matches(line.amount()); });
}
