#pragma once

#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <memory>
#include <optional>

class LGRAccountEntry;
class LGRAccountEntrySplitLineItem;
class LGRCurrency;

// The delimited-text form of entries, as the account's text export and the register's copy command write it.
// Options (all optional): "dataFormat" (10 tab, else comma), "fieldDelimiter", "recordDelimiter" ("\n"),
// "dateFormat" ("M/d/yyyy"), "includeHeader", "includeSplitLineItems", "includeParentEntryAmounts". The export
// currency, when it is not the account's own, converts every amount and balance.
namespace LGRAccountTextExport {

// "Date,Account,Type,...,Balance" with the delimiter between the titles (no record delimiter).
QString textStringHeaderWithFieldDelimiter(const QString& delimiter);
QString fieldDelimiterOfOptions(const QVariantMap& options);
// A data field as delimited text carries it: quotes doubled, and the field in quotes when it holds a quote, the
// delimiter, a line feed or a carriage return.
QString formattedAsDataField(const QString& field, const QString& delimiter);

// The 14 fields of the entry, unquoted. With split rows asked for (and "includeSplitLineItems" on and the entry
// split), the split rows are filled and the answer is the parent row.
QStringList textComponentsWithOptions(const LGRAccountEntry& entry, const QVariantMap& options,
    const std::shared_ptr<LGRCurrency>& exportCurrency, std::optional<QList<QStringList>>* splitLineItemComponents);
// The entry's row and its split rows, each split row after a "\n".
QString entryAsTextStringWithOptions(
    const LGRAccountEntry& entry, const QVariantMap& options, const std::shared_ptr<LGRCurrency>& exportCurrency);
// One split line as 14 tab-separated fields (description, to/from, category, amount, owning entry's number).
QString splitLineItemAsTextStringWithOptions(const LGRAccountEntrySplitLineItem& line, const QVariantMap& options,
    const std::shared_ptr<LGRCurrency>& exportCurrency);

} // namespace LGRAccountTextExport
