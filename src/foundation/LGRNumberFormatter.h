#pragma once

#include "foundation/QKArithmeticStringEvaluator.h"
#include "foundation/QKCharacterSet.h"

#include <QLocale>
#include <QString>
#include <QVariant>
#include <optional>

// The number formatter of amount, rate and number fields. It renders numbers by a format pattern and the locale's
// (or its own) symbols, and reads what the user typed leniently: grouping separators, spaces and currency symbols are
// ignored, arithmetic after a leading "=" is evaluated, and a text it cannot read gives its default value.
//
// Patterns are written as "prefix #,##0.00 suffix": "0" a required digit, "#" an optional one, "," where the grouping
// separator goes (its distance from the decimal point sets the group size), "." the decimal point; in the prefix and
// suffix "¤" stands for the currency symbol, "¤¤" for the currency code, "-" for the minus sign, and text in single
// quotes for itself. The "," and "." of a pattern are only positions: the separators shown are the formatter's.
//
// Rendered numbers go to the user; numbers that leave the program are never written through a formatter.
class LGRNumberFormatter {
public:
    enum NumberStyle { NoStyle = 0, DecimalStyle = 1, CurrencyStyle = 2 };
    enum RoundingMode {
        RoundCeiling = 0,
        RoundFloor = 1,
        RoundDown = 2, // toward zero
        RoundUp = 3, // away from zero
        RoundHalfEven = 4,
        RoundHalfDown = 5,
        RoundHalfUp = 6, // half away from zero
    };

    LGRNumberFormatter();
    virtual ~LGRNumberFormatter();
    LGRNumberFormatter(const LGRNumberFormatter&) = default;
    LGRNumberFormatter& operator=(const LGRNumberFormatter&) = default;

    // The set of every character that is not a decimal digit, shared by the process.
    static const QKCharacterSet& nonDecimalDigitCharacterSet();

    // Set-up, as the platform's number formatters have it. The locale gives every symbol not set explicitly; the
    // style gives the pattern when none was set.
    void setLocale(const QLocale& locale) { m_locale = locale; }
    QLocale locale() const { return m_locale; }
    void setNumberStyle(NumberStyle style) { m_numberStyle = style; }
    NumberStyle numberStyle() const { return m_numberStyle; }

    void setPositiveFormat(const QString& pattern);
    QString positiveFormat() const;
    void setNegativeFormat(const QString& pattern);
    QString negativeFormat() const;
    // "positive;zero;negative" or "positive;negative" or "positive"; a zero part without digit places is shown as
    // it stands.
    void setFormat(const QString& format);
    QString format() const;
    // Off: a pattern's "," and "." mean "," and "." unless separators are set explicitly; on: the locale's.
    void setLocalizesFormat(bool localizes) { m_localizesFormat = localizes; }
    bool localizesFormat() const { return m_localizesFormat; }

    void setZeroSymbol(const QString& symbol) { m_zeroSymbol = symbol; } // a null text: none
    QString zeroSymbol() const { return m_zeroSymbol; }
    void setMinimum(std::optional<double> minimum) { m_minimum = minimum; }
    std::optional<double> minimum() const { return m_minimum; }
    void setMaximum(std::optional<double> maximum) { m_maximum = maximum; }
    std::optional<double> maximum() const { return m_maximum; }

