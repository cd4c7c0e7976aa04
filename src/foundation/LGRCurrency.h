#pragma once

#include <QString>
#include <QVariantMap>
#include <cstdint>
#include <memory>
#include <optional>
#include <sqlite3.h>

class LGRAmountFormatter;

// A currency of the document: code (the key of its row), name, symbol and its position, separators, and the exchange
// rate against the document's own currency (whose rate the document sets to 1.0). Every account names one.
class LGRCurrency {
public:
    // "OSD", "Orlix Software Dollar", "$" before amounts, "," and ".", rate 1.0, last update today.
    LGRCurrency();
    // The defaults, then each key present sets its field ("code", "description", "symbol", "symbolPrecedesAmounts",
    // "thousandsSeparator", "decimalSeparator", "rate", "lastUpdate"); then ensureSeparatorsAreUnique. A rate that
    // setRate refuses is logged and leaves the default 1.0.
    explicit LGRCurrency(const QVariantMap& dictionary);
    LGRCurrency(const QString& code, const QString& description, const QString& symbol, bool symbolPrecedesAmounts,
        const QString& thousandsSeparator, const QString& decimalSeparator, double rate, int32_t lastUpdate);
    // The values of the other currency (through its dictionary form); cached formatters are not shared.
    LGRCurrency(const LGRCurrency& other);
    LGRCurrency& operator=(const LGRCurrency& other) = delete;
    virtual ~LGRCurrency();

    static std::shared_ptr<LGRCurrency> initWithCurrency(const LGRCurrency& other);
    std::shared_ptr<LGRCurrency> copy() const;

    // The current row of a statement over "currencies" (columns 0 to 7 by position) in dictionary form; a NULL text
    // column (or a NULL rate) leaves its key out. None without a statement or when the row has fewer than 8 columns.
    static std::optional<QVariantMap> SQLite3ToCurrencyDictionary(sqlite3_stmt* stmt);
    static std::shared_ptr<LGRCurrency> currencyWithSQLite3(sqlite3_stmt* stmt);

    QVariantMap asDictionary() const;

    // Updates the row whose code equals this one's (ignoring the case of ASCII letters), else inserts one. Uses no
    // savepoint of its own: the document's list save wraps it. false after an error, which is added to the collector.
    bool writeToSQLite3(sqlite3* db) const;
    // Deletes the row whose code equals this one's (ignoring the case of ASCII letters).
    bool removeFromSQLite3(sqlite3* db) const;

    // amount × own rate ÷ the other's rate, rounded to cents. Rates are kept positive and finite by setRate; should
    // either rate still be unusable, the amount is answered unconverted (rounded) rather than a division by zero.
    double convertAmountToCurrency(double amount, const LGRCurrency& other) const;

    // The display formatters of amounts in this currency, made on first request and kept until the symbol, its position
    // or a separator changes: any amount; amounts of 0 or less only (the debit side); amounts of 0 or more only. Each
    // carries an editing formatter for the plain text shown while a field is typed into, and refuses every typed
    // character but digits, "-" and the decimal separator. Main thread only, like the fields they serve.
    std::shared_ptr<LGRAmountFormatter> formatter() const;
    std::shared_ptr<LGRAmountFormatter> negativeFormatter() const;
    std::shared_ptr<LGRAmountFormatter> positiveFormatter() const;

    // "¤ #,##0.00" or "#,##0.00 ¤" by the symbol's position.
    QString positiveFormatString() const;
    // "-¤ #,##0.00" or "-#,##0.00 ¤".
    QString negativeFormatString() const;
    // "$ 0.00" or "0.00 $" with the symbol and the decimal separator.
    QString zeroString() const;

    // -1 when this code sorts first, 1 when after, 0 when equal, by the system locale's standard comparison (numbers
    // inside the texts by value).
    int codeIsGreaterThan(const LGRCurrency& other) const;

    // U+200B: the grouping separator of a currency whose grouping would clash with its decimal separator.
    static const QString& reservedThousandsSeparator();
    // A decimal separator equal to the reserved one becomes "."; then a thousands separator equal to the decimal
    // separator becomes the reserved one.
    void ensureSeparatorsAreUnique();

    // A rate is a worth: positive and finite.
    static bool isUsableRate(double rate);

    const QString& code() const { return m_code; }
    void setCode(const QString& code);
    const QString& description() const { return m_description; }
    void setDescription(const QString& description);
    const QString& symbol() const { return m_symbol; }
    void setSymbol(const QString& symbol);
    bool symbolPrecedesAmounts() const { return m_symbolPrecedesAmounts; }
    void setSymbolPrecedesAmounts(bool precedes);
    const QString& thousandsSeparator() const { return m_thousandsSeparator; }
    void setThousandsSeparator(const QString& separator);
    const QString& decimalSeparator() const { return m_decimalSeparator; }
    void setDecimalSeparator(const QString& separator);
    double rate() const { return m_rate; }
    // Refuses (answers false and keeps the rate it had) a rate of 0 or less, NaN or an infinity.
    bool setRate(double rate);
    int32_t lastUpdate() const { return m_lastUpdate; }
    void setLastUpdate(int32_t lastUpdate) { m_lastUpdate = lastUpdate; }

protected:
    // Drops the cached formatters, so the next request builds them from the current symbol and separators.
    void dropFormatters();

private:
    void setValuesFromDictionary(const QVariantMap& dictionary);
    std::shared_ptr<LGRAmountFormatter> makeFormatter(
        std::optional<double> minimum, std::optional<double> maximum) const;

    QString m_code;
    QString m_description;
    QString m_symbol;
    bool m_symbolPrecedesAmounts = true;
    QString m_thousandsSeparator;
    QString m_decimalSeparator;
    double m_rate = 1.0;
    int32_t m_lastUpdate = 0;
    mutable std::shared_ptr<LGRAmountFormatter> m_formatter;
    mutable std::shared_ptr<LGRAmountFormatter> m_negativeFormatter;
    mutable std::shared_ptr<LGRAmountFormatter> m_positiveFormatter;
};
