/*
 * Checks text and QIF export from the menu command to the bytes on disk, and back again through
 * the import readers. The fixture adds a euro account and a locked one to the document of the file
 * menu tests and replaces the export panel with a function that sets options and returns a path.
 * Each export therefore needs its panel answer installed before the command runs. The results are
 * checked three ways: by searching the bytes, by comparing them with stored files, and by reading
 * them back in.
 */
#include "FileMenuFixture.h"

#include "preferences/LGRPreferences.h"
#include "foundation/LGRCurrency.h"
#include "foundation/QKStringEncodings.h"
#include "import/readers/LGRQIFImport.h"
#include "import/readers/LGRTextImport.h"
#include "output/LGRExportAccessoryView.h"

#include <QComboBox>
#include <QTemporaryDir>

using namespace filemenutest;

namespace {

// Golden files live in tests/data/output; LW_UPDATE_GOLDEN=1 writes them anew from what the program writes (then
// read them before committing).
QByteArray golden(const QString& name, const QByteArray& actual)
{
    const QString path = QStringLiteral(LW_SOURCE_DIR "/tests/data/output/") + name;
    // In this mode the bytes are written first and then read back, so the comparison in the test
    // matches itself and proves nothing about the content.
    if (qEnvironmentVariableIntValue("LW_UPDATE_GOLDEN")) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(actual);
    }
    return readAll(path);
}

class ExportTest : public FileMenuTest {
protected:
    void SetUp() override
    {
        // The base set-up has to come first, because the lines below already use its document.
        FileMenuTest::SetUp();
        savings = documenttest::addAccount(*document(), QStringLiteral("Savings"));
        // Savings keeps euros, each worth two of the document's own units.
        const auto euro = std::make_shared<LGRCurrency>(QStringLiteral("EUR"), QStringLiteral("Euro"),
            QString::fromUtf8("€"), true, QStringLiteral(","), QStringLiteral("."), 2.0, 0);
        savings->setCurrency(euro);
        // At two units a euro, this 250.00 must appear as 500.00 in an export of all accounts.
        addEntry(savings, 20260105, 250.0, QStringLiteral("Transfer in"));
        locked = documenttest::addAccount(*document(), QStringLiteral("Private"));
        addEntry(locked, 20260106, -99.0, QStringLiteral("Secret"));
        // The entry goes in before the account is locked, so there is something that must not turn
        // up in an export.
        locked->setAuthenticated(false);
        preferences = LGRPreferences::sharedPreferences();
        // The preferences are one shared object. Setting both date formats here keeps the exported
        // dates, and with them the stored files, independent of settings left by other tests.
        preferences->setTextExportDateFormat(QStringLiteral("M/d/yyyy"));
        preferences->setQIFExportDateFormat(QStringLiteral("M/d/yyyy"));
    }

    // Answers the export panel: the options set by `choose` on the panel's view, the file written to `name`.
    void answerPanel(const QString& name, std::function<void(LGRExportAccessoryView&)> choose)
    {
        // The lambda runs later, when a command opens the panel, so name and choose are captured
        // by value; this ties it to the fixture's lifetime.
        commands->panels().runExportPanel
            = [this, name, choose](const LGRFilePanels::SavePanel& panel, QWidget* accessory) {
                  panels << panel;
                  // The offered rows are those of the latest panel, while panels keeps one record
                  // for every panel answered.
                  offered.clear();
                  // The cast is unchecked and relies on the export commands passing their own
                  // options view as the accessory.
                  auto* view = static_cast<LGRExportAccessoryView*>(accessory);
                  // The titles are collected before choose runs, so they show the panel as it was
                  // opened.
                  for (int row = 0; row < view->accountsBox()->count(); ++row)
                      offered << view->accountsBox()->itemText(row);
                  choose(*view);
                  return std::optional<QString>(out.filePath(name));
              };
    }

    std::shared_ptr<LGRAccount> savings;
    std::shared_ptr<LGRAccount> locked;
    LGRPreferences* preferences = nullptr;
    QTemporaryDir out;
    QList<LGRFilePanels::SavePanel> panels;
    QStringList offered;
};

void chooseRow(LGRExportAccessoryView& view, const QString& title)
{
    // A title that is not offered gives index -1, which clears the selection instead of keeping
    // the old one.
    view.accountsBox()->setCurrentIndex(view.accountsBox()->findText(title));
}

