/*
 * Wraps the currency record in free functions, so that account code can create, copy and convert
 * currencies without including the class itself.
 */
#include "model/LGRAccountCurrencySupport.h"

#include "foundation/LGRCurrency.h"
#include "foundation/QKRounding.h"
#include "model/LGRAccountDates.h"

namespace LGRAccountCurrencySupport {

std::shared_ptr<LGRCurrency> newDefaultCurrency()
{
    return std::make_shared<LGRCurrency>(QStringLiteral("USD"), QStringLiteral("US Dollar"), QStringLiteral("$"), true,
        QStringLiteral(","), QStringLiteral("."), 1.0, LGRAccountDates::todayDateNumber());
}

QString codeOfCurrency(const LGRCurrency* currency)
{
    return currency ? currency->code() : QString();
}

QVariantMap currencyAsDictionary(const LGRCurrency& currency)
{
    return currency.asDictionary();
}

std::shared_ptr<LGRCurrency> currencyWithDictionary(const QVariantMap& dictionary)
{
    return std::make_shared<LGRCurrency>(dictionary);
}

double convertAmount(double amount, const LGRCurrency* from, const LGRCurrency* to)
{
    // With a currency missing, or one object on both sides, the amount comes back unrounded.
    // Otherwise 10.00 at rate 1.5 converted to rate 2.0 gives 7.50.
    if (!from || !to || from == to)
        return amount;
    const double fromRate = from->asDictionary().value(QStringLiteral("rate")).toDouble();
    const double toRate = to->asDictionary().value(QStringLiteral("rate")).toDouble();
    // A missing "rate" key also reads as 0.0; the amount then stays unconverted instead of being
    // divided by zero.
    if (toRate == 0.0)
        return amount;
    return QKRoundToCents(amount * fromRate / toRate);
}

QVariantMap currencyDictionaryFromRow(sqlite3_stmt* statement)
{
    return LGRCurrency::SQLite3ToCurrencyDictionary(statement).value_or(QVariantMap());
}

} // namespace LGRAccountCurrencySupport
