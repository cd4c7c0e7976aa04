// The preview run for real: files through the readers' options controllers and windows into the preview window,
// committed, imported again, cancelled, gone back from, and a commit refused midway.

#include "PreviewWindowTestSupport.h"

#include "foundation/QKStringEncodings.h"
#include "import/readers/LGROFXImport.h"
#include "import/previewwindows/LGRImportPreviewListView.h"
#include "import/readers/LGRTextImport.h"
#include "model/LGRImportEntry.h"
#include "support/ConnectionFaults.h"

#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QRegularExpression>

namespace previewwindowtest {
namespace {

using previewtest::importLine;
using previewtest::ofxStatement;

// Runs the import command on the fixture's document and account, with its windows object as the
// interface. Each test supplies a script that acts in the preview window, then checks the
// command's answer, the stored rows and the counters.
class PreviewWindowRunTest : public PreviewWindowTest {
protected:
    // Imports the file through its options window (answered OK) and the preview window, where the script runs once
    // the window is up; answers what the command answers.
    bool import(LGRImportCommands::Format format, const QString& path,
        const std::function<void(LGRImportPreviewWindow&)>& script)
    {
        // The hook is called before the window runs, so the script is put on a zero timer and
        // starts once the window's event loop turns. The hook stays installed after this method
        // returns, which is why it holds its own copy of the script. With the window as the
        // timer's context, the script is dropped if the window goes first.
        windows.windowWillRun = [script](LGRImportPreviewWindow& window) {
            QTimer::singleShot(0, &window, [&window, script] { script(window); });
        };
        LGRImportCommands::Request request;
        request.format = format;
        request.document = document.get();
        request.account = account.get();
        request.path = path;
        request.encoding = QKUTF8StringEncoding;
        request.interface = &windows;
        // Takes the place of showing the options window. Calling the window's own ok before
        // answering 1 lets it store what an accepted window stores; a bare 1 would skip that. The
        // run is counted before the answer is chosen, so a refused window counts as well.
        request.runOptionsWindow = [this](QWidget& options) {
            ++optionsRuns;
            if (optionsAnswer == 0)
                return 0;
            QMetaObject::invokeMethod(&options, "ok");
            return 1;
        };
        return LGRImportCommands::run(request);
    }

    // The script that commits what the preview marked, answering its question, and records the marks it saw.
    std::function<void(LGRImportPreviewWindow&)> commitMarked(QList<bool>* marks)
    {
        // The returned script keeps the pointer, so the list must live until the import is over.
        // Null means the caller does not care about the marks.
        return [this, marks](LGRImportPreviewWindow& window) {
            if (marks) {
                // Cleared first, so one list can serve two imports in a row and holds only the
                // later one's marks.
                marks->clear();
                LGRImportPreviewListModel* model = window.listModel();
                const int column = model->columnForIdentifier(QStringLiteral("import"));
                for (int row = 0; row < model->rowCount(); ++row)
                    *marks << (model->data(model->index(row, column), Qt::CheckStateRole).toInt() == Qt::Checked);
            }
            // Set up before the click, because the click does not return until the question it
            // raises has been answered.
            AlertAnswerer answer(QStringLiteral("OK"));
            window.okButton()->click();
        };
    }