TEST_F(ExportTest, WritesTheChosenRowsInTheChosenEncoding)
{
    // The list shows the third entry before the first, so an export in account order would be told
    // apart from one in list order.
    showRegister({ checking->allEntries().at(2), checking->allEntries().at(0) });
    // The tag picks the menu command, choose runs while the panel is open, and check receives the
    // finished bytes.
    struct Case {
        const char* name;
        int tag;
        std::function<void(LGRExportAccessoryView&)> choose;
        std::function<void(const QByteArray&)> check;
    };
    // The encodings show in single characters. In Windows Latin 1 é is the byte E9 and Ω has no
    // code, so it becomes "?". UTF-16 output must start with a byte order mark, in either order.
    // The unknown number 123456 ends up as UTF-8, where é is C3 A9. The QIF checks include the M
    // that starts a memo line.
    const QList<Case> cases {
        { "all_accounts_tab_cp1252.txt", LGRFileMenuCommands::ExportText,
            [](LGRExportAccessoryView& view) {
                chooseRow(view, QStringLiteral("All Accounts"));
                static_cast<LGRTextExportAccessoryView&>(view).setDataFormat(10);
                view.setEncoding(QKWindowsCP1252StringEncoding);
            },
            [](const QByteArray& bytes) {
                EXPECT_TRUE(bytes.contains("Caf\xE9 au lait"));
                EXPECT_TRUE(bytes.contains("?mega books")); // no Ω in Windows Latin 1
                EXPECT_FALSE(bytes.contains("Secret")); // the locked account stays out
                EXPECT_EQ(bytes.count("Date\tAccount"), 1); // one header for all accounts
                EXPECT_TRUE(bytes.contains("Transfer in\t\t\t\tNo\tNo\t500.00")); // euros in the document's currency
            } },
        { "search_results_comma_utf8.csv", LGRFileMenuCommands::ExportText,
            [](LGRExportAccessoryView& view) {
                chooseRow(view, QStringLiteral("Current Search Results"));
                static_cast<LGRTextExportAccessoryView&>(view).setDataFormat(0);
                view.setEncoding(QKUTF8StringEncoding);
            },
            [](const QByteArray& bytes) {
                // Trimming removes the final line break, which would otherwise add an empty fourth
                // line to the split.
                const QList<QByteArray> lines = bytes.trimmed().split('\n');
                ASSERT_EQ(lines.size(), 3); // the header and the list's two rows, in its order
                EXPECT_TRUE(lines[1].contains("mega books"));
                EXPECT_TRUE(lines[2].contains("Opening pay"));
                EXPECT_FALSE(bytes.contains("Starting Balance"));
            } },
        { "checking_utf16.qif", LGRFileMenuCommands::ExportQIF,
            [](LGRExportAccessoryView& view) {
                chooseRow(view, QStringLiteral("Checking"));
                view.setEncoding(QKUnicodeStringEncoding);
            },
            [](const QByteArray& bytes) {
                ASSERT_GE(bytes.size(), 2);
                EXPECT_TRUE(bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF"));
                const auto text = QKStringEncodings::stringWithDataEncoding(bytes, QKUnicodeStringEncoding);
                ASSERT_TRUE(text);
                EXPECT_TRUE(text->contains(QStringLiteral("MΩmega books")));
            } },
        { "checking_unknown_encoding.qif", LGRFileMenuCommands::ExportQIF,
            [](LGRExportAccessoryView& view) {
                chooseRow(view, QStringLiteral("Checking"));
                view.setEncoding(123456);
            },
            [](const QByteArray& bytes) { EXPECT_TRUE(bytes.contains("MCaf\xC3\xA9 au lait")); } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Installed anew for every case, since the file name and the options belong to the answer.
        answerPanel(QString::fromLatin1(c.name), c.choose);
        commands->exportMenu(c.tag);
        const QByteArray bytes = readAll(out.filePath(QString::fromLatin1(c.name)));
        c.check(bytes);
        // The searches above name the point that failed; this comparison catches any other change
        // in the file.
        EXPECT_EQ(bytes, golden(QStringLiteral("exports/") + QString::fromLatin1(c.name), bytes));
    }
    // The locked account is offered, but cannot be picked.
    EXPECT_TRUE(offered.contains(QStringLiteral("Private (Locked)")));
    // The first panel belongs to a text export. It was recorded before its options were set, so
    // csv is the extension first suggested, although that case goes on to choose tabs.
    EXPECT_EQ(panels.first().name, QStringLiteral("%1 Export").arg(LWBundle::bundleName()));
    EXPECT_EQ(panels.first().extension, QStringLiteral("csv"));
}

TEST_F(ExportTest, RefusalsAndFailuresWriteNothing)
{
    // The locked account in front: refused, nothing written.
    current = locked;
    // This choice follows whichever account is in front, which is the locked one at this point.
    preferences->setTextExportAccount(LGRExportChoice::CurrentAccount);
    // An empty answer leaves the view as the preferences set it up.
    answerPanel(QStringLiteral("locked.csv"), [](LGRExportAccessoryView&) {});
    EXPECT_FALSE(commands->exportText());
    EXPECT_EQ(alerts, QStringList { "The account is locked." });
    EXPECT_FALSE(QFile::exists(out.filePath(QStringLiteral("locked.csv"))));

    // Under the schedules tab no entry list is in front: no search results to offer.
    current = checking;
    // With the list gone there is nothing the search results row could refer to, but the account
    // itself can still be exported.
    listInFront.reset();
    answerPanel(QStringLiteral("schedules.csv"), [](LGRExportAccessoryView&) {});
    EXPECT_TRUE(commands->exportText());
    EXPECT_FALSE(offered.contains(QStringLiteral("Current Search Results")));

    // A folder that cannot take the file: the error with its path, no file.
    shelltest::shownErrors.clear();
    // Set directly rather than through answerPanel, as the view is not needed; the path lies in a
    // folder that does not exist.
    commands->panels().runExportPanel = [this](const LGRFilePanels::SavePanel&, QWidget*) {
        return std::optional<QString>(out.filePath(QStringLiteral("missing/folder/x.qif")));
    };
    EXPECT_FALSE(commands->exportQIF());
    EXPECT_EQ(shelltest::shownErrors, QStringList { "unableToCreateFile" });
    // Looks for the outer folder, so a failed export may not leave newly made folders behind
    // either.
    EXPECT_FALSE(QFileInfo::exists(out.filePath(QStringLiteral("missing"))));
}

TEST_F(ExportTest, ExportsReadBackThroughTheImportReaders)
{
    answerPanel(QStringLiteral("back.qif"), [](LGRExportAccessoryView& view) {
        chooseRow(view, QStringLiteral("Checking"));
        view.setEncoding(QKUTF8StringEncoding);
    });
    ASSERT_TRUE(commands->exportQIF());
    LGRQIFImport qif;
    // The bytes are decoded as UTF-8, the encoding chosen in the panel above; the two have to
    // agree or the accented names would not match.
    qif.setDataString(QString::fromUtf8(readAll(out.filePath(QStringLiteral("back.qif")))));
    const QVariantList entries = qif.parse().value(QStringLiteral("entries")).toList();
    QStringList payees;
    for (const QVariant& entry : entries)
        payees << entry.toMap().value(QStringLiteral("toFrom")).toString()
                + entry.toMap().value(QStringLiteral("description")).toString();
    EXPECT_EQ(payees.size(), 4); // the starting balance as an entry, and the three entries
    for (const char* payee : { "Opening pay", "Café au lait", "Ωmega books" })
        EXPECT_TRUE(payees.contains(QString::fromUtf8(payee))) << payee << " in " << payees.join(", ").toStdString();

    // All accounts as QIF: every unlocked account's block, each with its own entries.
    answerPanel(QStringLiteral("all.qif"), [](LGRExportAccessoryView& view) {
        chooseRow(view, QStringLiteral("All Accounts"));
        view.setEncoding(QKUTF8StringEncoding);
    });
    ASSERT_TRUE(commands->exportQIF());
    LGRQIFImport all;
    all.setDataString(QString::fromUtf8(readAll(out.filePath(QStringLiteral("all.qif")))));
    all.parse();
    // Private is locked and must be missing from the names.
    EXPECT_EQ(all.accountNames(), QStringList({ "Checking", "Savings" }));
    EXPECT_EQ(all.entriesForAccountWithName(QStringLiteral("Checking")).size(), 4);
    // The starting balance and the one transfer; entries that slipped into the wrong account's
    // block would change both counts.
    EXPECT_EQ(all.entriesForAccountWithName(QStringLiteral("Savings")).size(), 2);

    // Text as the text reader reads it: the header and one row an entry, the same fields in the same places.
    answerPanel(QStringLiteral("back.txt"), [](LGRExportAccessoryView& view) {
        chooseRow(view, QStringLiteral("Checking"));
        static_cast<LGRTextExportAccessoryView&>(view).setDataFormat(10);
        view.setEncoding(QKUTF8StringEncoding);
    });
    ASSERT_TRUE(commands->exportText());
    LGRTextImport text(QString::fromUtf8(readAll(out.filePath(QStringLiteral("back.txt")))));
    text.setDataFormat(10);
    const QList<QStringList> lines = text.lines();
    ASSERT_EQ(lines.size(), 5); // the header, the starting balance and three entries
    // The fields are found by position: 3 is the description, 9 the amount and 13 the balance.
    // Asking with value() gives an empty text if a row is too short, so the test fails instead of
    // running past the end.
    EXPECT_EQ(lines[0].value(3), QStringLiteral("Description"));
    // Row 0 is the header and row 1 the starting balance, so the second entry is row 3 and the
    // last one row 4.
    EXPECT_EQ(lines[3].value(3), QString::fromUtf8("Café au lait"));
    EXPECT_EQ(lines[3].value(9), QStringLiteral("-12.50"));
    EXPECT_EQ(lines[4].value(13), QStringLiteral("47.50")); // the running balance
}

} // namespace
