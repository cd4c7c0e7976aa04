/*
 * Pins down the behaviour of a currency record: defaults, separators, rates, conversion, ordering,
 * storage in SQLite and the formatters it hands out. The storage tests use a fixture that gives
 * each test its own database file; they write through the record's own methods and read back
 * either through load(), which builds records, or through codes(), which shows the raw text
 * column. The error list and the clock are shared by the whole program, so the fixture clears the
 * list before and after a test, and the clock is pinned only while one record is built. The
 * formatter tests use two small helpers, render and read, to go from number to text and back.
 */
#include "foundation/LGRAmountFormatter.h"
#include "foundation/LGRCurrency.h"
#include "foundation/LGREditingCurrency.h"
#include "foundation/QKErrorController.h"
#include "foundation/QKSQLite3.h"
#include "platform/LWClock.h"
#include "support/QtPrinters.h"

#include <QTemporaryDir>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace {

// Expected wherever a thousands separator would equal the decimal one. It has no width on screen,
// so a failing comparison can print two texts that look alike.
const QString ZeroWidthSpace = QString(QChar(0x200B));

// GoogleTest builds a new fixture object for each test, so no rows carry over from one test to the
// next.
class CurrencyStorageTest : public ::testing::Test {
protected:
    // A failed ASSERT here makes GoogleTest skip the test body but still run TearDown, which copes
    // with a db that is still null.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // SQLite takes file names as UTF-8. The bytes are kept in a member because reopen() needs
        // the same path again.
        path = (dir.path() + "/Accounts.db").toUtf8();
        open();
        // The column order matters, since load() selects * and hands the row over as it comes. The
        // last column, modifiedDate, has no counterpart in the record's dictionary form.
        ASSERT_EQ(exec("CREATE TABLE currencies (code text, description text, symbol text, symbolPrecedesAmounts "
                       "integer, thousandsSeparator text, decimalSeparator text, rate double, lastUpdate integer, "
                       "modifiedDate double)"),
            SQLITE_OK);
        // Tests count the errors they cause, so the list has to start out empty.
        QKErrors::removeAllErrors();
    }
    // Runs before the members are destroyed, so the connection is closed by the time QTemporaryDir
    // deletes the directory with the file in it. sqlite3_close accepts a null handle.
    void TearDown() override
    {
        sqlite3_close(db);
        QKErrors::removeAllErrors();
    }
    // Returns void because the ASSERT macros leave the function with a plain return.
    void open()
    {
        ASSERT_EQ(
            sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr), SQLITE_OK);
    }
    // Drops the connection and opens a new one on the same file, so what is read afterwards has to
    // come from the file and not from the old connection.
    void reopen()
    {
        sqlite3_close(db);
        db = nullptr;
        open();
    }
    // Runs one or several statements separated by semicolons and answers SQLite's result code. The
    // message text is not collected.
    int exec(const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }

    // What the document's loader does: every row of "SELECT * FROM currencies".
    QList<std::shared_ptr<LGRCurrency>> load()
    {
        QList<std::shared_ptr<LGRCurrency>> currencies;
        // The rows come in the order they were inserted, which lets the tests address them as
        // loaded[0] and loaded[1].
        QKStatement select(db, "SELECT * FROM currencies ORDER BY rowid");
        // A row that yields no currency is skipped, so the list can be shorter than the table.
        // Tests therefore check its size before they index it.
        while (select.step() == SQLITE_ROW)
            if (auto currency = LGRCurrency::currencyWithSQLite3(select))
                currencies.append(currency);
        return currencies;
    }
    // Reads the stored text without building records, so the exact spelling (such as "eur" against
    // "EUR") and the number of rows can be checked on their own.
    QStringList codes()
    {
        QStringList result;
        QKStatement select(db, "SELECT code FROM currencies ORDER BY rowid");
        while (select.step() == SQLITE_ROW)
            result.append(select.columnText(0));
        return result;
    }

    // Removes the directory and the database in it when the fixture object is destroyed.
    QTemporaryDir dir;
    QByteArray path;
    // Owned by the fixture: open() sets it, reopen() and TearDown() close it.
    sqlite3* db = nullptr;
};

} // namespace