    // Counts the options windows over all imports of one test, so a test with two imports compares
    // against the running sum.
    int optionsRuns = 0;
    int optionsAnswer = 1;
};

// Each format's file is imported twice. The first run marks and stores all three entries, and the
// second finds them already there and marks none.
TEST_F(PreviewWindowRunTest, AFileImportedAgainIsAllUnmarkedAndAddsNothing)
{
    struct Format {
        const char* name;
        LGRImportCommands::Format format;
        QByteArray bytes;
    };
    // Each file holds three entries. In the QIF the last one is split, -60.00 and -40.00 making up
    // its -100.00, and still counts as a single entry; the thousands comma in 1,500.00 has to be
    // read too.
    const Format formats[] = {
        { "QIF with CR LF", LGRImportCommands::QIF,
            "!Type:Bank\r\nD1/2'03\r\nPCity Water\r\nT-45.00\r\nLUtilities:Water\r\n^\r\n"
            "D1/15'03\r\nPEmployer Inc\r\nT1,500.00\r\n^\r\nD1/20'03\r\nPMarket\r\nT-100.00\r\nSFood\r\n$-60.00\r\n"
            "SGas\r\n$-40.00\r\n^\r\n" },
        { "OFX", LGRImportCommands::OFX,
            ofxStatement({ { "20230110", "-50.00", "F1", "Grocer" }, { "20230115", "1000.00", "F2", "Payroll" },
                { "20230120", "-3.50", "F3", "Coffee" } }) },
        { "text", LGRImportCommands::Text,
            "Date,Description,Debit,Credit\n2016-01-02,Rent,800.00,\n2016-01-03,Hardware,12.50,\n"
            "2016-01-04,Refund,,20.00\n" },
    };
    // Maps the file's columns in order: the Debit column gives negative amounts and the Credit
    // column positive ones, so the unsigned 800.00 counts as money spent.
    account->setTextImportDataLayout(QList<int32_t>
        { LGRTextImport::Date, LGRTextImport::Description, LGRTextImport::NegativeAmount, LGRTextImport::PositiveAmount });
    // The text file opens with a line of column titles, which would otherwise be read as an entry.
    account->setTextImportSkipFirstRows(1);
    account->setTextImportDateFormat(15);
    // Counted over all six runs and compared with zero after the loop.
    int alerts = 0;
    windows.alertWillRun = [&alerts](QKAlert&) { ++alerts; };
    for (const Format& format : formats) {
        SCOPED_TRACE(format.name);
        // The formats share one account and their entries add up, so each pass counts from where
        // it started.
        const qsizetype before = entryCount();
        // The format's number goes into the name, so each format gets a file of its own.
        const QString path = writeFile(QStringLiteral("file-%1").arg(format.format), format.bytes);
        QList<bool> marks;
        EXPECT_TRUE(import(format.format, path, commitMarked(&marks)));
        EXPECT_EQ(marks, (QList<bool> { true, true, true }));
        EXPECT_EQ(entryCount(), before + 3);

        // The command answers false here: OK is pressed with no row marked, so nothing is
        // imported.
        EXPECT_FALSE(import(format.format, path, commitMarked(&marks)));
        EXPECT_EQ(marks, (QList<bool> { false, false, false }));
        EXPECT_EQ(entryCount(), before + 3);
    }
    EXPECT_EQ(alerts, 0);
    EXPECT_EQ(windows.errorDisplays, 0);
}

// An account number in the amount column is named before the window opens and its row cannot be marked by a click;
// the commit stores only what the file said. A quote that never closes stops the import with an error.
TEST_F(PreviewWindowRunTest, AnAmountThatIsNoNumberIsNamedAndItsRowCannotBeMarked)
{
    account->setTextImportDataLayout(
        QList<int32_t> { LGRTextImport::Date, LGRTextImport::Description, LGRTextImport::Amount });
    account->setTextImportDateFormat(15);
    const QString path = writeFile(QStringLiteral("iban.csv"),
        "2016-01-02,Rent,-800.00\n2016-01-03,Iban,DE89 3704 0044 0532 0130 00\n");
    // It spans the whole import, since the unreadable value is announced before the window opens,
    // and it keeps the texts it saw for the checks below.
    AlertAnswerer answer(QStringLiteral("OK"));
    QList<bool> checks;
    QString tip;
    // A script of its own instead of commitMarked, because the click on the second row's box must
    // come before the marks are read.
    EXPECT_TRUE(import(LGRImportCommands::Text, path, [&](LGRImportPreviewWindow& window) {
        LGRImportPreviewListModel* model = window.listModel();
        const int column = model->columnForIdentifier(QStringLiteral("import"));
        LGRImportPreviewListView* list = window.list();
        // The click aims at the middle of the box, where it would flip a row that can be marked;
        // this row has to stay unmarked.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
            LGRImportPreviewListView::checkBoxRect(list->visualRect(list->rowIndex(1, column))).center());
        for (int row = 0; row < model->rowCount(); ++row)
            checks << (model->data(model->index(row, column), Qt::CheckStateRole).toInt() == Qt::Checked);
        tip = model->data(model->index(1, column), Qt::ToolTipRole).toString();
        window.okButton()->click();
    }));
    EXPECT_EQ(checks, (QList<bool> { true, false }));
    EXPECT_TRUE(tip.startsWith(QStringLiteral("The amount \"DE89 3704 0044 0532 0130 00\" is not a number."))) << tip.toStdString();
    // Asserted, not just expected, because first() on an empty list is not allowed.
    ASSERT_FALSE(answer.seen.isEmpty());
    EXPECT_TRUE(answer.seen.first().contains(QStringLiteral("DE89 3704 0044 0532 0130 00"))) << answer.seen.first().toStdString();
    // Of the two rows only the rent is stored; the row with the account number adds nothing, not
    // even an entry with a zero amount.
    EXPECT_EQ(entryCount(), 1);
    EXPECT_EQ(rowCount("entries", "WHERE amount=-800"), 1);

