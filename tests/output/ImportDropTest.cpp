#include "FileMenuFixture.h"

#include "foundation/QKStringEncodings.h"
#include "import/controllers/LGRImportOptionsController.h"

#include <QComboBox>

#include <QTemporaryDir>

using namespace filemenutest;

namespace {

class ImportDropTest : public FileMenuTest {
protected:
    void SetUp() override
    {
        FileMenuTest::SetUp();
        write(QStringLiteral("X.QIF"), "!Type:Bank\nD1/4/2026\nT-5.00\nPCorner shop\n^\n");
        // Each row here and in commas.csv has three fields: date, text and amount. The column
        // count of 3 therefore shows that the right separator was used.
        write(QStringLiteral("tabs.txt"), "1/4/2026\tTab row\t-5.00\n1/5/2026\tTab row 2\t-6.00\n");
        write(QStringLiteral("commas.csv"), "1/4/2026,Comma row,-5.00\n");
        // There is a header but no account inside, so this file ends in an alert and not in the
        // options window.
        write(QStringLiteral("empty.ofx"), "OFXHEADER:100\nDATA:OFXSGML\n\n<OFX>\n</OFX>\n");
        commands->hooks().keyboardModifiers = [this] { return modifiers; };
        commands->hooks().refresh = [this](bool) { ++refreshes; };
        commands->panels().runImportPanel
            = [this](int tag, const QString& folder, QWidget* accessory) -> std::optional<QString> {
            // Recorded as tag, space, folder, so a QIF panel opened at the test folder reads "1 "
            // followed by its path.
            panels << QStringLiteral("%1 %2").arg(tag).arg(folder);
            if (answerPanel)
                return answerPanel(accessory);
            return std::nullopt;
        };
        // The options window: what the controller read, then Cancel (nothing is written).
        commands->panels().runOptionsWindow = [this](int tag, LGRImportOptionsController& controller) {
            EXPECT_EQ(gate(), 1); // autosave and sync wait while the import runs
            QString read = QString::number(tag);
            // Only the text controller has columns to report: a QIF import is recorded as "1", a
            // text import with three fields as "2 columns 3".
            if (auto* text = dynamic_cast<LGRTextImportController*>(&controller))
                read += QStringLiteral(" columns %1").arg(text->columnCount());
            optionsShown << read;
            return int32_t(0);
        };
    }
    // The file is closed when the function returns, so its bytes are on disk before a caller uses
    // the path.
    QString write(const QString& name, const QByteArray& bytes)
    {
        QFile file(files.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    }

    QTemporaryDir files;
    // Read through the hook at the moment of the drop, so a test sets it beforehand to play a held
    // key.
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
    QStringList panels;
    QStringList optionsShown;
    int refreshes = 0;
    // While this is empty, the panel counts as cancelled.
    std::function<std::optional<QString>(QWidget* accessory)> answerPanel;
};

TEST_F(ImportDropTest, DropsRouteBySuffixAndHoldTheGateWhileTheyRun)
{
    // 10 is the tab-separated format. With it stored in the account, commas.csv must still split
    // into 3 columns, so the suffix has to win over the stored format.
    checking->setTextImportDataFormat(10);
    struct Case {
        const char* name;
        QStringList dropped;
        Qt::KeyboardModifiers modifiers;
        bool sheetUp;
        bool accepted;
        QStringList options;
        QStringList panels;
        QStringList alerts;
    };
    const QString folder = files.path();
    // Accepted tells only whether the drop was taken, not whether anything was imported: notes.pdf
    // is taken without effect, while two files or an open sheet are refused.
    const QList<Case> cases {
        { "QIF in capitals: no panel", { "X.QIF" }, Qt::NoModifier, false, true, { "1" }, {}, {} },
        { "QIF with Alt: the panel at the file", { "X.QIF" }, Qt::AltModifier, false, true, {}, { "1 " + folder }, {} },
        { "txt reads tab-separated", { "tabs.txt" }, Qt::NoModifier, false, true, { "2 columns 3" }, {}, {} },
        { "csv reads comma-separated", { "commas.csv" }, Qt::NoModifier, false, true, { "2 columns 3" }, {}, {} },
        { "OFX with Alt: still no panel", { "empty.ofx" }, Qt::AltModifier, false, true, {}, {},
            { "The file \"empty.ofx\" can't be imported because it doesn't contain any accounts." } },
        { "two files", { "X.QIF", "tabs.txt" }, Qt::NoModifier, false, false, {}, {}, {} },
        { "a sheet up", { "X.QIF" }, Qt::NoModifier, true, false, {}, {}, {} },
        { "an unknown kind: taken, nothing done", { "notes.pdf" }, Qt::NoModifier, false, true, {}, {}, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        modifiers = c.modifiers;
        // The hook refers to the loop's current case, so it is good for this pass only and each
        // pass installs a new one.
        commands->hooks().sheetIsUp = [&c] { return c.sheetUp; };
        // The records start empty for each case, but refreshes runs on through the whole table.
        optionsShown.clear();
        panels.clear();
        alerts.clear();
        QStringList paths;
        for (const QString& name : c.dropped)
            paths << files.filePath(name);
        EXPECT_EQ(commands->acceptFileDrop(paths), c.accepted);
        EXPECT_EQ(optionsShown, c.options);
        EXPECT_EQ(panels, c.panels);
        EXPECT_EQ(alerts, c.alerts);
        EXPECT_EQ(gate(), 0);
    }
    // A dropped file's format is read from its name; the account's stored format stays.
    EXPECT_EQ(checking->textImportDataFormat(), 10);
    // The total matches the three cases that reach the options window, X.QIF, tabs.txt and
    // commas.csv, although each of them is cancelled there.
    EXPECT_EQ(refreshes, 3);
}

// Each format's options controller is one for the whole process: every import of that format runs through it, it is
// lent the document and account for the run only, and an import of that format started meanwhile is turned away.
TEST_F(ImportDropTest, EachFormatRunsThroughItsOneSharedOptionsController)
{
    QList<LGRImportOptionsController*> controllers;
    QStringList nested;
    commands->panels().runOptionsWindow = [&](int, LGRImportOptionsController& controller) {
        controllers.append(&controller);
        EXPECT_EQ(controller.document(), document());
        EXPECT_EQ(controller.account(), checking.get());
        // Only the first window starts further drops; without this check the nested text import
        // would start them again. The nested QIF drop opens no window, so the count stays 1, then
        // the text import makes it 2.
        if (controllers.size() == 1) {
            // Lent already: a second QIF import finds it taken; a text import has a controller of its own.
            EXPECT_TRUE(commands->acceptFileDrop({ files.filePath(QStringLiteral("X.QIF")) }));
            nested << QString::number(controllers.size());
            EXPECT_TRUE(commands->acceptFileDrop({ files.filePath(QStringLiteral("commas.csv")) }));
            nested << QString::number(controllers.size());
        }
        return int32_t(0);
    };
    ASSERT_TRUE(commands->acceptFileDrop({ files.filePath(QStringLiteral("X.QIF")) }));
    // The second drop runs after the first has ended and must get a window again, which makes the
    // third entry in the list.
    ASSERT_TRUE(commands->acceptFileDrop({ files.filePath(QStringLiteral("X.QIF")) }));
    EXPECT_EQ(nested, (QStringList { "1", "2" }));
    ASSERT_EQ(controllers.size(), 3);
    LGRQIFImportController& qif = LGRFileMenuCommands::sharedQIFImportController();
    EXPECT_EQ(controllers.at(0), &qif);
    EXPECT_EQ(controllers.at(1), &LGRFileMenuCommands::sharedTextImportController());
    EXPECT_EQ(controllers.at(2), &qif);
    // Given back after the run: it holds no document that may close.
    EXPECT_FALSE(qif.document());
    EXPECT_FALSE(qif.account());
    EXPECT_FALSE(qif.import());
    EXPECT_EQ(gate(), 0);
}

TEST_F(ImportDropTest, ConfirmedPanelStoresItsChoicesInTheAccount)
{
    // Both values differ from what the panel will pick below, so a stored choice can't be mistaken
    // for the starting state.
    checking->setTextImportDataFormat(0);
    checking->setTextImportEncoding(QKUTF8StringEncoding);
    // Cancelled: nothing changes.
    commands->importMenu(LGRFileMenuCommands::ImportText);
    EXPECT_EQ(checking->textImportDataFormat(), 0);
    // Confirmed with tab-separated values in Windows Latin 1: stored, and the file read so.
    answerPanel = [this](QWidget* accessory) -> std::optional<QString> {
        auto boxes = accessory->findChildren<QComboBox*>();
        // The first pop-up holds the encodings, the second the data formats.
        EXPECT_EQ(boxes.size(), 2);
        boxes[0]->setCurrentIndex(boxes[0]->findData(QVariant::fromValue<qulonglong>(QKWindowsCP1252StringEncoding)));
        // The index is not the stored number: index 1 ends up in the account as format 10.
        boxes[1]->setCurrentIndex(1);
        return files.filePath(QStringLiteral("tabs.txt"));
    };
    commands->importMenu(LGRFileMenuCommands::ImportText);
    EXPECT_EQ(checking->textImportDataFormat(), 10);
    EXPECT_EQ(checking->textImportEncoding(), uint64_t(QKWindowsCP1252StringEncoding));
    EXPECT_EQ(optionsShown, QStringList { "2 columns 3" });
    EXPECT_EQ(gate(), 0);

    // Text that is also valid UTF-8: the encoding the panel only offered gives way to UTF-8; one the person changed
    // the pop-up to for this file holds.
    const QString utf8 = write(QStringLiteral("utf8.txt"), "1/4/2026\tCaf\xC3\xA9\t-5.00\n");
    QList<uint64_t> used;
    commands->panels().runOptionsWindow = [&](int, LGRImportOptionsController& controller) {
        used << static_cast<LGRTextImportController&>(controller).usedEncoding();
        return int32_t(0);
    };
    // The order matters. The account already holds Windows Latin 1 from the import above, so
    // picking it again changes nothing and UTF-8 is used. Mac Roman differs from the stored value,
    // so it counts as the person's choice and holds.
    for (const uint64_t picked : { uint64_t(QKWindowsCP1252StringEncoding), uint64_t(QKMacOSRomanStringEncoding) }) {
        answerPanel = [&](QWidget* accessory) -> std::optional<QString> {
            auto* box = accessory->findChildren<QComboBox*>().value(0);
            box->setCurrentIndex(box->findData(QVariant::fromValue<qulonglong>(picked)));
            return utf8;
        };
        commands->importMenu(LGRFileMenuCommands::ImportText);
    }
    EXPECT_EQ(used, (QList<uint64_t> { QKUTF8StringEncoding, QKMacOSRomanStringEncoding }));
}

TEST_F(ImportDropTest, NoCurrentAccountImportsNothing)
{
    current.reset();
    // The drop is still taken, as with an unknown suffix, but neither a panel nor an options
    // window follows.
    EXPECT_TRUE(commands->acceptFileDrop({ files.filePath(QStringLiteral("X.QIF")) }));
    commands->importMenu(LGRFileMenuCommands::ImportOFX);
    EXPECT_TRUE(optionsShown.isEmpty());
    EXPECT_TRUE(panels.isEmpty());
    EXPECT_EQ(gate(), 0);
}

// Case doesn't matter, and 0 means that no import fits. "quickendata" begins like the "quicken"
// names yet has its own tag, 4, while "quicken2017" shares 5 with plain "quicken". A bare "qif"
// has no dot, so it has no suffix and gives 0.
TEST_F(ImportDropTest, SuffixTable)
{
    const QList<std::pair<const char*, int>> cases {
        { "a.qif", 1 },
        { "a.QMTF", 1 },
        { "a.ofx", 3 },
        { "a.QFX", 3 },
        { "a.txt", 2 },
        { "a.CSV", 2 },
        { "a.quickendata", 4 },
        { "a.quicken", 5 },
        { "a.quicken2017", 5 },
        { "a.pdf", 0 },
        { "qif", 0 },
    };
    for (const auto& [name, tag] : cases)
        EXPECT_EQ(LGRFileMenuCommands::importTagForPath(QString::fromLatin1(name)), tag) << name;
}

} // namespace
