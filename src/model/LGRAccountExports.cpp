// The account as delimited text and as QIF text. Both only build text; the callers choose the encoding and write
// the file.

#include "model/LGRAccount.h"

#include "foundation/QKNSDateAdditions.h"
#include "model/LGRAccountCurrencySupport.h"
#include "model/LGRAccountDates.h"
#include "model/LGRAccountEntry.h"
#include "model/LGRAccountFolder.h"
#include "model/LGRAccountTextExport.h"
#include "model/LGRCategory.h"
#include "model/LGRRecurringRecords.h"

#include <QCoreApplication>
#include <algorithm>

namespace {

QString amountText(double amount)
{
    return QString::number(amount, 'f', 2);
}

QString datePattern(const QVariantMap& options)
{
    const QString pattern = options.value(QStringLiteral("dateFormat")).toString();
    return pattern.isEmpty() ? QStringLiteral("M/d/yyyy") : pattern;
}

QString dateText(int32_t dateNumber, const QString& pattern)
{
    return QKNSDateAdditions::descriptionWithFormat(QKNSDateAdditions::dateWithDateNumber(dateNumber), pattern);
}

QString startingBalanceText()
{
    return QCoreApplication::translate("LGRAccount", "Starting Balance");
}

// Line breaks inside a QIF field would start a new line of the file: each CR and each LF becomes a space.
QString cleaned(QString text)
{
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text;
}

// The date of the opening record: the account's first entry's, leaving out entries without a date (which would
// leave the record without one), else today's.
int32_t openingDate(const LGRAccountEntryList& entries)
{
    const auto first = LGRFirstDatedEntry(entries);
    return first ? first->date() : LGRAccountDates::todayDateNumber();
}

LGRAccountEntryList sortedByDate(LGRAccountEntryList entries)
{
    std::stable_sort(
        entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a->dateIsGreaterThan(*b) < 0; });
    return entries;
}

} // namespace

// Without filters every entry; with them the entries of the selected folder (else of the account) that every filter
// keeps in turn (none without the records' library that runs them, the error reported).
LGRAccountEntryList LGRAccount::entriesForExport(const LGRExportFilters& exportFilters)
{
    if (exportFilters.isEmpty())
        return sortedByDate(allEntries());
    const LGRRecurringRecords* records = LGRRecurringRecords::records();
    if (!records)
        return {};
    LGRAccountEntryList chosen = folder() ? folder()->entries() : entries();
    for (const auto& filter : exportFilters)
        chosen = records->filterEntries(*filter, chosen);
    return sortedByDate(chosen);
}

QString LGRAccount::asTextStringWithOptions(const QVariantMap& options,
    const std::shared_ptr<LGRCurrency>& exportCurrency, const LGRExportFilters& exportFilters)
{
    using namespace LGRAccountTextExport;
    const QString delimiter = fieldDelimiterOfOptions(options);
    const QVariant recordOption = options.value(QStringLiteral("recordDelimiter"));
    const QString record = recordOption.typeId() == QMetaType::QString ? recordOption.toString() : QStringLiteral("\n");
    const QString pattern = datePattern(options);
    const auto convert = [&](double amount) {
        if (!exportCurrency || exportCurrency == m_currency)
            return amount;
        return LGRAccountCurrencySupport::convertAmount(amount, m_currency.get(), exportCurrency.get());
    };
    // Filters that cannot be run give no text at all rather than an export of every entry.
    if (!exportFilters.isEmpty() && !LGRRecurringRecords::records())
        return QString();

    const LGRAccountEntryList sorted = entriesForExport(exportFilters);
    QString text;
    if (options.value(QStringLiteral("includeHeader")).toBool())
        text += textStringHeaderWithFieldDelimiter(delimiter) + record;

    // The account name and the amounts are quoted by the same rule as every other field, whatever the format, so a
    // name holding the delimiter cannot shift the columns of the row.
    if (exportFilters.isEmpty()) {
        const QString startDate = dateText(openingDate(entries()), pattern);
        const QString starting = formattedAsDataField(amountText(convert(m_startingBalance)), delimiter);
        const QString d = delimiter;
        text += startDate + d + formattedAsDataField(m_name, delimiter) + d + d + startingBalanceText() + d + d + d + d
            + QStringLiteral("Yes") + d + d + starting + d + d + d + QString::number(m_idee.number) + d + starting
            + record;
    }

    for (const auto& entry : sorted) {
        const QString row = entryAsTextStringWithOptions(*entry, options, exportCurrency, exportFilters);
        if (!row.isEmpty())
            text += row + record;
    }
    return text;
}

