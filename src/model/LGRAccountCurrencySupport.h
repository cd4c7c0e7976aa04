#pragma once

#include <QString>
#include <QVariantMap>
#include <memory>
#include <sqlite3.h>

class LGRCurrency;

// The account's few uses of the currency record, kept in one place.
namespace LGRAccountCurrencySupport {

// "USD", "US Dollar", "$" before amounts, "," and ".", rate 1.0, last updated today; not stored anywhere.
std::shared_ptr<LGRCurrency> newDefaultCurrency();
QString codeOfCurrency(const LGRCurrency* currency);
QVariantMap currencyAsDictionary(const LGRCurrency& currency);
std::shared_ptr<LGRCurrency> currencyWithDictionary(const QVariantMap& dictionary);
// The amount in the other currency: amount x own rate / other rate, rounded to cents.
double convertAmount(double amount, const LGRCurrency* from, const LGRCurrency* to);
// The current row of "SELECT * FROM currencies ..." as the currency's dictionary form.
QVariantMap currencyDictionaryFromRow(sqlite3_stmt* statement);

} // namespace LGRAccountCurrencySupport