TEST(Currency, NewRecordAndSettersThatStoreEmptyTextForNone)
{
    // A new record takes its lastUpdate from the clock, as year * 10000 + month * 100 + day: 2024,
    // 2 and 29 give 20240229. The clock is released right after the constructor so that later
    // tests do not inherit the pinned day.
    LWClock::setFixedNow(QDateTime(QDate(2024, 2, 29), QTime(12, 0)));
    LGRCurrency currency;
    LWClock::setFixedNow(std::nullopt);
    EXPECT_EQ(currency.code(), "OSD");
    EXPECT_EQ(currency.description(), "Orlix Software Dollar");
    EXPECT_EQ(currency.symbol(), "$");
    EXPECT_TRUE(currency.symbolPrecedesAmounts());
    EXPECT_EQ(currency.thousandsSeparator(), ",");
    EXPECT_EQ(currency.decimalSeparator(), ".");
    EXPECT_EQ(currency.rate(), 1.0);
    EXPECT_EQ(currency.lastUpdate(), 20240229);

    // A null QString also answers true to isEmpty, so only isNull shows that the setters turned
    // the null text into an empty one.
    currency.setCode(QString());
    currency.setDescription(QString());
    currency.setSymbol(QString());
    EXPECT_FALSE(currency.code().isNull());
    EXPECT_TRUE(currency.code().isEmpty());
    EXPECT_FALSE(currency.description().isNull());
    EXPECT_FALSE(currency.symbol().isNull());
}

// The rule has two steps. A decimal separator that is the reserved character becomes ".", then a
// thousands separator equal to the decimal one becomes the reserved character. So "," with ","
// ends as the reserved character with ",", while "," with the reserved character ends as "," with
// "." because nothing clashes after the first step.
TEST(Currency, SeparatorsAreMadeUniqueWhenACurrencyIsBuilt)
{
    struct Case {
        QString thousands, decimal, expectedThousands, expectedDecimal;
    };
    const Case cases[] = {
        { ",", ",", ZeroWidthSpace, "," },
        { ".", ".", ZeroWidthSpace, "." },
        { ",", ZeroWidthSpace, ",", "." },
        { ".", ZeroWidthSpace, ZeroWidthSpace, "." }, // the decimal becomes "." first, then the clash is resolved
        { " ", ",", " ", "," },
        { "'", ".", "'", "." },
    };
    for (const Case& c : cases) {
        const LGRCurrency made("EUR", "Euro", "€", false, c.thousands, c.decimal, 1.1, 20240101);
        EXPECT_EQ(made.thousandsSeparator(), c.expectedThousands)
            << c.thousands.toStdString() << c.decimal.toStdString();
        EXPECT_EQ(made.decimalSeparator(), c.expectedDecimal) << c.thousands.toStdString() << c.decimal.toStdString();

        // The dictionary constructor has to apply the same rule as the one with separate
        // arguments. The other keys are left out and do not matter here.
        const LGRCurrency fromDictionary(
            QVariantMap { { "thousandsSeparator", c.thousands }, { "decimalSeparator", c.decimal } });
        EXPECT_EQ(fromDictionary.thousandsSeparator(), c.expectedThousands);
        EXPECT_EQ(fromDictionary.decimalSeparator(), c.expectedDecimal);
    }
    EXPECT_EQ(LGRCurrency::reservedThousandsSeparator(), ZeroWidthSpace);

    // Only building enforces the rule; a setter stores what it is given.
    LGRCurrency currency;
    // The default decimal separator is ".", so this sets up a clash, and it lasts until
    // ensureSeparatorsAreUnique is called.
    currency.setThousandsSeparator(".");
    EXPECT_EQ(currency.thousandsSeparator(), ".");
    currency.ensureSeparatorsAreUnique();
    EXPECT_EQ(currency.thousandsSeparator(), ZeroWidthSpace);
}

