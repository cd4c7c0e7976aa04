#include "model/LGRAccountCurrencySupport.h"

#include "foundation/LGRCurrency.h"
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
    if (!from || !to || from == to)
        return amount;
    return from->convertAmountToCurrency(amount, *to);
}

QVariantMap currencyDictionaryFromRow(sqlite3_stmt* statement)
{
    return LGRCurrency::SQLite3ToCurrencyDictionary(statement).value_or(QVariantMap());
}

} // namespace LGRAccountCurrencySupport