    // The quote before Rent is never closed, so the rest of the file, line break included, would
    // belong to one field.
    const QString quote = writeFile(QStringLiteral("quote.csv"), "2016-01-02,\"Rent,-800.00\n2016-01-03,Fee,-5\n");
    EXPECT_FALSE(import(LGRImportCommands::Text, quote, commitMarked(nullptr)));
    EXPECT_EQ(windows.errorDisplays, 1);
    EXPECT_EQ(windows.errorNames, QStringList { QStringLiteral("unableToImport") });
    // The one run counted is that of the first import above.
    EXPECT_EQ(optionsRuns, 1) << "no options window for a file that cannot be told into rows";
    EXPECT_EQ(entryCount(), 1);
}

TEST_F(PreviewWindowRunTest, OverlappingStatementsMarkOnlyWhatIsNew)
{
    const QString january = writeFile(QStringLiteral("january.ofx"),
        ofxStatement({ { "20230110", "-50.00", "J1", "Grocer" }, { "20230115", "1000.00", "J2", "Payroll" },
            { "20230120", "-3.50", "J3", "Coffee" } }));
    // J2 and J3 repeat January's lines. J3b has the same date, amount and name as J3 but an
    // identifier of its own, so it must count as a second coffee and not as a duplicate.
    const QString february = writeFile(QStringLiteral("february.ofx"),
        ofxStatement({ { "20230115", "1000.00", "J2", "Payroll" }, { "20230120", "-3.50", "J3", "Coffee" },
            { "20230120", "-3.50", "J3b", "Coffee" }, { "20230201", "-800.00", "F4", "Rent" },
            { "20230210", "-3.50", "F5", "Coffee" } }));
    ASSERT_TRUE(import(LGRImportCommands::OFX, january, commitMarked(nullptr)));
    QList<bool> marks;
    ASSERT_TRUE(import(LGRImportCommands::OFX, february, commitMarked(&marks)));
    EXPECT_EQ(marks, (QList<bool> { false, false, true, true, true }));
    // Three from January and the three marked ones from February.
    EXPECT_EQ(entryCount(), 6);
    // J3 and J3b share this day. One row would mean the second coffee was taken for a duplicate,
    // three that J3 was stored again.
    EXPECT_EQ(rowCount("entries", "WHERE date=20230120"), 2);
}

// The commit has to be all or nothing, both in the file and in the account held in memory, and the
// same window must then be able to try again.
TEST_F(PreviewWindowRunTest, ACommitRefusedMidwayLeavesThePreviewOpenAndTheFileAsItWas)
{
    const QString path = writeFile(QStringLiteral("three.ofx"),
        ofxStatement({ { "20230110", "-50.00", "A1", "Grocer" }, { "20230115", "1000.00", "A2", "Payroll" },
            { "20230120", "-3.50", "A3", "Coffee" } }));
    // The third entry's insert is refused on the document's own connection.
    lwtest::TemporaryTriggerOnOpenedConnections refuse(QStringLiteral(
        "CREATE TEMP TRIGGER refuse BEFORE INSERT ON main.entries WHEN (SELECT count(*) FROM main.entries) >= 2 "
        "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    // The document is opened after the trigger helper is made, since the helper acts on
    // connections as they are opened. A connection already open would accept all three entries.
    openTarget(QStringLiteral("Refusing.lwaccounts"));
    qsizetype typesBefore = 0;
    const qsizetype rowsBefore = entryCount();
    bool stillOpen = false;
    ASSERT_TRUE(import(LGRImportCommands::OFX, path, [&](LGRImportPreviewWindow& window) {
        // Counted just before the commit, so that a difference afterwards can only come from the
        // commit.
        typesBefore = rowCount("types");
        {
            // The inner block ends this answerer before the second one is made for the retry.
            AlertAnswerer answer(QStringLiteral("OK"));
            window.okButton()->click();
        }
        // Noted now and checked after the import, since the retry closes the window.
        stillOpen = window.isVisible();
        EXPECT_EQ(windows.errorDisplays, 1);
        EXPECT_TRUE(windows.errorNames.contains(QStringLiteral("unableToImport"))) << windows.errorNames.join(',').toStdString();
        EXPECT_EQ(entryCount(), rowsBefore);
        EXPECT_EQ(rowCount("types"), typesBefore);
        EXPECT_TRUE(account->entries().isEmpty());
        // The marks survive the failure, so the retry needs nothing marked again.
        EXPECT_EQ(window.preview().entriesToImport().size(), 3);
        // With the trigger gone the second click can go through. It is asserted because a retry
        // against a trigger still in place would only fail again.
        ASSERT_EQ(sqlite3_exec(document->database(), "DROP TRIGGER temp.refuse", nullptr, nullptr, nullptr), SQLITE_OK);
        AlertAnswerer again(QStringLiteral("OK"));
        window.okButton()->click();
    }));
    EXPECT_TRUE(stillOpen);
    // Still the one error from the refused commit; the retry added none.
    EXPECT_EQ(windows.errorDisplays, 1);
    EXPECT_EQ(entryCount(), rowsBefore + 3);
    EXPECT_EQ(account->entries().size(), 3);
}

// Whatever was changed in the window, Cancel and Go Back write nothing.
TEST_F(PreviewWindowRunTest, CancelAndGoBackLeaveTheFileByteIdentical)
{
    const QString path = writeFile(QStringLiteral("two.ofx"),
        ofxStatement({ { "20230110", "-50.00", "B1", "Grocer" }, { "20230115", "1000.00", "B2", "Payroll" } }));
    // Taken once, before both passes, so the second pass would also show a change left behind by
    // the first.
    const QByteArray before = workingDatabaseBytes();
    // 0 leaves by Cancel and 2 by Go Back.
    for (const int32_t code : { 0, 2 }) {
        SCOPED_TRACE(code);
        // This test drives the preview controller directly, without the command or an options
        // window. The controller gets a plain pointer, and the reader is declared before it so
        // that it outlives it.
        auto reader = LGROFXImport::importWithContentsOfFile(path);
        ASSERT_TRUE(reader);
        reader->setImportAccount(0);
        windows.windowWillRun = [code](LGRImportPreviewWindow& window) {
            QTimer::singleShot(0, &window, [&window, code] {
                // An amount changed in the sheet, a category typed anew, the marks flipped.
                window.listModel()->selectEntry(window.listModel()->entries().value(0));
                EXPECT_TRUE(window.importEntryChange());
                // The sheet is taken from whichever is open, so the script need not know which
                // kind the entry's sign calls for.
                if (LGREntrySheet* sheet = window.sheets()->openSheet()) {
                    sheet->Amount_Field->setText(QStringLiteral("99"));
                    sheet->Category_Box->setText(QStringLiteral("Food:Snacks"));
                    EXPECT_TRUE(window.sheets()->ok(*sheet));
                }
                window.importEntryImportAll();
                (code == 0 ? window.cancelButton() : window.goBackButton())->click();
            });
        };
        LGRImportPreviewController preview;
        preview.setInterface(&windows);
        preview.setImport(reader.get());
        preview.setDocument(document.get());
        preview.setAccount(account.get());
        // Run answers 2 when the user goes back and 1 when they cancel, which lets the caller tell
        // showing the options again from giving up.
        EXPECT_EQ(preview.Run(), code == 2 ? 2 : 1);
        EXPECT_EQ(workingDatabaseBytes(), before);
        // The bytes cover the file only. The account and the categories in memory are checked as
        // well, since a category typed in the sheet must not linger in the document after leaving.
        EXPECT_TRUE(account->entries().isEmpty());
        EXPECT_FALSE(document->categoryWithFullName(QStringLiteral("Food:Snacks")));
    }
}

// The first preview goes back and the second cancels. Going back makes the command show the
// options and read the file again, so one call gives two options windows and two previews, and
// ends by answering false.
TEST_F(PreviewWindowRunTest, GoBackShowsTheOptionsAgainAndReadsTheFileAnew)
{
    const QString path = writeFile(QStringLiteral("one.ofx"), ofxStatement({ { "20230110", "-50.00", "C1", "Grocer" } }));
    int previews = 0;
    EXPECT_FALSE(import(LGRImportCommands::OFX, path, [&previews](LGRImportPreviewWindow& window) {
        ++previews;
        EXPECT_EQ(window.preview().entries().size(), 1);
        (previews == 1 ? window.goBackButton() : window.cancelButton())->click();
    }));
    EXPECT_EQ(optionsRuns, 2);
    EXPECT_EQ(previews, 2);
    EXPECT_EQ(entryCount(), 0);
}

TEST_F(PreviewWindowRunTest, AnEarlyDateAsksWithAFiveSecondCountdownAndGoBackParsesAgain)
{
    // A fixed result takes the place of a file. Its single entry is dated 31 December 1969, early
    // enough to make the preview doubt the date format.
    previewtest::FixedReader reader(resultOf({ importLine(19691231, -12.5, QStringLiteral("Kiosk")) }));
    QStringList seen;
    windows.alertWillRun = [&seen](QKAlert& alert) {
        QKAlertButton* proceed = alert.buttonAtIndex(0);
        seen << alert.statement();
        EXPECT_EQ(proceed->postCountdownTitle(), QStringLiteral("Continue"));
        EXPECT_TRUE(proceed->isCountingDown());
        // 50 milliseconds in, less than a second of the count-down has passed, so the button must
        // still show its first figure, 5. The alert is the timer's context, so the check cannot
        // run after the alert is gone.
        QTimer::singleShot(50, &alert, [&alert, proceed] {
            EXPECT_FALSE(proceed->isEnabled()) << "Continue waits out its count-down";
            EXPECT_EQ(proceed->text(), QStringLiteral("5"));
            // The second button goes back at once; only Continue has to wait.
            alert.buttonAtIndex(1)->click();
        });
    };
    LGRImportPreviewController preview;
    preview.setInterface(&windows);
    preview.setImport(&reader);
    preview.setDocument(document.get());
    preview.setAccount(account.get());
    // Going back from the alert gives the same 2 as the window's Go Back button.
    EXPECT_EQ(preview.Run(), 2);
    EXPECT_EQ(seen, QStringList { QStringLiteral("Are you sure you've selected the right date format?") });
    // The reader is asked once only; reading again after a 2 is left to the caller.
    EXPECT_EQ(reader.parses, 1);
    EXPECT_EQ(entryCount(), 0);
}

// A file whose fields are separated by semicolons: the alert explains that first, under its own heading, then names
// the values it could not read under theirs, and a row read as one long value wraps inside the alert instead of
// running past its edge.
TEST_F(PreviewWindowRunTest, TheSemicolonAlertExplainsFirstAndWrapsLongValues)
{
    const QString row = QStringLiteral("02.01.2023;Miete;-500,00;DE89370400440532013000;Dauerauftrag;Vermieter");
    const QString sentence = QStringLiteral("The amount \"%1\" is not a number.").arg(row);
    const QString note = QStringLiteral("The file seems to separate its fields with semicolons.");
    QString shown;
    QString statement;
    bool fits = true;
    windows.alertWillRun = [&](QKAlert& alert) {
        shown = alert.message();
        statement = alert.statement();
        const QLabel* label = alert.messageView();
        // Every stretch without a place to break the line fits the label's width.
        for (const QString& line : shown.split(u'\n')) {
            // The alert puts zero-width spaces into long values as places to break the line.
            // Splitting at those and at ordinary spaces leaves the runs that cannot wrap, and the
            // widest of them decides whether the text fits.
            for (const QString& run : line.split(QRegularExpression(QStringLiteral("[ \\x{200B}]")))) {
                if (label->fontMetrics().horizontalAdvance(run) > label->width())
                    fits = false;
            }
        }
        // Showing the alert blocks until it is answered, so the click is queued beforehand.
        QTimer::singleShot(0, &alert, [&alert] { alert.buttonAtIndex(0)->click(); });
    };
    // Called directly with the sentences first and the notes second, though the notes are shown
    // first.
    windows.showUnreadableValuesAlert({ sentence }, { note });
    EXPECT_TRUE(shown.startsWith(note)) << shown.toStdString();
    EXPECT_EQ(statement, QStringLiteral("Some values of the file were read in a way you should know of."));
    // remove() changes the text in place, so the check of how it starts comes before this one.
    // Without the zero-width spaces the value can be compared as the file wrote it.
    EXPECT_TRUE(shown.remove(QChar(0x200B))
                    .contains(QStringLiteral("Some Entries hold values that can't be read as the file writes them.\n")
                        + sentence))
        << "the value is shown whole, under its heading: " << shown.toStdString();
    EXPECT_TRUE(fits) << shown.toStdString();
}

// A file whose dates read two ways (a British bank's, every day the 12th or before, read with the account's M/d/yy)
// asks before anything is shown: both formats are buttons, the region's order first on Return, Cancel on Escape, and
// nothing counts down. The day-first one goes back to the options with it chosen, and the file read in it is asked
// about no more: its entries land on their days.
TEST_F(PreviewWindowRunTest, DatesThatReadTwoWaysAskWithBothFormatsTheRegionsFirst)
{
    // A default QLocale keeps the locale in force now. The default is set for the whole process,
    // so it is put back after the import or later tests would run as British.
    const QLocale before;
    QLocale::setDefault(QLocale(QStringLiteral("en_GB")));
    // In both dates the first two numbers are 12 or less, so day-first and month-first are equally
    // possible and the file cannot settle it.
    const QString path = writeFile(QStringLiteral("barclays.qif"),
        "!Type:Bank\nD01/05/2026\nPTesco\nT-23.10\n^\nD03/05/2026\nPBoots\nT-8.99\n^\n");
    QStringList statements;
    windows.alertWillRun = [&statements](QKAlert& alert) {
        statements << alert.statement();
        // Only the question with three buttons is checked in detail. An alert of another kind
        // would still be recorded and answered, and the comparison of the statements at the end
        // would then fail.
        if (alert.buttonCount() == 3) {
            EXPECT_EQ(alert.buttonAtIndex(0)->text(), QStringLiteral("d/M/yy"));
            EXPECT_EQ(alert.buttonAtIndex(1)->text(), QStringLiteral("M/d/yy"));
            EXPECT_EQ(alert.buttonAtIndex(2)->text(), QStringLiteral("Cancel"));
            EXPECT_EQ(alert.buttonForKeyEquivalent(QStringLiteral("\r")), alert.buttonAtIndex(0));
            EXPECT_EQ(alert.buttonForKeyEquivalent(QStringLiteral("\033")), alert.buttonAtIndex(2));
            for (int i = 0; i < 3; ++i)
                EXPECT_FALSE(alert.buttonAtIndex(i)->isCountingDown());
            EXPECT_TRUE(
                alert.message().contains(QStringLiteral("\"01/05/2026\" is 1 May 2026 in d/M/yy and 5 January 2026 "
                                                        "in M/d/yy.")))
                << alert.message().toStdString();
        }
        // The first button is the day-first format, so this click makes the choice the rest of the
        // test depends on.
        QTimer::singleShot(0, &alert, [&alert] { alert.buttonAtIndex(0)->click(); });
    };
    int previews = 0;
    // Counts the window, then hands it to the usual commit script.
    EXPECT_TRUE(import(LGRImportCommands::QIF, path, [&](LGRImportPreviewWindow& window) {
        ++previews;
        commitMarked(nullptr)(window);
    }));
    QLocale::setDefault(before);
    EXPECT_EQ(statements,
        QStringList { QStringLiteral("The dates of \u201C"
                                     "barclays.qif\u201D read two ways, so nothing is imported "
                                     "until you say which.") });
    EXPECT_EQ(optionsRuns, 2) << "the options again, with the day-first format chosen";
    EXPECT_EQ(previews, 1);
    // The choice is kept in the account, where the second reading finds it.
    EXPECT_EQ(account->QIFImportDateFormat(), 2);
    // 1 and 3 May 2026. Read month first, the same lines would have landed on 5 January and 5
    // March.
    EXPECT_EQ(rowCount("entries", "WHERE date IN (20260501, 20260503)"), 2);
}

// A file whose fields are separated by semicolons says so first and alone: no question about a date format, no
// count-down, no preview, nothing stored.
TEST_F(PreviewWindowRunTest, FieldsThatCantBeToldApartAreSaidFirstAndAlone)
{
    // The amounts have decimal commas, so splitting at commas would cut through -12,50 and leave
    // pieces that match no column.
    const QString path = writeFile(QStringLiteral("extrato.csv"),
        "Data;Descricao;Valor\n01/11/2026;PADARIA;-12,50\n03/11/2026;SALARIO;3.500,00\n");
    account->setTextImportDateFormat(0);
    // Every alert is recorded, so comparing the whole list shows that this one came alone.
    QStringList statements;
    QString message;
    windows.alertWillRun = [&](QKAlert& alert) {
        statements << alert.statement();
        message = alert.message();
        EXPECT_FALSE(alert.buttonAtIndex(0)->isCountingDown());
        QTimer::singleShot(0, &alert, [&alert] { alert.buttonAtIndex(0)->click(); });
    };
    int previews = 0;
    // No window is expected. Should one open all the same, the script counts it and cancels it, so
    // the test fails instead of waiting forever.
    EXPECT_FALSE(import(LGRImportCommands::Text, path, [&previews](LGRImportPreviewWindow& window) {
        ++previews;
        window.cancelButton()->click();
    }));
    EXPECT_EQ(statements,
        QStringList { QStringLiteral("The fields of \u201C"
                                     "extrato.csv\u201D can't be told apart, so nothing was "
                                     "imported.") });
    EXPECT_TRUE(message.startsWith(QStringLiteral("The file seems to separate its fields with semicolons")))
        << message.toStdString();
    EXPECT_EQ(previews, 0);
    EXPECT_EQ(entryCount(), 0);
}

} // namespace
} // namespace previewwindowtest