TEST(Currency, DictionaryFormAndCopiesKeepEveryValue)
{
    // Each value differs from the default of a new record, so a field lost on the way would show
    // up as its default and not pass by chance.
    const LGRCurrency original("CHF", "Swiss Franc", "Fr.", false, "'", ",", 1.0725, 20231115);
    const QVariantMap dictionary = original.asDictionary();
    EXPECT_EQ(dictionary,
        (QVariantMap { { "code", "CHF" }, { "description", "Swiss Franc" }, { "symbol", "Fr." },
            { "symbolPrecedesAmounts", false }, { "thousandsSeparator", "'" }, { "decimalSeparator", "," },
            { "rate", 1.0725 }, { "lastUpdate", 20231115 } }));

    const std::shared_ptr<LGRCurrency> copy = original.copy();
    EXPECT_EQ(copy->asDictionary(), dictionary);
    // Changing the copy must leave the original alone, which shows that the two share no state.
    copy->setSymbol("CHF");
    EXPECT_EQ(original.symbol(), "Fr.");

    // Keys that are absent keep the defaults.
    const LGRCurrency partial(QVariantMap { { "code", "JPY" }, { "symbolPrecedesAmounts", 0 } });
    EXPECT_EQ(partial.code(), "JPY");
    EXPECT_EQ(partial.symbol(), "$");
    EXPECT_FALSE(partial.symbolPrecedesAmounts());
    EXPECT_EQ(partial.rate(), 1.0);

    // The editing form adds an in-use flag and a link to the document's currency. Neither belongs
    // to its dictionary, which stays equal to the one it was built from.
    LGREditingCurrency editing(dictionary);
    EXPECT_EQ(editing.asDictionary(), dictionary);
    EXPECT_FALSE(editing.inUse());
    EXPECT_EQ(editing.original(), nullptr);
    {
        // This is the only owner, so the currency is destroyed at the end of the block. original()
        // must then answer null and not a dangling pointer.
        auto documentCurrency = std::make_shared<LGRCurrency>(dictionary);
        editing.setInUse(true);
        editing.setOriginal(documentCurrency);
        EXPECT_EQ(editing.original(), documentCurrency);
    }
    // The link does not keep the document's currency alive.
    EXPECT_EQ(editing.original(), nullptr);
    EXPECT_TRUE(editing.inUse());
}

// The result is amount * fromRate / toRate, rounded to two decimals: 100 * 1.25 / 1.0 = 125, and
// 20 * 1.0 / 3.0 = 6.666... becomes 6.67. Negative amounts round to the same digits as positive
// ones, so -10 gives -3.33.
TEST(Currency, ConversionGoesThroughBothRatesAndCents)
{
    struct Case {
        double amount, fromRate, toRate, expected;
    };
    const Case cases[] = {
        { 100.0, 1.0, 0.8, 125.0 },
        { 100.0, 1.25, 1.0, 125.0 },
        { 10.0, 1.0, 3.0, 3.33 },
        { -10.0, 1.0, 3.0, -3.33 },
        { 20.0, 1.0, 3.0, 6.67 },
        { 0.0, 0.5, 2.0, 0.0 },
    };
    for (const Case& c : cases) {
        LGRCurrency from;
        LGRCurrency to;
        // A refused rate would leave the default 1.0 in place and make the conversion below
        // meaningless, hence ASSERT.
        ASSERT_TRUE(from.setRate(c.fromRate));
        ASSERT_TRUE(to.setRate(c.toRate));
        // EXPECT_EQ compares doubles exactly, so the rounded result must be the very double that
        // the literal 3.33 stands for.
        EXPECT_EQ(from.convertAmountToCurrency(c.amount, to), c.expected) << c.amount << " " << c.toRate;
    }
}

TEST(Currency, RatesOfZeroOrNotFiniteAreRefusedSoConversionNeverDividesByZero)
{
    LGRCurrency dollar;
    LGRCurrency euro;
    ASSERT_TRUE(euro.setRate(1.1));
    // NaN is false in every ordered comparison, so a check written as "rate <= 0" would let it
    // through; it needs a case of its own. The same goes for infinity, which is greater than zero.
    for (const double bad : { 0.0, -0.0, -2.0, std::numeric_limits<double>::quiet_NaN(),
             std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity() }) {
        EXPECT_FALSE(euro.setRate(bad)) << bad;
        // A refusal leaves the last good rate in place and does not reset it to 1.0.
        EXPECT_EQ(euro.rate(), 1.1);
    }
    // 110 * 1.0 / 1.1 = 100 shows that conversion still uses the rate from before the refused
    // calls.
    EXPECT_EQ(dollar.convertAmountToCurrency(110.0, euro), 100.0);

    // A rate of 0 from a stored row or a dictionary is refused the same way: the currency keeps 1.0 and converts 1:1.
    const LGRCurrency fromDictionary(QVariantMap { { "code", "XXX" }, { "rate", 0.0 } });
    EXPECT_EQ(fromDictionary.rate(), 1.0);
    const LGRCurrency made("XXX", "None", "¤", true, ",", ".", 0.0, 20240101);
    EXPECT_EQ(made.rate(), 1.0);
    const double converted = dollar.convertAmountToCurrency(12.34, made);
    EXPECT_TRUE(std::isfinite(converted));
    EXPECT_EQ(converted, 12.34);
}

