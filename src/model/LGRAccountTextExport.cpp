/*
 * Turns account entries into lines of delimited text for export. The options choose the delimiter,
 * the date pattern and how split line items are shown; amounts can be converted to another
 * currency. An entry first becomes a list of 14 fields in the order of the header's titles, with
 * optional further rows for its split line items, and the fields are then formatted and joined.
 * The header takes its delimiter as an argument, so callers should pass the one that
 * fieldDelimiterOfOptions gives for the rows.
 */
#include "model/LGRAccountTextExport.h"

#include "foundation/QKNSDateAdditions.h"
#include "foundation/QKSeparatedValues.h"
#include "model/LGRAccount.h"
#include "model/LGRAccountCurrencySupport.h"
#include "model/LGRAccountEntry.h"
#include "model/LGRCategory.h"
#include "model/LGRRecurringRecords.h"

#include <QCoreApplication>

namespace LGRAccountTextExport {

namespace {

QString textAmount(double amount)
{
    // Two decimals with a point and no grouping, whatever the user's locale: 1234.5 becomes
    // "1234.50".
    return QString::number(amount, 'f', 2);
}

QString textDate(int32_t dateNumber, const QString& pattern)
{
    return QKNSDateAdditions::descriptionWithFormat(QKNSDateAdditions::dateWithDateNumber(dateNumber), pattern);
}

QString datePatternOfOptions(const QVariantMap& options)
{
    const QString pattern = options.value(QStringLiteral("dateFormat")).toString();
    return pattern.isEmpty() ? QStringLiteral("M/d/yyyy") : pattern;
}

// The amount in the export currency when one other than the account's own is asked for.
double converted(double amount, const LGRAccount* account, const std::shared_ptr<LGRCurrency>& exportCurrency)
{
    // Currencies are compared by pointer. Without an export currency or an account the amount
    // passes through unchanged.
    if (!exportCurrency || !account || account->currency() == exportCurrency)
        return amount;
    return LGRAccountCurrencySupport::convertAmount(amount, account->currency().get(), exportCurrency.get());
}

QString categoryFullName(const LGRAccountEntry& entry, const UIID& idee, bool* found = nullptr)
{
    const auto category = entry.categoryForIdee(idee);
    // The flag tells a missing category from one whose full name is empty; both return an empty
    // string.
    if (found)
        *found = category != nullptr;
    return category ? category->fullName() : QString();
}

// Formats each field for the delimiter before joining, so the same delimiter must serve both
// steps.
QString joined(const QStringList& fields, const QString& delimiter)
{
    QStringList quoted;
    quoted.reserve(fields.size());
    for (const QString& field : fields)
        quoted.append(formattedAsDataField(field, delimiter));
    return quoted.join(delimiter);
}

} // namespace

// The translated text carries %1 between its 14 titles, and each one is replaced by the delimiter.
// A translation must keep the order of the titles, since the rows are built by position.
QString textStringHeaderWithFieldDelimiter(const QString& delimiter)
{
    QString header = QCoreApplication::translate("LGRAccountEntry",
        "Date%1Account%1Type%1Description%1To/From%1Category%1Notes%1Resolved%1Tax-Deductible%1Amount%1Kind%1Check "
        "#%1ID%1Balance");
    return header.replace(QStringLiteral("%1"), delimiter);
}

QString fieldDelimiterOfOptions(const QVariantMap& options)
{
    const QVariant given = options.value(QStringLiteral("fieldDelimiter"));
    // A string given in the options wins even when it is empty. Otherwise a dataFormat of 10
    // selects a tab, and other values, or none, select a comma.
    if (given.typeId() == QMetaType::QString)
        return given.toString();
    return options.value(QStringLiteral("dataFormat")).toInt() == 10 ? QStringLiteral("\t") : QStringLiteral(",");
}

QString formattedAsDataField(const QString& field, const QString& delimiter)
{
    return QKNSStringAdditions::stringByFormattingAsDataFieldWithDelimiter(field, delimiter);
}

QStringList textComponentsWithOptions(const LGRAccountEntry& entry, const QVariantMap& options,
    const std::shared_ptr<LGRCurrency>& exportCurrency, std::optional<QList<QStringList>>* splitLineItemComponents,
    const LGRExportFilters& exportFilters)
{
    const LGRAccount* account = entry.account();
    const QString pattern = datePatternOfOptions(options);
    const QString date = textDate(entry.date(), pattern);
    const QString accountName = account ? account->name() : QString();
    // A void entry exports 0.00, while its balance below still comes from the cached running
    // balance.
    const QString amount = textAmount(entry.isVoid() ? 0.0 : converted(entry.amount(), account, exportCurrency));
    const QString checkNumber
        = entry.isCheck() && entry.checkNumber() >= 0 ? QString::number(entry.checkNumber()) : QString();
    const QString typeName = entry.typeName();
    const QString category = categoryFullName(entry, entry.category());
    const QString resolved = entry.cleared() ? QStringLiteral("Yes") : QStringLiteral("No");
    const QString taxDeductible = entry.isTaxDeductible() ? QStringLiteral("Yes") : QStringLiteral("No");
    const QString kind = entry.isDebit() ? QStringLiteral("Debit") : QStringLiteral("Deposit");
    const QString idText = QStringLiteral("%1-%2").arg(entry.idee().creator).arg(entry.idee().number);
    const QString balance = textAmount(converted(entry.cachedRunningBalance(), account, exportCurrency));

    const bool withSplits = splitLineItemComponents && !entry.splitLineItems().isEmpty()
        && options.value(QStringLiteral("includeSplitLineItems")).toBool();
    if (!withSplits) {
        // Clears what an earlier entry may have left in the caller's variable, so no value there
        // means that split rows do not apply.
        if (splitLineItemComponents)
            splitLineItemComponents->reset();
        return { date, accountName, typeName, entry.description(), entry.toFrom(), category, entry.notes(), resolved,
            taxDeductible, amount, kind, checkNumber, idText, balance };
    }
    LGRAccountEntrySplitLineItemList lines = entry.splitLineItems();
    if (!exportFilters.isEmpty()) {
        // Filters that cannot be run (the error reported) keep no line, so the entry has no row.
        if (const LGRRecurringRecords* records = LGRRecurringRecords::records()) {
            for (const auto& filter : exportFilters)
                lines = records->filterSplitLineItems(*filter, lines);
        } else {
            lines.clear();
        }
    }
    QList<QStringList> rows;
    // The entry had split lines, so an empty list here means that the filters kept none. The empty
    // field list tells entryAsTextStringWithOptions to produce no text for the entry.
    if (lines.isEmpty()) {
        *splitLineItemComponents = rows;
        return {};
    }
    for (const auto& line : lines) {
        bool found = false;
        QString lineCategory = categoryFullName(entry, line->category(), &found);
        // A line whose category is not found falls back to the parent's, as an empty description
        // or to/from does below. Notes are left blank and appear on the parent row only.
        if (!found)
            lineCategory = category;
        const QString lineAmount
            = textAmount(entry.isVoid() ? 0.0 : converted(line->amount(), account, exportCurrency));
        rows.append(
            { date, accountName, typeName, line->description().isEmpty() ? entry.description() : line->description(),
                line->toFrom().isEmpty() ? entry.toFrom() : line->toFrom(), lineCategory, QString(), resolved,
                taxDeductible, lineAmount, kind, checkNumber, idText, balance });
    }
    *splitLineItemComponents = rows;
    // The parent amount is blank by default so that a column total does not count it twice: 100.00
    // split into 60.00 and 40.00 adds up to 100.00, but to 200.00 with the parent included.
    const QString parentAmount
        = options.value(QStringLiteral("includeParentEntryAmounts")).toBool() ? amount : QString();
    return { date, accountName, typeName, entry.description(), entry.toFrom(), category, entry.notes(), resolved,
        taxDeductible, parentAmount, kind, checkNumber, idText, balance };
}

QString entryAsTextStringWithOptions(const LGRAccountEntry& entry, const QVariantMap& options,
    const std::shared_ptr<LGRCurrency>& exportCurrency, const LGRExportFilters& exportFilters)
{
    const QString delimiter = fieldDelimiterOfOptions(options);
    std::optional<QList<QStringList>> splitRows;
    const QStringList fields = textComponentsWithOptions(entry, options, exportCurrency, &splitRows, exportFilters);
    // No fields means no row, so the caller gets an empty string and not a line of bare
    // delimiters.
    if (fields.isEmpty())
        return QString();
    QString text = joined(fields, delimiter);
    // Split rows follow the parent row, each after a line break; the text has no trailing one.
    if (splitRows)
        for (const QStringList& row : *splitRows)
            text += QLatin1Char('\n') + joined(row, delimiter);
    return text;
}

QString splitLineItemAsTextStringWithOptions(const LGRAccountEntrySplitLineItem& line, const QVariantMap& options,
    const std::shared_ptr<LGRCurrency>& exportCurrency)
{
    Q_UNUSED(options)
    const LGRAccountEntry* entry = line.entry();
    // A line without an entry has no account either, so its amount is not converted and its
    // category and number stay blank.
    const LGRAccount* account = entry ? entry->account() : nullptr;
    QStringList fields(14);
    fields[3] = line.description();
    fields[4] = line.toFrom();
    fields[5] = entry ? categoryFullName(*entry, line.category()) : QString();
    fields[8] = textAmount(entry && entry->isVoid() ? 0.0 : converted(line.amount(), account, exportCurrency));
    fields[11] = entry ? QString::number(entry->idee().number) : QString();
    return fields.join(QLatin1Char('\t'));
}

} // namespace LGRAccountTextExport
