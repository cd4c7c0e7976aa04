// Printing to a PDF file as a person does on a machine without a printer: the register through File ▸ Print, its
// panel and the print dialog; a summary through Summary ▸ Print Summary and the print dialog. The figures the PDFs
// show (read back with pdftotext) are the stored amounts and their sums, and the names are found as typed.

#include "journeys/JourneySteps.h"

#include "preferences/LGRPreferences.h"

#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace journey;

namespace {

// An amount as the printed pages show it ("$ 1,234.56", "-$ 45.50") read as a number.
const QString amountPattern = QStringLiteral(R"((-?)\$\s?([0-9][0-9,]*\.[0-9]{2}))");

double amountOf(const QRegularExpressionMatch& match, int first)
{
    const double value = QString(match.captured(first + 1)).remove(QLatin1Char(',')).toDouble();
    return match.captured(first).isEmpty() ? value : -value;
}

// Every amount a text shows, in the order shown.
QList<double> figures(const QString& text)
{
    const QRegularExpression amount(amountPattern);
    QList<double> found;
    for (auto it = amount.globalMatch(text); it.hasNext();)
        found << amountOf(it.next(), 1);
    return found;
}

// The amount printed right after a label that starts a line or follows a footer's "• " ("Total:", "Food:"); the
// label is a pattern ("Balance as of .*:"). NaN when no such label is printed with an amount.
double figureAfter(const QString& text, const QString& label)
{
    const QRegularExpression labelled(QStringLiteral(R"((?:^[ \t]*|• )(?:)") + label + QStringLiteral(R"()[ \t]*)")
            + amountPattern,
        QRegularExpression::MultilineOption);
    const QRegularExpressionMatch match = labelled.match(text);
    return match.hasMatch() ? amountOf(match, 1) : std::numeric_limits<double>::quiet_NaN();
}

} // namespace

TEST(PrintJourney, RegisterAndSummaryPrintedToPdfShowTheStoredSums)
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "pdftotext (poppler-utils, installed by scripts/install-deps) is not on PATH: the printed PDFs "
                        "cannot be read back";
    Journey j;
    const QString registerPdf = j.documents() + QStringLiteral("/register.pdf");
    const QString summaryPdf = j.documents() + QStringLiteral("/summary.pdf");

    j.session([&] {
        makeDocument(j, "Books", "Checking", "500.00");
        enterEntry(j, "New Deposit...", { { "Amount:", "1234.56" }, { "From:", "Employer" }, { "Category:", "Wages" } });
        enterEntry(j, "New Debit...", { { "Amount:", "45.50" }, { "To:", "Grocer" }, { "Category:", "Food" } });
        enterEntry(
            j, "New Debit...", { { "Amount:", "19.99" }, { "To:", "Oakfield coffee" }, { "Category:", "Food" } });
        enterEntry(j, "New Debit...", { { "Amount:", "300.00" }, { "To:", "Landlord" }, { "Category:", "Rent" } });

        j.menu({ "File", "Print..." });
        j.waitForWindow("Orientation:");
        // Return in the font size box takes the size typed; the panel stays until Print is pressed.
        j.click("Fixed font size:");
        j.press(Qt::Key_Tab);
        j.press(Qt::Key_A, Qt::ControlModifier);
        j.type("12");
        j.press(Qt::Key_Return);
        EXPECT_TRUE(j.showsText("Orientation:")) << j.visibleTexts().join(" | ").toStdString();
        EXPECT_FALSE(j.showsText("Output file:"));
        EXPECT_EQ(j.focusedText(), "12");
        j.click("Fit to page width");
        j.button("Print...");
        printToFile(j, registerPdf);
        // The print kept the options it printed with, the size among them.
        EXPECT_EQ(j.gui([] { return LGRPreferences::sharedPreferences()->entryPrintFontSize(); }), 12);

        j.click("Summary");
        j.click("Category Subtotals, This Year");
        j.menu({ "Summary", "Print Summary..." });
        printToFile(j, summaryPdf);
    });

    const Database db = j.db();
    const double starting = db.value("SELECT startingBalance FROM accounts").toDouble();
    const QVariantList amounts = db.column("SELECT amount FROM entries ORDER BY date, number");
    ASSERT_EQ(amounts.size(), 4);
    double sum = 0;
    for (const QVariant& amount : amounts)
        sum += amount.toDouble();
    const double stored = db.value("SELECT balance FROM accounts").toDouble();
    EXPECT_NEAR(stored, starting + sum, 0.001);

    // The register: one row per entry, in the order entered, and its footer's total and balance.
    ASSERT_TRUE(QFileInfo::exists(registerPdf)) << "the register was not printed to " << registerPdf.toStdString();
    const QString registerText = pdfText(registerPdf);
    SCOPED_TRACE("the register's PDF reads:\n" + registerText.toStdString());
    const QList<double> registerFigures = figures(registerText);
    double balance = starting;
    for (qsizetype row = 0; row < amounts.size(); ++row) {
        balance += amounts[row].toDouble();
        // Each row shows its amount and the balance after it.
        const qsizetype at = 2 * row;
        ASSERT_LT(at + 1, registerFigures.size());
        EXPECT_NEAR(registerFigures[at], amounts[row].toDouble(), 0.001) << "row " << row;
        EXPECT_NEAR(registerFigures[at + 1], balance, 0.001) << "row " << row;
    }
    // Its text is the letters typed, as a reader searches it: no glyph stands for two letters ("fi", "ff").
    EXPECT_TRUE(registerText.contains("Oakfield coffee"));
    for (const QChar ligature : { QChar(0xFB00), QChar(0xFB01), QChar(0xFB02), QChar(0xFB03), QChar(0xFB04) })
        EXPECT_FALSE(registerText.contains(ligature))
            << "ligature U+" << QString::number(ligature.unicode(), 16).toStdString();
    EXPECT_NEAR(figureAfter(registerText, "Total:"), sum, 0.001);
    EXPECT_NEAR(figureAfter(registerText, "Balance:"), stored, 0.001);

    // The summary: each category's subtotal, the debits, the deposits, the total and the balance.
    ASSERT_TRUE(QFileInfo::exists(summaryPdf)) << "the summary was not printed to " << summaryPdf.toStdString();
    const QString summaryText = pdfText(summaryPdf);
    SCOPED_TRACE("the summary's PDF reads:\n" + summaryText.toStdString());
    const QList<QVariantList> categories = db.query("SELECT categories.name, SUM(entries.amount) FROM entries "
                                                    "JOIN categories ON categories.creator = entries.categoryCreator "
                                                    "AND categories.number = entries.categoryNumber GROUP BY 1");
    ASSERT_EQ(categories.size(), 3);
    for (const QVariantList& category : categories)
        EXPECT_NEAR(figureAfter(summaryText, QRegularExpression::escape(category[0].toString()) + ':'),
            category[1].toDouble(), 0.001)
            << category[0].toString().toStdString();
    EXPECT_NEAR(figureAfter(summaryText, "Debits Total:"),
        db.value("SELECT SUM(amount) FROM entries WHERE amount < 0").toDouble(), 0.001);
    EXPECT_NEAR(figureAfter(summaryText, "Deposits Total:"),
        db.value("SELECT SUM(amount) FROM entries WHERE amount > 0").toDouble(), 0.001);
    EXPECT_NEAR(figureAfter(summaryText, "Total:"), sum, 0.001);
    EXPECT_NEAR(figureAfter(summaryText, "Balance as of [^:]*:"), stored, 0.001);
}