// In the format texts "¤", "," and "." are placeholders of the number pattern, not the currency's
// own characters: the euro below groups with "." and still has "#,##0.00". The zero text is
// finished output, so it carries the real symbol and separator, as in "0,00 €".
TEST(Currency, FormatTextsFollowTheSymbolPosition)
{
    LGRCurrency dollar;
    EXPECT_EQ(dollar.positiveFormatString(), "¤ #,##0.00");
    EXPECT_EQ(dollar.negativeFormatString(), "-¤ #,##0.00");
    EXPECT_EQ(dollar.zeroString(), "$ 0.00");

    const LGRCurrency euro("EUR", "Euro", "€", false, ".", ",", 1.1, 20240101);
    EXPECT_EQ(euro.positiveFormatString(), "#,##0.00 ¤");
    EXPECT_EQ(euro.negativeFormatString(), "-#,##0.00 ¤");
    EXPECT_EQ(euro.zeroString(), "0,00 €");
}

// The answer is -1, 0 or 1, not a truth value, so "not greater" cannot be tested with a plain
// negation: -1 counts as true. Digits compare as numbers, which puts X10 after X9; comparing
// character by character would put it before, as "1" sorts below "9".
TEST(Currency, CodesSortByTheLocalesStandardComparison)
{
    const auto currencyWithCode = [](const char* code) { return LGRCurrency(QVariantMap { { "code", code } }); };
    EXPECT_EQ(currencyWithCode("EUR").codeIsGreaterThan(currencyWithCode("USD")), -1);
    EXPECT_EQ(currencyWithCode("USD").codeIsGreaterThan(currencyWithCode("EUR")), 1);
    EXPECT_EQ(currencyWithCode("USD").codeIsGreaterThan(currencyWithCode("USD")), 0);
    EXPECT_EQ(currencyWithCode("X10").codeIsGreaterThan(currencyWithCode("X9")), 1);
}

TEST_F(CurrencyStorageTest, RowsRoundTripThroughARealFile)
{
    const LGRCurrency dollar("USD", "US Dollar", "$", true, ",", ".", 1.0, 20240105);
    // Both separators are ",", so the record already holds the zero width space when it is
    // written. The round trip thus also covers a character outside ASCII in a text column.
    const LGRCurrency euro("EUR", "Euro", "€", false, ",", ",", 1.0857, 20240106);
    ASSERT_TRUE(dollar.writeToSQLite3(db));
    ASSERT_TRUE(euro.writeToSQLite3(db));
    // Without this the rows would be read through the connection that wrote them.
    reopen();

    auto loaded = load();
    ASSERT_EQ(loaded.size(), 2);
    EXPECT_EQ(loaded[0]->asDictionary(), dollar.asDictionary());
    EXPECT_EQ(loaded[1]->asDictionary(), euro.asDictionary());
    EXPECT_EQ(loaded[1]->thousandsSeparator(), ZeroWidthSpace);

    // A second write of the same code (in any case of its letters) updates its row.
    LGRCurrency changed(*loaded[1]);
    // The stored row says "EUR". The write has to find it regardless of case and also replace the
    // spelling, so the table still has two rows and the second now reads "eur".
    changed.setCode("eur");
    ASSERT_TRUE(changed.setRate(1.09));
    ASSERT_TRUE(changed.writeToSQLite3(db));
    EXPECT_EQ(codes(), (QStringList { "USD", "eur" }));
    loaded = load();
    EXPECT_EQ(loaded[1]->rate(), 1.09);

    ASSERT_TRUE(dollar.removeFromSQLite3(db));
    EXPECT_EQ(codes(), (QStringList { "eur" }));
    // The writes, the update and the removal must leave nothing in the error list when they
    // succeed.
    EXPECT_FALSE(QKErrors::hasActualErrors());
}