QString LGRAccount::asQIFStringWithOptions(const QVariantMap& options, const LGRExportFilters& exportFilters)
{
    const QVariant lineOption = options.value(QStringLiteral("lineEnding"));
    const QString le = lineOption.typeId() == QMetaType::QString ? lineOption.toString() : QStringLiteral("\n");
    const QString pattern = datePattern(options);
    const QString mark
        = options.value(QStringLiteral("resolvedMeansReconciled")).toBool() ? QStringLiteral("X") : QStringLiteral("*");
    const QString recordEnd = QStringLiteral("^") + le;
    // Filters that cannot be run give no text at all rather than an export of every entry.
    const LGRRecurringRecords* records = nullptr;
    if (!exportFilters.isEmpty() && !(records = LGRRecurringRecords::records()))
        return QString();

    QString text;
    text += QStringLiteral("!Account") + le;
    text += QStringLiteral("N") + cleaned(m_name) + le;
    text += QStringLiteral("TBank") + le;
    text += QStringLiteral("B") + amountText(balance()) + le;
    text += recordEnd;
    text += QStringLiteral("!Type:Bank") + le;

    if (exportFilters.isEmpty()) {
        text += QStringLiteral("D") + dateText(openingDate(entries()), pattern) + le;
        text += QStringLiteral("M") + startingBalanceText() + le;
        text += QStringLiteral("T") + amountText(m_startingBalance) + le;
        text += QStringLiteral("C") + mark + le;
        text += recordEnd;
    }

    for (const auto& entry : entriesForExport(exportFilters)) {
        // An entry without a date has no D line: an empty one would read back as a date that names no day.
        if (entry->date() > 0)
            text += QStringLiteral("D") + dateText(entry->date(), pattern) + le;
        if (entry->isCheck() && entry->checkNumber() >= 0)
            text += QStringLiteral("N") + QString::number(entry->checkNumber()) + le;
        text += QStringLiteral("P") + cleaned(entry->toFrom()) + le;
        text += QStringLiteral("M") + cleaned(entry->description()) + le;
        QString splitLines;
        double recordAmount = entry->isVoid() ? 0.0 : entry->amount();
        if (!entry->splitLineItems().isEmpty()) {
            recordAmount = 0.0;
            LGRAccountEntrySplitLineItemList lines = entry->splitLineItems();
            for (const auto& filter : exportFilters)
                lines = records->filterSplitLineItems(*filter, lines);
            for (const auto& line : lines) {
                const auto category = entry->categoryForIdee(line->category());
                const double amount = entry->isVoid() ? 0.0 : line->amount();
                recordAmount += amount;
                splitLines += QStringLiteral("S") + cleaned(category ? category->fullName() : QString()) + le;
                splitLines += QStringLiteral("E") + cleaned(line->description()) + le;
                splitLines += QStringLiteral("$") + amountText(amount) + le;
            }
        }
        text += QStringLiteral("T") + amountText(recordAmount) + le;
        if (entry->cleared())
            text += QStringLiteral("C") + mark + le;
        const auto category = entry->categoryForIdee(entry->category());
        text += QStringLiteral("L") + cleaned(category ? category->fullName() : QString()) + le;
        text += splitLines;
        text += recordEnd;
    }
    return text;
}
