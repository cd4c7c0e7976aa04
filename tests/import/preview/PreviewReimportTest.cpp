// Importing a file that was imported before: through the real readers, committed, then imported again.

#include "PreviewTestSupport.h"

#include "foundation/QKStringEncodings.h"
#include "import/controllers/LGRImportOptionsController.h"
#include "import/readers/LGROFXImport.h"
#include "import/readers/LGRQIFImport.h"
#include "import/readers/LGRTextImport.h"
#include "model/LGRAccountEntry.h"
#include "model/LGRCategory.h"

#include <algorithm>

namespace previewtest {
namespace {

struct Format {
    const char* name;
    QByteArray bytes;
    QByteArray oneAmountChanged;
    int entries;
    std::function<std::unique_ptr<LGRImport>(const QString& path)> reader;
};

QList<Format> formats()
{
    const QByteArray qif = "!Type:Bank\r\nD1/2'03\r\nPCity Water\r\nT-45.00\r\nLUtilities:Water\r\nN1024\r\n^\r\n"
                           "D1/15'03\r\nPEmployer Inc\r\nT1,500.00\r\nLSalary\r\n^\r\n"
                           "D1/20'03\r\nPMarket\r\nT-100.00\r\nSFood\r\n$-60.00\r\nSGas\r\n$-40.00\r\n^\r\n";
    const QByteArray ofx = ofxStatement({ { "20230110", "-50.00", "F1", "Grocer" },
        { "20230115", "1000.00", "F2", "Payroll" }, { "20230120", "-3.50", "F3", "Coffee" } });
    const QByteArray csv = "Date,Description,Check,Debit,Credit,Memo\n2016-01-02,Rent,,800.00,,\n"
                           "2016-01-03,Hardware,1001,12.50,,pipe\n2016-01-04,Refund,,,20.00,\n";
    QByteArray qifChanged = qif, ofxChanged = ofx, csvChanged = csv;
    qifChanged.replace("T-45.00", "T-46.00");
    ofxChanged.replace("-50.00", "-51.00");
    csvChanged.replace("800.00", "801.00");
    return {
        { "QIF with CR LF", qif, qifChanged, 3,
            [](const QString& path) -> std::unique_ptr<LGRImport> {
                return LGRQIFImport::importWithContentsOfFileEncoding(path, QKUTF8StringEncoding);
            } },
        { "OFX", ofx, ofxChanged, 3,
            [](const QString& path) -> std::unique_ptr<LGRImport> {
                auto reader = LGROFXImport::importWithContentsOfFile(path);
                if (reader)
                    reader->setImportAccount(0);
                return reader;
            } },
        { "text", csv, csvChanged, 3,
            [](const QString& path) -> std::unique_ptr<LGRImport> {
                auto reader = LGRTextImport::importWithContentsOfFileEncoding(path, QKUTF8StringEncoding);
                if (!reader)
                    return nullptr;
                reader->setSkipFirstRows(1);
                reader->setDataLayout({ LGRTextImport::Date, LGRTextImport::Description, LGRTextImport::CheckNumber,
                    LGRTextImport::NegativeAmount, LGRTextImport::PositiveAmount, LGRTextImport::Notes });
                reader->setDateFormat(15);
                return reader;
            } },
    };
}

class PreviewReimportTest : public PreviewTest {
protected:
    // Imports the bytes and commits whatever the preview marked; the marked entries' amounts as it opened.
    QList<double> importAndCommit(const Format& format, const QByteArray& bytes)
    {
        auto reader = format.reader(writeFile(QStringLiteral("file"), bytes));
        EXPECT_TRUE(reader);
        if (!reader)
            return {};
        QList<double> marked;
        ui.modal = [&](LGRImportPreviewController& preview) {
            EXPECT_EQ(preview.entries().size(), format.entries);
            for (const auto& entry : preview.entriesToImport())
                marked << entry->amount();
            return preview.Import_OK() ? 1 : 0;
        };
        EXPECT_EQ(runPreview(*reader), 1);
        return marked;
    }
};

TEST_F(PreviewReimportTest, AFileImportedAgainAddsNothingAndAChangedAmountOnlyThatEntry)
{
    for (const Format& format : formats()) {
        SCOPED_TRACE(format.name);
        openDocument();
        ui = ScriptedInterface();
        EXPECT_EQ(importAndCommit(format, format.bytes).size(), format.entries);
        ASSERT_EQ(entryRows(), format.entries);

        EXPECT_TRUE(importAndCommit(format, format.bytes).isEmpty());
        EXPECT_EQ(entryRows(), format.entries);

        // Recategorised and re-described in the register: still the same entries.
        const auto other = document->addCategoryWithFullName(QStringLiteral("Misc:Other"));
        for (const auto& entry : account->entries()) {
            entry->setCategory(other->idee());
            entry->setDescription(QStringLiteral("checked"));
        }
        ASSERT_TRUE(document->writeEntriesToSQLite3(account->entries(), document->database()));
        EXPECT_TRUE(importAndCommit(format, format.bytes).isEmpty());
        EXPECT_EQ(entryRows(), format.entries);

        const QList<double> changed = importAndCommit(format, format.oneAmountChanged);
        ASSERT_EQ(changed.size(), 1);
        EXPECT_TRUE(changed.first() == -46.0 || changed.first() == -51.0 || changed.first() == -801.0)
            << changed.first();
        EXPECT_EQ(entryRows(), format.entries + 1);
        EXPECT_EQ(ui.reviewAlerts, 0);
        EXPECT_EQ(ui.dateFormatAlerts, 0);
    }
}

// A statement overlapping one already imported brings only the new days, and a second identical line on a day the
// first statement had one of.
TEST_F(PreviewReimportTest, OverlappingStatementsAddOnlyWhatIsNew)
{
    const Format ofx = formats().at(1);
    const QByteArray january = ofxStatement({ { "20230110", "-50.00", "F1", "Grocer" },
        { "20230115", "1000.00", "F2", "Payroll" }, { "20230120", "-3.50", "F3", "Coffee" } });
    const QByteArray february = ofxStatement({ { "20230115", "1000.00", "F2", "Payroll" },
        { "20230120", "-3.50", "F3", "Coffee" }, { "20230120", "-3.50", "F3", "Coffee" },
        { "20230201", "-800.00", "F4", "Rent" }, { "20230210", "-3.50", "F5", "Coffee" } });
    Format five = ofx;
    five.entries = 5;
    importAndCommit(ofx, january);
    const QList<double> marked = importAndCommit(five, february);
    EXPECT_EQ(marked, (QList<double> { -3.50, -800.00, -3.50 }));
    EXPECT_EQ(ui.reviewAlerts, 0) << "the duplicates are one run at the start";

    // The union on disk: six rows, three coffees, two of them on 20 January.
    const QStringList stored = rows("entries");
    EXPECT_EQ(stored.size(), 6);
    const auto count = [&](const QString& text) {
        return std::count_if(stored.cbegin(), stored.cend(), [&](const QString& row) { return row.contains(text); });
    };
    EXPECT_EQ(count(QStringLiteral("Coffee")), 3);
    EXPECT_EQ(count(QStringLiteral("|20230120|")), 2);
}

// A QIF statement saved again with other line ends is the same statement: after the LF copy, the CR LF copy adds
// nothing. Entries an earlier release imported from the CR LF copy, with the digest of the record as it stood, match
// too.
TEST_F(PreviewReimportTest, AQIFCopyWithOtherLineEndsAddsNothing)
{
    const QByteArray lf = "!Type:Bank\nD1/2'03\nPCity Water\nT-45.00\n^\n\nD1/15'03\nPEmployer Inc\nT1,500.00\n^\n"
                          "D1/20'03\nPMarket\nT-100.00\nSFood\n$-60.00\nSGas\n$-40.00\n^\n";
    QByteArray crlf = lf;
    crlf.replace("\n", "\r\n");
    const Format qif = formats().at(0);
    EXPECT_EQ(importAndCommit(qif, lf).size(), 3);
    EXPECT_TRUE(importAndCommit(qif, crlf).isEmpty());
    EXPECT_EQ(entryRows(), 3);

    // What an earlier release stored for the CR LF copy: its raw digests.
    openDocument();
    LGRQIFImport earlier(QString::fromLatin1(crlf));
    QVariantList lines = earlier.parse().value(LGRImportKeys::entries).toList();
    for (QVariant& line : lines) {
        QVariantMap map = line.toMap();
        map[LGRImportKeys::digest] = map.take(LGRImportKeys::formerDigest);
        line = map;
    }
    FixedReader stored(QVariantMap { { LGRImportKeys::entries, lines } });
    ui.modal = nullptr; // commit
    ASSERT_EQ(runPreview(stored), 1);
    ASSERT_EQ(entryRows(), 3);
    EXPECT_TRUE(importAndCommit(qif, crlf).isEmpty());
    EXPECT_EQ(entryRows(), 3);
}

// Entries whose values could not be read are named before the window opens and cannot be marked for import until
// they are changed; a date that names no day does not pass for an early date of the wrong format.
TEST_F(PreviewReimportTest, UnreadableValuesAreNamedAndNeverCommittedAsTheyStand)
{
    const QString path = writeFile(QStringLiteral("bad.ofx"),
        ofxStatement({ { "20232001", "-5.00", "A", "Bad date" }, { "20230102", "DE89370400440532013000", "B", "Iban" },
            { "20230103", "-6.00", "C", "Fine" } }));
    auto reader = LGROFXImport::importWithContentsOfFile(path);
    ASSERT_TRUE(reader);
    reader->setImportAccount(0);
    ui.modal = [&](LGRImportPreviewController& preview) {
        EXPECT_EQ(preview.entries().size(), 3);
        EXPECT_EQ(preview.entriesToImport().size(), 1);
        preview.ImportEntry_ImportAll(); // all markable are marked: unmarks the one
        EXPECT_TRUE(preview.entriesToImport().isEmpty());
        preview.ImportEntry_ImportAll();
        preview.ImportEntry_Import(preview.entries());
        preview.ImportEntry_Import(preview.entries());
        for (const auto& entry : preview.entries())
            preview.toggleImport(entry->import() ? nullptr : entry);
        EXPECT_EQ(preview.entriesToImport().size(), 1) << "only the readable entry can be marked";
        // Changing the amount in the entry's sheet makes it the person's to import.
        for (const auto& entry : preview.entries()) {
            if (preview.unreadableValues(entry.get()).join(QString()).contains(QStringLiteral("DE89"))) {
                LGRImportPreviewSheetValues values;
                values.date = entry->date();
                values.amount = -7;
                values.toFrom = entry->toFrom();
                preview.storeSheetValues(*entry, values);
                EXPECT_TRUE(preview.unreadableValues(entry.get()).isEmpty());
            }
        }
        EXPECT_EQ(preview.entriesToImport().size(), 2);
        return preview.Import_OK() ? 1 : 0;
    };
    EXPECT_EQ(runPreview(*reader), 1);
    EXPECT_EQ(ui.unreadableSentences,
        (QStringList { QStringLiteral("The date \"20232001\" names no day."),
            QStringLiteral("The amount \"DE89370400440532013000\" is not a number.") }));
    EXPECT_EQ(ui.dateFormatAlerts, 0);
    EXPECT_EQ(ui.reviewAlerts, 0);
    const QStringList stored = rows("entries");
    ASSERT_EQ(stored.size(), 2);
    EXPECT_TRUE(stored.join(QString()).contains(QStringLiteral("Fine")));
    EXPECT_TRUE(stored.join(QString()).contains(QStringLiteral("Iban")));
}

// The QIF options controller runs the preview: a file dated 31 December 1969 asks about the date format, Go Back
// shows the options again and parses the file anew, and the import then lands once. An OFX statement has no date
// format to choose, so its dates are never asked about.
TEST_F(PreviewReimportTest, TheOptionsControllerRunsThePreview)
{
    const QString path = writeFile(QStringLiteral("old.qif"), "!Type:Bank\nD12/31/69\nPOld\nT-5.00\n^\n"
                                                              "D1/2/23\nPNew\nT-6.00\n^\n");
    int windows = 0;
    ui.dateFormatAnswers = { 1, 0 }; // Go Back, then Continue
    const std::optional<int32_t> run = importFile(path, [&windows](LGRImportOptionsController&) { ++windows; });
    ASSERT_TRUE(run);
    EXPECT_EQ(*run, 0);
    EXPECT_EQ(windows, 2);
    EXPECT_EQ(ui.dateFormatAlerts, 2);
    EXPECT_EQ(ui.modalRuns, 1);
    EXPECT_EQ(entryRows(), 2);

    ASSERT_TRUE(importFile(
        writeFile(QStringLiteral("old.ofx"), ofxStatement({ { "19691231", "-7.00", "A", "Old" } }))));
    EXPECT_EQ(ui.dateFormatAlerts, 2);
    EXPECT_EQ(entryRows(), 3);
}

} // namespace
} // namespace previewtest