// In an SQL LIKE pattern "_" stands for any one character and "%" for any run of them. Codes are
// matched without regard to case, yet these two characters must count as themselves.
TEST_F(CurrencyStorageTest, WildcardCharactersInACodeMatchOnlyTheirOwnRow)
{
    // The order matters: USD is stored first, so if "U_D" were taken as a pattern its write would
    // update the USD row instead of adding one. The description repeats the code and so marks
    // which row is which.
    for (const char* code : { "USD", "U_D", "U%" }) {
        LGRCurrency currency(QVariantMap { { "code", code }, { "description", code } });
        ASSERT_TRUE(currency.writeToSQLite3(db)) << code;
    }
    EXPECT_EQ(codes(), (QStringList { "USD", "U_D", "U%" }));

    LGRCurrency underscore(QVariantMap { { "code", "U_D" }, { "description", "changed" } });
    ASSERT_TRUE(underscore.writeToSQLite3(db));
    const auto loaded = load();
    EXPECT_EQ(loaded[0]->description(), "USD");
    EXPECT_EQ(loaded[1]->description(), "changed");

    // Taken as a pattern, "U%" would remove all three rows.
    ASSERT_TRUE(LGRCurrency(QVariantMap { { "code", "U%" } }).removeFromSQLite3(db));
    EXPECT_EQ(codes(), (QStringList { "USD", "U_D" }));
    // Lower case still finds the U_D row, and USD, which the pattern would also match, has to
    // stay.
    ASSERT_TRUE(LGRCurrency(QVariantMap { { "code", "u_d" } }).removeFromSQLite3(db));
    EXPECT_EQ(codes(), (QStringList { "USD" }));
}

TEST_F(CurrencyStorageTest, RowsFromElsewhereLoadWithDefaultsForWhatIsMissing)
{
    // Written with plain SQL, so the rows can hold NULL and a rate of 0. A NULL column keeps the
    // default of a new record: "$" for the symbol, "," for the thousands separator, 1.0 for the
    // rate.
    ASSERT_EQ(exec("INSERT INTO currencies VALUES ('GBP', 'Pound', NULL, 1, NULL, '.', 0.0, 20240101, 0);"
                   "INSERT INTO currencies VALUES ('AUD', NULL, 'A$', 0, ' ', ',', NULL, 20240102, 0);"),
        SQLITE_OK);
    const auto loaded = load();
    ASSERT_EQ(loaded.size(), 2);
    EXPECT_EQ(loaded[0]->symbol(), "$");
    EXPECT_EQ(loaded[0]->thousandsSeparator(), ",");
    EXPECT_EQ(loaded[0]->rate(), 1.0); // a stored rate of 0 is refused
    EXPECT_EQ(loaded[1]->description(), "Orlix Software Dollar");
    EXPECT_EQ(loaded[1]->rate(), 1.0);
    EXPECT_FALSE(loaded[1]->symbolPrecedesAmounts());
    EXPECT_EQ(loaded[1]->lastUpdate(), 20240102);

    // A row with fewer columns than a currency has is no currency.
    QKStatement narrow(db, "SELECT code, description FROM currencies");
    // The statement has to stand on a row, otherwise a null result would say nothing about the
    // missing columns.
    ASSERT_EQ(narrow.step(), SQLITE_ROW);
    EXPECT_EQ(LGRCurrency::currencyWithSQLite3(narrow), nullptr);
    EXPECT_FALSE(LGRCurrency::SQLite3ToCurrencyDictionary(nullptr).has_value());
}

TEST_F(CurrencyStorageTest, FailedWritesReportTheStatementAndAnswerNo)
{
    // The trigger lets the statement be prepared and aborts it while it runs, so the failure shows
    // up at the step and not at the preparation.
    ASSERT_EQ(exec("CREATE TRIGGER refuse BEFORE INSERT ON currencies WHEN NEW.code = 'BAD' "
                   "BEGIN SELECT RAISE(ABORT, 'refused by trigger'); END"),
        SQLITE_OK);
    const LGRCurrency bad(QVariantMap { { "code", "BAD" } });
    EXPECT_FALSE(bad.writeToSQLite3(db));
    QKErrorItems errors = QKErrors::actualErrors();
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(errors[0]->name(), "unableToStepDatabaseStatement");
    // The details begin with the SQL text and end with SQLite's own message, here the text given
    // to RAISE.
    EXPECT_TRUE(errors[0]->details().startsWith("Statement:  INSERT into currencies"));
    EXPECT_TRUE(errors[0]->details().endsWith("Error:  refused by trigger"));
    EXPECT_TRUE(codes().isEmpty());

    // The counts below start again from zero.
    QKErrors::removeAllErrors();
    // Without the table the statements cannot even be prepared, which gives the other error name.
    // The write and the removal report one error each, hence two.
    ASSERT_EQ(exec("DROP TABLE currencies"), SQLITE_OK);
    EXPECT_FALSE(bad.writeToSQLite3(db));
    EXPECT_FALSE(bad.removeFromSQLite3(db));
    errors = QKErrors::actualErrors();
    ASSERT_EQ(errors.size(), 2);
    EXPECT_EQ(errors[0]->name(), "unableToPrepareDatabaseStatement");
    EXPECT_EQ(errors[1]->name(), "unableToPrepareDatabaseStatement");
    // A null database handle is answered with false and does not crash.
    EXPECT_FALSE(bad.writeToSQLite3(nullptr));
}

