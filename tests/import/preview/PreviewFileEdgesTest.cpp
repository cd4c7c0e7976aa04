// Files at the edges of what banks and programs write, through the import road: the format's options controller,
// its OK, the preview (its alerts answered by a script) and the commit, read back from the stored rows.

#include "PreviewTestSupport.h"

#include "foundation/LGRCurrency.h"
#include "import/readers/ImportTestSupport.h"

#include <QLocale>

namespace previewtest {
namespace {

const QByteArray statementQIF = "!Type:Bank\n"
                                "D01/13/2023\nPBakery\nT-8.40\n^\n"
                                "D01/15/2023\nPPayroll\nT1,200.00\n^\n"
                                "D01/16/2023\nPHardware\nT-357.61\nLHome\n^\n";

const QByteArray statementCSV = "Date,Amount,Payee\n"
                                "01/13/2023,-8.40,Bakery\n"
                                "01/15/2023,\"1,200.00\",Payroll\n"
                                "01/16/2023,500.00,Hardware\n";

class PreviewFileEdgesTest : public PreviewTest {
protected:
    QStringList storedAmounts() const { return select("SELECT toFrom, amount FROM entries ORDER BY date, amount"); }
};

// A download broken off inside its last record: the whole records are committed and the cut one is named, not
// stored cut short; the whole file imported later adds that record once, and nothing twice.
TEST_F(PreviewFileEdgesTest, ACutFileCommitsItsWholeRecordsAndTheWholeFileTheRest)
{
    struct Case {
        const char* name;
        QByteArray whole;
        QByteArray cut;
        QString lastAmount;
    };
    const Case cases[] = {
        { "QIF cut in an amount", statementQIF, statementQIF.left(statementQIF.indexOf("357.61") + 2),
            QStringLiteral("-357.61") },
        { "QIF cut before its ^", statementQIF, statementQIF.chopped(2), QStringLiteral("-357.61") },
        { "CSV cut in an amount", statementCSV, statementCSV.left(statementCSV.lastIndexOf("500") + 2),
            QStringLiteral("500.0") },
        { "CSV cut before its amount", statementCSV, statementCSV.left(statementCSV.lastIndexOf("500")),
            QStringLiteral("500.0") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        openDocument();
        ui = ScriptedInterface();
        const char* suffix = c.whole == statementQIF ? ".qif" : ".csv";
        ASSERT_TRUE(importFile(writeFile(QStringLiteral("cut") + QLatin1String(suffix), c.cut)));
        ASSERT_EQ(ui.unreadableSentences.size(), 1);
        EXPECT_TRUE(ui.unreadableSentences.first().endsWith(QStringLiteral("the file may have been cut short.")))
            << ui.unreadableSentences.first().toStdString();
        EXPECT_EQ(storedAmounts(), (QStringList { QStringLiteral("Bakery|-8.4"), QStringLiteral("Payroll|1200.0") }));

        ui = ScriptedInterface();
        ASSERT_TRUE(importFile(writeFile(QStringLiteral("whole") + QLatin1String(suffix), c.whole)));
        EXPECT_TRUE(ui.unreadableSentences.isEmpty());
        EXPECT_EQ(storedAmounts(),
            (QStringList { QStringLiteral("Bakery|-8.4"), QStringLiteral("Payroll|1200.0"),
                QStringLiteral("Hardware|") + c.lastAmount }));
    }
}

// A picture or a run of NUL bytes named ".qif" is refused as not QIF; an OFX file named ".qif", a malformed OFX
// file and a CSV whose amount column holds references give nothing to store and say why.
TEST_F(PreviewFileEdgesTest, FilesThatAreNotWhatTheirNameSaysStoreNothing)
{
    const QByteArray png("\x89PNG\r\n\x1A\n\0\0\0\rIHDR\0\0\0\x10\0\0\0\x10\x08\x06\0\0\0", 29);
    for (const QByteArray& bytes : { png, QByteArray(200, '\0') }) {
        EXPECT_FALSE(importFile(writeFile(QStringLiteral("picture.qif"), bytes)));
        const QStringList errors = importtest::takeErrorDetails();
        ASSERT_EQ(errors.size(), 1);
        EXPECT_TRUE(errors.first().contains(QStringLiteral("isn't a QIF file")));
    }

    ASSERT_TRUE(importFile(writeFile(QStringLiteral("statement.qif"),
        ofxStatement({ { "20230110", "-50.00", "F1", "Grocer" }, { "20230111", "-5.00", "F2", "Kiosk" } }))));
    EXPECT_FALSE(ui.unreadableSentences.isEmpty());
    EXPECT_EQ(ui.dateFormatAlerts, 0) << "nothing dated 0 is asked about as an early date";

    EXPECT_FALSE(
        importFile(writeFile(QStringLiteral("broken.ofx"), "OFXHEADER:100\nDATA:OFXSGML\n\n<OFX><BANKMSGSRSV1>")));
    EXPECT_EQ(importtest::takeErrorDetails(),
        QStringList { QStringLiteral(
            "unableToImport:The file \"broken.ofx\" isn't a well-formed OFX file, so its statements can't be read.") });

    ui = ScriptedInterface();
    ASSERT_TRUE(importFile(writeFile(QStringLiteral("references.csv"),
        "Date,Amount,Payee\n01/13/2023,INV-1,Invoice\n01/14/2023,T149000.00,Transfer\n")));
    EXPECT_EQ(ui.unreadableSentences,
        (QStringList { QStringLiteral("The amount \"INV-1\" is not a number."),
            QStringLiteral("The amount \"T149000.00\" is not a number.") }));
    EXPECT_EQ(entryRows(), 0);
}

// One card statement with what real downloads hold: an XML declaration over an SGML body, a UTF-8 body under a code
// page's header, entities, a transaction without a posting date, one without an amount, one of nothing but text,
// an empty user date and an amount beyond the cent.
TEST_F(PreviewFileEdgesTest, AnOFXStatementFromTheEdges)
{
    const QByteArray ofx = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                           "<?OFX OFXHEADER=\"200\" VERSION=\"211\"?>\n"
                           "OFXHEADER:100\nDATA:OFXSGML\nVERSION:102\nENCODING:USASCII\nCHARSET:1252\n\n"
                           "<OFX><CREDITCARDMSGSRSV1><CCSTMTTRNRS><TRNUID>1<STATUS><CODE>0<SEVERITY>INFO</STATUS>"
                           "<CCSTMTRS><CURDEF>AUD<CCACCTFROM><ACCTID>4111</CCACCTFROM><BANKTRANLIST>\n"
                           "<STMTTRN><TRNTYPE>CREDIT<DTPOSTED>20230102<TRNAMT>20.00<FITID>1<NAME>CR\xC3\x89"
                           "DITO\n"
                           "<MEMO>A &lt; B &amp; C</STMTTRN>\n"
                           "<STMTTRN><TRNTYPE>DEBIT<DTPOSTED><TRNAMT>-5.00<FITID>2<NAME>No date</STMTTRN>\n"
                           "<STMTTRN><TRNTYPE>DEBIT<DTPOSTED>20230103<FITID>3<NAME>No amount</STMTTRN>\n"
                           "<STMTTRN><NAME>Only text</STMTTRN>\n"
                           "<STMTTRN><TRNTYPE>DIV<DTUSER><DTPOSTED>20230104<TRNAMT>1303.7355652284177<FITID>4"
                           "<NAME>Dividend</STMTTRN>\n"
                           "</BANKTRANLIST></CCSTMTRS></CCSTMTTRNRS></CREDITCARDMSGSRSV1></OFX>\n";
    ASSERT_TRUE(importFile(writeFile(QStringLiteral("card.ofx"), ofx)));
    EXPECT_EQ(ui.dateFormatAlerts, 0) << "an OFX statement has no date format to choose";
    EXPECT_EQ(ui.unreadableSentences.join(u'\n').toStdString(),
        "The entry \"DEBIT,-5.00,2,No date\" has no date.\n"
        "The entry \"Only text\" has no date and no amount.\n"
        "The entry \"DEBIT,20230103,3,No amount\" has no amount.");
    // The card statement is in Australian dollars, the account in the document's currency: said, not converted.
    EXPECT_EQ(ui.readingNotes,
        (QStringList {
            QStringLiteral("The statement gives its amounts in AUD, but the account \"%1\" keeps its amounts "
                           "in %2. They are imported as they stand, as amounts in %2, without conversion.")
                .arg(account->name(), document->currency()->code()),
            QStringLiteral("The amount 1303.7355652284177 of the entry \"Dividend\" is written beyond the cent "
                           "and is rounded to 1303.74.") }));
    EXPECT_EQ(select("SELECT date, description, notes, amount FROM entries ORDER BY date"),
        (QStringList {
            QStringLiteral("20230102|CRÉDITO|A < B & C|20.0"), QStringLiteral("20230104|Dividend||1303.74") }));
}

// Day-first dates under the month-first default, every day the 12th or before, read two ways: the question names
// month first (the region's) and day first, with what the full stops say; the day-first answer goes back to the
// options with it chosen, and the file read in it stores the right days with no other question.
TEST_F(PreviewFileEdgesTest, DayFirstDatesAreAskedAboutBeforeThePreview)
{
    const QLocale before;
    QLocale::setDefault(QLocale(QStringLiteral("en_US")));
    const QString path = writeFile(QStringLiteral("dots.qif"),
        "!Type:Bank\nD03.11.25\nPBakery\nT-8.40\n^\n"
        "D04.11.25\nPKiosk\nT-2.00\n^\n");
    int windows = 0;
    ui.dateFormatChoiceAnswers = { 1 }; // d/M/yy
    ASSERT_TRUE(importFile(path, [&windows](LGRImportOptionsController& controller) {
        ++windows;
        if (windows == 2)
            EXPECT_EQ(static_cast<LGRQIFImportController&>(controller).options().dateFormat, 2);
    }));
    QLocale::setDefault(before);
    EXPECT_EQ(windows, 2);
    EXPECT_EQ(ui.dateFormatAlerts, 0) << "the question says all there is to say";
    EXPECT_EQ(ui.dateFormatChoices,
        (QList<QStringList> { { QStringLiteral("dots.qif"), QStringLiteral("03.11.25"), QStringLiteral("0"),
            QStringLiteral("0"), QStringLiteral("2"),
            QStringLiteral("The file writes its dates with full stops, as in \"03.11.25\", the way dates are written "
                           "day first, but the date format M/d/yy reads the month first.") } }));
    EXPECT_EQ(select("SELECT date FROM entries ORDER BY date"),
        (QStringList { QStringLiteral("20251103"), QStringLiteral("20251104") }));
}

// Read two ways with the chosen format among them, the chosen one answered: the entries as read, asked nothing more,
// and gone back to from the preview, the options' OK reads the file again without asking again. Cancel stores
// nothing.
TEST_F(PreviewFileEdgesTest, TheChosenFormatAnsweredShowsTheEntriesAsRead)
{
    const QLocale before;
    QLocale::setDefault(QLocale(QStringLiteral("en_US")));
    const QString path = writeFile(QStringLiteral("chase.csv"),
        "Date,Amount,Payee\n01/05/2026,-84.20,Con Edison\n01/09/2026,2400.00,Acme Payroll\n");

    ui.dateFormatChoiceAnswers = {}; // Cancel
    ASSERT_TRUE(importFile(path));
    EXPECT_EQ(ui.dateFormatChoices.size(), 1);
    EXPECT_EQ(ui.modalRuns, 0);
    EXPECT_EQ(entryRows(), 0);

    ui = ScriptedInterface();
    ui.dateFormatChoiceAnswers = { 0 }; // M/d/yy, the chosen one and the region's
    int previews = 0;
    ui.modal = [&previews](LGRImportPreviewController& preview) {
        // Back to the options the first time, committed the second.
        return ++previews == 1 ? 2 : (preview.Import_OK() ? 1 : 0);
    };
    int windows = 0;
    ASSERT_TRUE(importFile(path, [&windows](LGRImportOptionsController&) { ++windows; }));
    QLocale::setDefault(before);
    EXPECT_EQ(windows, 2);
    EXPECT_EQ(previews, 2);
    ASSERT_EQ(ui.dateFormatChoices.size(), 1) << "answered once for the file";
    EXPECT_EQ(ui.dateFormatChoices.first().mid(1, 4),
        (QStringList { QStringLiteral("01/05/2026"), QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("2") }));
    EXPECT_EQ(select("SELECT date FROM entries ORDER BY date"),
        (QStringList { QStringLiteral("20260105"), QStringLiteral("20260109") }));
}

// A date format that reads some of a file's dates as no day, where another reads them all, stops the import before the
// preview: the dates it does read may be on the wrong days ("12/11/2026" as 11 December). The program's own day-first
// export read month first, and a bank's statement whose one day past the 12th gives it away. Cancel stores nothing;
// Go Back shows the options again with the format that reads every date, and the entries land on their days.
TEST_F(PreviewFileEdgesTest, AFormatThatMisreadsSomeDatesStopsBeforeThePreview)
{
    struct Case {
        const char* name;
        QByteArray file;
        int32_t chosen;
        int32_t offered;
        QStringList stored;
    };
    const Case cases[] = {
        { "export.qif",
            "!Type:Bank\nD1/11/2026\nPCouncil Tax\nT-1250.00\n^\nD12/11/2026\nPPayroll\nT3100.00\n^\n"
            "D13/11/2026\nPThames Water\nT-61.20\n^\nD27/11/2026\nPBritish Gas\nT-143.75\n^\n",
            0, 12,
            { QStringLiteral("20261101"), QStringLiteral("20261112"), QStringLiteral("20261113"),
                QStringLiteral("20261127") } },
        { "statement.csv",
            "Date,Amount,Payee\n03/11/2026,-61.20,Tesco\n05/11/2026,-9.99,Spotify\n14/11/2026,-40.00,Shell\n", 10, 12,
            { QStringLiteral("20261103"), QStringLiteral("20261105"), QStringLiteral("20261114") } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        openDocument();
        const QString path = writeFile(QString::fromLatin1(c.name), c.file);
        const auto chooseFormat = [](LGRImportOptionsController& controller, int32_t code) {
            if (auto* qif = dynamic_cast<LGRQIFImportController*>(&controller))
                qif->options().dateFormat = code;
            else
                static_cast<LGRTextImportController&>(controller).options().dateFormat = code;
        };
        const auto shownFormat = [](LGRImportOptionsController& controller) {
            if (auto* qif = dynamic_cast<LGRQIFImportController*>(&controller))
                return qif->options().dateFormat;
            return static_cast<LGRTextImportController&>(controller).options().dateFormat;
        };

        // Cancel: no preview, nothing stored, and the old question is not asked.
        ui = ScriptedInterface();
        ASSERT_TRUE(
            importFile(path, [&](LGRImportOptionsController& controller) { chooseFormat(controller, c.chosen); }));
        ASSERT_EQ(ui.dateFormatOffers.size(), 1);
        EXPECT_EQ(ui.dateFormatOffers.first().mid(0, 2),
            (QStringList { QString::fromLatin1(c.name), LGRImportTextValues::patternOfCode(c.offered) }));
        EXPECT_GT(ui.dateFormatOffers.first().size(), 2) << "the offer says how the chosen format misfits";
        EXPECT_EQ(ui.dateFormatAlerts, 0);
        EXPECT_EQ(ui.modalRuns, 0);
        EXPECT_EQ(entryRows(), 0);

        // Go Back: the options show the offered format, and OK imports on the file's days.
        ui = ScriptedInterface();
        ui.dateFormatOfferAnswers = { 1 };
        QList<int32_t> shown;
        ASSERT_TRUE(importFile(path, [&](LGRImportOptionsController& controller) {
            if (shown.isEmpty())
                chooseFormat(controller, c.chosen);
            shown << shownFormat(controller);
        }));
        EXPECT_EQ(shown, (QList<int32_t> { c.chosen, c.offered }));
        EXPECT_EQ(ui.dateFormatOffers.size(), 1);
        EXPECT_EQ(ui.dateFormatAlerts, 0);
        EXPECT_EQ(ui.modalRuns, 1);
        EXPECT_EQ(select("SELECT date FROM entries ORDER BY date"), c.stored);
    }
}

// A file that says its dates are month first ("!Option:MDY") is read so without a doubt, even with full stops between
// the parts, as day-first dates are usually written.
TEST_F(PreviewFileEdgesTest, AFileThatDeclaresMonthFirstIsNotDoubted)
{
    ASSERT_TRUE(importFile(writeFile(QStringLiteral("declared.qif"),
        "!Option:MDY\n!Type:Bank\nD3.3.25\nPBakery\nT-8.40\n^\nD10.18.23\nPKiosk\nT-2.00\n^\n")));
    EXPECT_EQ(ui.dateFormatAlerts, 0);
    EXPECT_TRUE(ui.dateFormatOffers.isEmpty());
    EXPECT_EQ(select("SELECT date FROM entries ORDER BY date"),
        (QStringList { QStringLiteral("20231018"), QStringLiteral("20250303") }));
}

// What an OFX file holds that its reading leaves out is said, never an empty preview without a word: a second message
// after the first's end (a bank's two downloads in one file) and a second statement in one reply. A chosen statement
// without transactions is said to be empty; a file whose read part holds no statement is refused with the reason.
TEST_F(PreviewFileEdgesTest, StatementsTheFileHoldsButDoesNotOfferAreSaid)
{
    const QByteArray empty = ofxStatement({});
    const QByteArray full = ofxStatement({ { "20261103", "-61.20", "T1", "Tesco" },
        { "20261105", "-9.99", "T2", "Spotify" }, { "20261114", "-40.00", "T3", "Shell" } });
    QByteArray beside = full;
    beside.insert(beside.indexOf("</STMTTRNRS>"),
        full.mid(full.indexOf("<STMTRS>"), full.indexOf("</STMTTRNRS>") - full.indexOf("<STMTRS>"))
            .replace("<ACCTID>42", "<ACCTID>77"));
    const QString emptyStatement = QStringLiteral(
        "The statement of the account \"42\" holds no transactions, so there is nothing in it to import.");
    struct Case {
        const char* name;
        QByteArray file;
        QStringList notes;
        QStringList stored;
    };
    const Case cases[] = {
        { "two-messages.ofx", empty + full,
            { emptyStatement,
                QStringLiteral("The file holds 1 more statement, with 3 transactions, after the end of its first OFX "
                               "message. Only that first message is read, so the rest isn't offered for import.") },
            {} },
        { "two-statements-in-a-reply.ofx", beside,
            { QStringLiteral("The file holds 1 more statement, with 3 transactions, beside the first statement of a "
                             "reply. Only the first statement of each reply is read, so the rest isn't offered for "
                             "import.") },
            { QStringLiteral("20261103"), QStringLiteral("20261105"), QStringLiteral("20261114") } },
        { "one-statement.ofx", full, {},
            { QStringLiteral("20261103"), QStringLiteral("20261105"), QStringLiteral("20261114") } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        openDocument();
        ui = ScriptedInterface();
        const QString path = writeFile(QString::fromLatin1(c.name), c.file);
        LGROFXImportController options;
        options.setAccount(account.get());
        options.setDocument(document.get());
        ASSERT_TRUE(options.ImportOptions_InitWithFile(path));
        EXPECT_EQ(options.statementsNotOffered(), c.notes.mid(c.notes.value(0) == emptyStatement ? 1 : 0))
            << "said beside the statements offered";
        ASSERT_TRUE(importFile(path));
        EXPECT_EQ(ui.readingNotes, c.notes) << "said before the preview";
        EXPECT_EQ(ui.modalRuns, 1);
        EXPECT_EQ(select("SELECT date FROM entries ORDER BY date"), c.stored);
    }

    // Nothing offered at all: the reason, not "no accounts".
    QKErrorController::errorControllerForCurrentThread()->removeAllErrors();
    QByteArray signOnOnly = empty;
    signOnOnly.replace(
        signOnOnly.indexOf("<BANKMSGSRSV1>"), signOnOnly.indexOf("</OFX>") - signOnOnly.indexOf("<BANKMSGSRSV1>"), "");
    LGROFXImportController options;
    options.setAccount(account.get());
    options.setDocument(document.get());
    EXPECT_FALSE(options.ImportOptions_InitWithFile(writeFile(QStringLiteral("sign-on.ofx"), signOnOnly + full)));
    const QKErrorItems errors = QKErrorController::errorControllerForCurrentThread()->actualErrors();
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(errors.first()->details(),
        QStringLiteral("No statement of the file \"sign-on.ofx\" can be offered for import.\nThe file holds 1 more "
                       "statement, with 3 transactions, after the end of its first OFX message. Only that first "
                       "message is read, so the rest isn't offered for import."));
    QKErrorController::errorControllerForCurrentThread()->removeAllErrors();
}

// Text reaches the stored rows as the file writes it: split lines that miss their total stay (with a line for the
// difference, said in a note), a quoted value keeps its line break, and a semicolon-separated file is said to be one.
TEST_F(PreviewFileEdgesTest, TextIsKeptAsWritten)
{
    ASSERT_TRUE(importFile(writeFile(QStringLiteral("split.qif"),
        "!Type:Bank\nD01/20/2023\nPMarket\nT-100.00\nSFood\nEGroceries\n$-60.00\nSHome\n$-30.00\n^\n")));
    ASSERT_EQ(ui.readingNotes.size(), 1);
    EXPECT_TRUE(ui.readingNotes.first().contains(QStringLiteral("add up to -90.00, not to its total -100.00")));
    EXPECT_EQ(select("SELECT description, amount FROM splitlineitems ORDER BY amount"),
        (QStringList { QStringLiteral("Groceries|-60.0"), QStringLiteral("|-30.0"),
            QStringLiteral("Difference from the entry's total|-10.0") }));
    EXPECT_EQ(select("SELECT amount FROM entries"), QStringList { QStringLiteral("-100.0") });

    ui = ScriptedInterface();
    ASSERT_TRUE(
        importFile(writeFile(QStringLiteral("lines.csv"), "Date,Amount,Payee\n01/21/2023,-1.00,\"two\nlines\"\n")));
    EXPECT_EQ(select("SELECT toFrom FROM entries WHERE amount = -1"), QStringList { QStringLiteral("two\nlines") });

    ui = ScriptedInterface();
    ASSERT_TRUE(
        importFile(writeFile(QStringLiteral("semicolons.csv"), "Datum;Betrag;Name\n01.02.2023;-500,00;Miete\n")));
    ASSERT_EQ(ui.fieldsNotRead.size(), 1);
    EXPECT_TRUE(ui.fieldsNotRead.first().startsWith(
        QStringLiteral("semicolons.csv: The file seems to separate its fields with semicolons")));
    EXPECT_TRUE(ui.readingNotes.isEmpty());
    EXPECT_TRUE(ui.dateFormatChoices.isEmpty());
    EXPECT_EQ(ui.dateFormatAlerts, 0);
    EXPECT_EQ(ui.modalRuns, 0);
    EXPECT_EQ(entryRows(), 2);
}

} // namespace
} // namespace previewtest
