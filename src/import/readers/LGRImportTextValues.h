#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <array>
#include <cstdint>
#include <memory>
#include <utility>

// Dates and amounts written as text in the national forms of bank files: «12/31'99», «31.12.1999», eight digits run
// together, «Jan 5, 2020», «(1.234,56)». The QIF and delimited-text readers each own one.
//
// A date format code names a field order (the code modulo 10) and a pattern with a two-digit (0 to 5) or four-digit
// (10 to 15) year; codes 6 to 9 are not valid. Two-digit years pivot at 50: below 50 lie in 2000 to 2049.
class LGRImportTextValues {
public:
    LGRImportTextValues();

    // A valid code sets the field order and pattern; any other value leaves the previous code in force.
    void setDateFormat(int32_t code);
    // The current pattern ("M/d/yy" for code 0).
    QString dateFormat() const { return m_dateFormatString; }
    // The current field order, 0 to 5.
    int32_t dateFormatOrder() const { return m_dateFormat; }
    // The current code (0 to 5 with a two-digit year, 10 to 15 with a four-digit one).
    int32_t dateFormatCode() const;
    // The person chose the code over another format that reads every date of the file as other days: read in its
    // order, the file is no longer said to read two ways. An invalid code forgets the choice.
    void settleDateFormat(int32_t code);
    // The field order of the region's short dates (0 month, day, year; 2 day, month, year; 5 year, month, day; ...),
    // and that of a date pattern ("dd.MM.yy" gives 2); 0 when the pattern names no day, month and year.
    static int32_t regionDateOrder();
    static int32_t orderOfPattern(const QString& pattern);
    // Every valid code, in the order the options windows offer them.
    static constexpr std::array<int32_t, 12> dateFormatCodes { 0, 1, 2, 3, 4, 5, 10, 11, 12, 13, 14, 15 };
    static bool isValidDateFormatCode(int32_t code);
    // The pattern of a valid code ("d/M/yyyy" for 12); empty for any other.
    static QString patternOfCode(int32_t code);

    // A null text leaves the separator as it was; an empty one is kept and then does nothing.
    void setDecimalSeparator(const QString& separator);
    void setThousandsSeparator(const QString& separator);
    QString decimalSeparator() const { return m_decimalSeparator; }
    QString thousandsSeparator() const { return m_thousandsSeparator; }

    // The date number (year × 10000 + month × 100 + day) of a date text, or 0 when it names no valid date. A text
    // that cannot be split into three numbers is unreadable and gives 0 too, never today: an invented date would
    // make a re-import of the same file miss its own entries.
    int32_t dateStringToDateNumber(const QString& text) const;
    // The three numbers of a date text as written, before the field order applies; empty when it has no three.
    QList<int64_t> dateStringComponents(const QString& text) const;

    // The amount text cleaned to digits, "." and "-" (see amountValue); a null text stays null. Here and in the
    // amount tests below, where the thousands separator is an apostrophe any apostrophe is it, as in the amount
    // fields: «1'250.00» typed with the keyboard's apostrophe where the region groups with «’» (U+2019).
    QString tweakAmountString(const QString& text) const;

    // Whether the text is written as an amount with the current separators (see isAmountWrittenWithSeparators): a
    // thousands separator that does not end a whole group makes it unreadable, so «12.5» read with "." grouping
    // thousands is not 125.
    bool isAmountText(const QString& text) const
    {
        return isAmountWrittenWithSeparators(text, m_decimalSeparator, m_thousandsSeparator);
    }
    // Cleaning keeps every digit of any text, so an account number or a date in an amount column would read as an
    // enormous or invented amount: a text is an amount only when, besides its digits, it holds nothing but the
    // separators, white space, signs, parentheses, currency signs and one currency at its start or end (a known ISO
    // code in capitals, or a sign such as «kr» or «US$»: any other letters, as in «INV-1», make it text), at most one
    // decimal mark, and no more digits than an amount keeps exactly (digits beyond the cent are rounded away, so they
    // do not count). A text with no letters and no digits (empty, "-") reads 0 as it always has.
    static bool isAmountTextWithSeparators(
        const QString& text, const QString& decimalSeparator, const QString& thousandsSeparator);
    static constexpr int maximumAmountDigits = 15;
    // Whether the text is an amount with these separators written as they are meant: besides being an amount text,
    // every thousands separator follows a digit, stands before the decimal mark and ends a whole group ("1,650.00",
    // "1,00,000"), so "-61.25" is not an amount with "." grouping thousands. Where the thousands separator is a space,
    // any white space between two digits is one ("1 650,00" however the space was typed).
    static bool isAmountWrittenWithSeparators(
        const QString& text, const QString& decimalSeparator, const QString& thousandsSeparator);
    // Separators that read every one of the amount texts as written, where the given ones do not: the given ones
    // when they do (or when no other pair does, or there are none), else "." and ",", or "," and ".".
    static std::pair<QString, QString> separatorsForAmounts(
        const QStringList& amounts, const QString& decimalSeparator, const QString& thousandsSeparator);