TEST_F(CurrencyStorageTest, AValueTheDatabaseCannotTakeFailsTheWriteInsteadOfStoringNull)
{
    const LGRCurrency first(QVariantMap { { "code", "ABC" }, { "description", "Short" } });
    // Stored before the limit is lowered, so there is an earlier value that a failed write could
    // damage.
    ASSERT_TRUE(first.writeToSQLite3(db));
    // A description longer than the database accepts cannot be bound; the row must keep what it had.
    sqlite3_limit(db, SQLITE_LIMIT_LENGTH, 40);
    const LGRCurrency changed(QVariantMap { { "code", "ABC" }, { "description", QString(100, QLatin1Char('x')) } });
    EXPECT_FALSE(changed.writeToSQLite3(db));
    const QKErrorItems errors = QKErrors::actualErrors();
    ASSERT_EQ(errors.size(), 1);
    // The failed bind is reported under the same name as a failed step; the details tell that the
    // UPDATE was the statement concerned.
    EXPECT_EQ(errors[0]->name(), "unableToStepDatabaseStatement");
    EXPECT_TRUE(errors[0]->details().startsWith("Statement:  UPDATE currencies")) << errors[0]->details().toStdString();
    const auto loaded = load();
    ASSERT_EQ(loaded.size(), 1);
    // Had NULL been stored, loading would give the default description here.
    EXPECT_EQ(loaded[0]->description(), "Short");
}

namespace {

QString render(const std::shared_ptr<LGRAmountFormatter>& formatter, double amount)
{
    return formatter->stringForObjectValue(QVariant(amount));
}

// A text that cannot be read fails the test but does not stop it, and the unset QVariant then
// converts to 0.0. Only the EXPECT_TRUE tells that apart from a text that was really read as zero.
double read(const std::shared_ptr<LGRAmountFormatter>& formatter, const QString& text)
{
    QVariant value;
    EXPECT_TRUE(formatter->getObjectValueForStringErrorDescription(&value, text, nullptr)) << text.toStdString();
    return value.toDouble();
}

} // namespace

TEST(CurrencyFormatters, ShowAmountsWithTheCurrencysOwnSymbolAndSeparators)
{
    const LGRCurrency dollar("USD", "US Dollar", "$", true, ",", ".", 1.0, 20240101);
    EXPECT_EQ(render(dollar.formatter(), 1234.5), "$ 1,234.50");
    EXPECT_EQ(render(dollar.formatter(), -1234.5), "-$ 1,234.50");
    EXPECT_EQ(render(dollar.formatter(), 0.0), "$ 0.00");
    // Negative zero must not bring the minus sign along.
    EXPECT_EQ(render(dollar.formatter(), -0.0), "$ 0.00");
    // Written amounts have a space after the symbol, but reading must do without it too.
    EXPECT_EQ(read(dollar.formatter(), "$1,234.56"), 1234.56);

    const LGRCurrency euro("EUR", "Euro", "€", false, ".", ",", 1.1, 20240101);
    // Amounts are shown with two decimals, so .891 is rounded to ,89, and the grouping repeats
    // every three digits.
    EXPECT_EQ(render(euro.formatter(), 1234567.891), "1.234.567,89 €");
    EXPECT_EQ(render(euro.formatter(), -2.5), "-2,50 €");
    EXPECT_EQ(read(euro.formatter(), "1.234,56 €"), 1234.56);

    // A currency whose grouping clashed with its decimal separator groups invisibly.
    const LGRCurrency clash("XCL", "Clash", "¤", true, ",", ",", 1.0, 20240101);
    EXPECT_EQ(render(clash.formatter(), 1234.5), QString("¤ 1") + ZeroWidthSpace + "234,50");

    // The formatters are the same objects until something they show changes.
    EXPECT_EQ(dollar.formatter(), dollar.formatter());
}