    void setDecimalSeparator(const QString& separator) { m_decimalSeparator = separator; }
    QString decimalSeparator() const;
    void setGroupingSeparator(const QString& separator) { m_groupingSeparator = separator; }
    QString groupingSeparator() const;
    void setThousandSeparator(const QString& separator) { setGroupingSeparator(separator); }
    void setUsesGroupingSeparator(bool uses) { m_usesGroupingSeparator = uses; }
    bool usesGroupingSeparator() const;
    void setCurrencySymbol(const QString& symbol) { m_currencySymbol = symbol; }
    QString currencySymbol() const;
    void setCurrencyCode(const QString& code) { m_currencyCode = code; }
    QString currencyCode() const;
    void setCurrencyDecimalSeparator(const QString& separator) { m_currencyDecimalSeparator = separator; }
    QString currencyDecimalSeparator() const;
    void setCurrencyGroupingSeparator(const QString& separator) { m_currencyGroupingSeparator = separator; }
    QString currencyGroupingSeparator() const;
    void setMinusSign(const QString& sign) { m_minusSign = sign; }
    QString minusSign() const;
    void setRoundingMode(RoundingMode mode) { m_roundingMode = mode; }
    RoundingMode roundingMode() const { return m_roundingMode; }
    void setMinimumFractionDigits(int digits) { m_minimumFractionDigits = digits; }
    int minimumFractionDigits() const;
    void setMaximumFractionDigits(int digits) { m_maximumFractionDigits = digits; }
    int maximumFractionDigits() const;

    // The platform formatter's own rendering and reading. Reading accepts the pattern's prefix and suffix (or a
    // plain minus sign), grouping separators and the decimal separator, and nothing else; a value outside the minimum
    // and maximum, or too large for a double, reads as nothing.
    QString stringFromNumber(double number) const;
    std::optional<double> numberFromString(const QString& text) const;
    // The marks a calculation typed where this formatter reads amounts writes its numbers with: the decimal mark
    // and the grouping mark (with the sizes of its groups) numberFromString reads.
    QKArithmeticStringEvaluator::NumberMarks calculationMarks() const;

    // Reads a typed text into a number (a double in `object`); see the definition for the rules. Answers whether the
    // text was accepted; `errorDescription` (when given) is cleared.
    virtual bool getObjectValueForStringErrorDescription(
        QVariant* object, const QString& string, QString* errorDescription);
    // A number exactly 0 (also -0) gives the zero symbol when one is set; any other number its rendering; anything
    // that is no number a null text.
    virtual QString stringForObjectValue(const QVariant& object) const;
    // A text given as the object is first read into a number; then stringForObjectValue.
    virtual QString editingStringForObjectValue(const QVariant& object);

    // The value given for text that cannot be read; the minimum (possibly none) when none was ever set. Setting an
    // invalid value keeps the stored one.
    void setDefaultObjectValue(const QVariant& value);
    QVariant defaultObjectValue() const;

    // The locale's currency pattern ("¤#,##0.00", "#,##0.00 ¤"), with as many decimals as the locale shows: the
    // region's own data, the same the C library's locales hold, where it has one.
    static QString currencyPatternForLocale(const QLocale& locale);

protected:
    // Reads a currency-style text that has had its grouping separators and spaces removed.
    double currencyValueFromCleanedString(const QString& cleaned) const;

private:
    struct Pattern;
    Pattern pattern(bool negative) const;
    QString expandAffix(const QString& affix) const;
    QString renderWithPattern(double magnitude, const Pattern& pattern, bool negative) const;
    QString effectiveDecimalSeparator() const;
    QString effectiveGroupingSeparator() const;
    QString evaluatedText(const QString& text) const;

    QLocale m_locale;
    NumberStyle m_numberStyle = NoStyle;
    QString m_positiveFormat; // null: from the style
    QString m_negativeFormat; // null: the positive one with a minus sign
    QString m_zeroFormat; // the middle part of a three-part format
    bool m_localizesFormat = true;
    QString m_zeroSymbol;
    std::optional<double> m_minimum;
    std::optional<double> m_maximum;
    QString m_decimalSeparator;
    QString m_groupingSeparator;
    std::optional<bool> m_usesGroupingSeparator;
    QString m_currencySymbol;
    QString m_currencyCode;
    QString m_currencyDecimalSeparator;
    QString m_currencyGroupingSeparator;
    QString m_minusSign;
    RoundingMode m_roundingMode = RoundHalfEven;
    int m_minimumFractionDigits = -1; // -1: from the pattern
    int m_maximumFractionDigits = -1;
    QVariant m_defaultObjectValue;
};