    // The leading number of a cleaned amount text: optional "-", digits, optional "." and digits. «1.2.3» reads 1.2,
    // «5-3» reads 5; a text that does not start with a number, or whose number is not finite, reads 0.
    static double amountValue(const QString& cleaned);

    // The last step of amount cleaning, shared with the OFX reader: keeps digits, "." and "-", and a "-" after a kept
    // "-" cancels both.
    static QString keepAmountCharacters(const QString& text);

    // The date number of a year, month and day, or 0 when they name no day (years 1 to 9999 only).
    static int32_t validDateNumber(int64_t year, int64_t month, int64_t day);

    // Reads the date text of an entry into its "date": a text that names no day is named in its "unreadableValues".
    // While a date check runs, the text is gathered for dateFormatDoubts. False for a blank text, which sets nothing.
    bool readDate(QVariantMap& entry, const QString& text) const;
    // From here to dateFormatDoubts, the dates read are gathered. `datesInAChosenColumn`: the person chose which of
    // the file's fields holds the dates (a delimited text's column), so a field of numbers may be the wrong one.
    // `orderDeclared`: the file itself says its dates are written in the chosen format's order, so the way they
    // are punctuated casts no doubt on it.
    void startDateCheck(bool datesInAChosenColumn = false, bool orderDeclared = false);
    // Sentences saying how the chosen date format misfits the dates read since startDateCheck; the check ends.
    QStringList dateFormatDoubts();
    // The same, put into a reader's result under "dateFormatDoubts", with the code of the format that reads every
    // date where the chosen one reads some as no day under "dateFormatReadingEveryDate", or, where two formats read
    // every date as different days, both under "dateFormatsReadingEveryDate" (see LGRImportKeys).
    void addDateFormatDoubts(QVariantMap& result);
    // Takes out of a result all that addDateFormatDoubts put in it.
    static void removeDateFormatDoubts(QVariantMap& result);

private:
    // The same, and the position of the first run that is a month's name (-1 when none is).
    QList<int64_t> dateStringComponents(const QString& text, int* monthNameAt) const;

    int32_t m_dateFormat = 0;
    QString m_dateFormatString;
    int32_t m_settledOrder = -1;
    QString m_decimalSeparator = QStringLiteral(".");
    QString m_thousandsSeparator = QStringLiteral(",");
    // Shared, so a reader stays copyable; only one parse of one reader gathers into it.
    std::shared_ptr<class LGRDateFormatCheck> m_dateCheck;
};

// The dates of one reading of a file, gathered to say before its entries are shown that the chosen date format does
// not fit them: a date that names no day in it but does in another format, dates written with full stops (the way
// dates are written day first) read month first, or values that are no dates at all but numbers (a column of amounts
// chosen as the dates).
class LGRDateFormatCheck {
public:
    // `regionOrder`: the field order the region writes its dates in, offered first where two read every date.
    // `settled`: the person chose the chosen format over another that reads every date as other days.
    LGRDateFormatCheck(QString pattern, int32_t order, bool datesInAChosenColumn, bool orderDeclared = false,
        int32_t regionOrder = 0, bool settled = false)
        : m_pattern(std::move(pattern))
        , m_order(order)
        , m_datesInAChosenColumn(datesInAChosenColumn)
        , m_orderDeclared(orderDeclared)
        , m_regionOrder(regionOrder)
        , m_settled(settled)
    {
    }
    void add(const QString& text, int32_t dateNumber);
    QStringList doubts() const;

    // The date formats to offer for the dates gathered.
    struct Fit {
        // One code: some dates name no day in the chosen format, and this one reads every date (the likeliest of
        // those that read them alike). Two: two formats read every date, as different days for some, so the person
        // must say which is meant: the region's order first. The chosen format is one of the two where it reads
        // every date itself and the format with its day and month swapped does too. None: nothing to offer.
        QList<int32_t> codes;
        QString example; // with two codes: the first date text they read as different days
    };
    Fit fit() const;

private:
    // The pattern of another format that reads the text, the likeliest first; empty when none does.
    QString patternReading(const QString& text) const;
    // The codes of the other formats in the order they are likeliest for the text, the year written as it writes it.
    QList<int32_t> otherCodes(const QString& text) const;
    // The date number of every text read in the code; empty when one of them names no day in it.
    static QList<int32_t> readingsOf(int32_t code, const QStringList& texts);
    // The first of the texts two readings of them read as different days; empty when they agree on every one.
    static QString firstDifference(const QList<int32_t>& a, const QList<int32_t>& b, const QStringList& texts);

    QString m_pattern;
    int32_t m_order;
    bool m_datesInAChosenColumn;
    bool m_orderDeclared;
    int32_t m_regionOrder;
    bool m_settled;
    qsizetype m_noDay = 0;
    int m_tried = 0;
    QString m_misfit; // the first date that names no day but does in another format, and that format
    QString m_misfitPattern;
    qsizetype m_dotted = 0;
    QString m_firstDotted;
    qsizetype m_dated = 0;
    QString m_firstNumber; // the first value that names no day and is a plain number
    QStringList m_texts; // every date text, tried in other formats
    QList<int32_t> m_dates; // the date number of each in the chosen format
    static bool isPlainNumber(const QString& text);
};