// A number on the wrong side of zero is not an error: reading succeeds and answers the nearest
// limit, so "5" read by the negative formatter gives 0.
TEST(CurrencyFormatters, SignedFormattersLimitWhatIsRead)
{
    const LGRCurrency dollar;
    EXPECT_EQ(read(dollar.negativeFormatter(), "5"), 0.0);
    EXPECT_EQ(read(dollar.negativeFormatter(), "-5"), -5.0);
    EXPECT_EQ(read(dollar.positiveFormatter(), "-5"), 0.0);
    EXPECT_EQ(read(dollar.positiveFormatter(), "5"), 5.0);
    EXPECT_EQ(read(dollar.formatter(), "-5"), -5.0);
    EXPECT_EQ(dollar.negativeFormatter()->maximum(), 0.0);
    // The limits are optional values; the negative formatter has an upper one only.
    EXPECT_FALSE(dollar.negativeFormatter()->minimum().has_value());
    EXPECT_EQ(dollar.positiveFormatter()->minimum(), 0.0);
    // The formatter used while typing has to carry the same limit as the one it belongs to.
    EXPECT_EQ(dollar.positiveFormatter()->editingFormatter()->minimum(), 0.0);
}

TEST(CurrencyFormatters, ChangingWhatTheyShowGivesNewFormatters)
{
    LGRCurrency currency;
    // Holding on to the old formatters also keeps their addresses occupied, so the comparisons
    // below cannot mistake a new object at a reused address for the old one.
    const auto before = currency.formatter();
    const auto negativeBefore = currency.negativeFormatter();
    EXPECT_EQ(render(before, 3.0), "$ 3.00");

    currency.setSymbol("£");
    EXPECT_NE(currency.formatter(), before);
    EXPECT_NE(currency.negativeFormatter(), negativeBefore);
    EXPECT_EQ(render(currency.formatter(), 3.0), "£ 3.00");
    // Zero is checked separately because the currency has a text of its own for it, which must
    // follow the new symbol as well.
    EXPECT_EQ(render(currency.formatter(), 0.0), "£ 0.00");

    currency.setSymbolPrecedesAmounts(false);
    EXPECT_EQ(render(currency.formatter(), 3.0), "3.00 £");
    // For a moment both separators are ",". The setters do not resolve a clash, so the order of
    // these two calls makes no difference to the result.
    currency.setDecimalSeparator(",");
    currency.setThousandsSeparator(" ");
    EXPECT_EQ(render(currency.formatter(), 1234.0), "1 234,00 £");

    // The rate and the date are not shown: the formatters stay.
    const auto kept = currency.formatter();
    ASSERT_TRUE(currency.setRate(2.0));
    currency.setLastUpdate(20240202);
    EXPECT_EQ(currency.formatter(), kept);
}

TEST(CurrencyFormatters, EditingTextIsPlainAndOnlyDigitsMinusAndTheDecimalSeparatorMayBeTyped)
{
    const LGRCurrency euro("EUR", "Euro", "€", false, ".", ",", 1.1, 20240101);
    const auto formatter = euro.formatter();
    const auto editing = formatter->editingFormatter();
    ASSERT_NE(editing, nullptr);
    // Text for editing has neither symbol nor grouping, only the currency's decimal separator and
    // two decimals.
    EXPECT_EQ(editing->stringForObjectValue(QVariant(1234.5)), "1234,50");
    EXPECT_EQ(editing->stringForObjectValue(QVariant(-1234.5)), "-1234,50");
    EXPECT_EQ(editing->stringForObjectValue(QVariant(0.0)), "0,00");

    // The set lists what may not be typed, so membership means refusal.
    const auto refused = formatter->disallowedCharacterSet();
    ASSERT_NE(refused, nullptr);
    for (const QChar allowed : QString("0123456789-,"))
        EXPECT_FALSE(refused->characterIsMember(allowed)) << int(allowed.unicode());
    // The "." is this currency's thousands separator. It is refused while typing, although the
    // full formatter reads it in "1.234,56 €".
    for (const QChar typed : QString(".a€ \t\n$"))
        EXPECT_TRUE(refused->characterIsMember(typed)) << int(typed.unicode());
}
