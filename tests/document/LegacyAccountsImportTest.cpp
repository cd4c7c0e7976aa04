#include "AccountsDocumentFixture.h"

#include "document/LGRLegacyAccountsImport.h"
#include "foundation/LGRCurrency.h"
#include "foundation/QKTemporaryDirectoryManager.h"
#include "foundation/QKUIIDAdditions.h"
#include "model/LGRAccount.h"
#include "model/LGRAccountEntry.h"
#include "model/LGRCategory.h"
#include "model/recurring/LGRAccountSchedule.h"
#include "model/recurring/LGRAccountSummary.h"
#include "platform/LWPropertyList.h"
#include "support/TestEnvironment.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QSet>

namespace {

using documenttest::AccountsDocumentTest;

QByteArray importSha1(const QByteArray& bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha1);
}

QString fixturePath(const char* name)
{
    return lwtest::testDataPath(QStringLiteral("legacy/") + QLatin1String(name));
}

// Every file below the folders, by path.
QSet<QString> filesIn(const QStringList& folders)
{
    QSet<QString> files;
    for (const QString& folder : folders) {
        QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (it.hasNext())
            files.insert(it.next());
    }
    return files;
}

// Whether any file below the folders holds the bytes (a password written in clear would).
bool anyFileHolds(const QStringList& folders, const QByteArray& bytes)
{
    for (const QString& path : filesIn(folders)) {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly) && file.readAll().contains(bytes))
            return true;
    }
    return false;
}

std::shared_ptr<LGRAccountEntry> entryDescribed(LGRAccount& account, const QString& description)
{
    for (const auto& entry : account.allEntries())
        if (entry->description() == description)
            return entry;
    return nullptr;
}

class LegacyAccountsImportTest : public AccountsDocumentTest {
protected:
    void SetUp() override
    {
        AccountsDocumentTest::SetUp();
        savedImportServices = LGRLegacyAccountsImportServices::shared();
        auto& services = LGRLegacyAccountsImportServices::shared();
        services.legacyPreferences = [this] { return legacyPreferences; };
        services.setLegacyPreferences = [this](const QVariantMap& updated) { legacyPreferences = updated; };
        temporaryBefore = temporaryFiles();
    }
    void TearDown() override
    {
        LGRLegacyAccountsImportServices::shared() = savedImportServices;
        AccountsDocumentTest::TearDown();
    }

    static QStringList temporaryFiles()
    {
        QStringList files = filesIn({ QKTemporaryDirectory() }).values();
        files.sort();
        return files;
    }
    QString packagePath(const QString& name = QStringLiteral("Converted")) const
    {
        return QDir(dir.path()).filePath(name + QStringLiteral(".lwaccounts"));
    }
    // Nothing was made: no package, no working copy or other file left in the temporary folder.
    void expectNothingMade(const QString& package)
    {
        EXPECT_FALSE(QFileInfo::exists(package));
        EXPECT_EQ(temporaryFiles(), temporaryBefore);
        QStringList leftBeside
            = QDir(QFileInfo(package).path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        leftBeside.removeAll(QStringLiteral("Accounts.plist"));
        EXPECT_TRUE(leftBeside.isEmpty()) << leftBeside.join(", ").toStdString();
    }

    LGRLegacyAccountsImportServices savedImportServices;
    QStringList temporaryBefore;
    // Where the user puts the new package (none: cancelled), and how often the save panel asked.
    std::optional<QString>& chosenPath = userInterface.chosenPath;
    int asked() const { return static_cast<int>(userInterface.savePanels.size()); }
    QVariantMap legacyPreferences;
};

TEST_F(LegacyAccountsImportTest, AccountsFileBecomesADocumentWithItsRecordsAndPasswordDigests)
{
    legacyPreferences = {
        { "selectedAccountNumber", 2 },
        { "accountPreferences", QVariantList { QVariantMap { { "accountNumber", 2 }, { "sortKey", "amount" } } } },
    };
    chosenPath = packagePath();
    // Opened like any document: the plain file is converted, after the user was told and chose the new package.
    int converted = 0;
    auto document = open(fixturePath("Accounts.plist"), &converted);
    ASSERT_EQ(converted, 1) << shownErrors.join(", ").toStdString();
    ASSERT_EQ(userInterface.alerts.size(), 1);
    EXPECT_TRUE(userInterface.alerts.first().statement.contains(
        QStringLiteral("needs to upgrade the data in \"Accounts.plist\"")));
    EXPECT_EQ(userInterface.alerts.first().buttons.first(), QStringLiteral("Continue"));
    EXPECT_EQ(asked(), 1);
    EXPECT_EQ(userInterface.savePanels.first().extension, QStringLiteral("lwaccounts"));
    EXPECT_EQ(document->fileURLPath(), *chosenPath);
    ASSERT_TRUE(QFileInfo(LGRAccountsDocument::packageDatabasePath(*chosenPath)).isFile());

    // Opened afresh from the package, the document holds what the file held.
    document.reset();
    int opened = 0;
    document = open(*chosenPath, &opened);
    ASSERT_EQ(opened, 1);
    const LGRAccountList accounts = document->accountsList();
    ASSERT_EQ(accounts.size(), 2);
    LGRAccount& checking = *accounts.at(0);
    LGRAccount& savings = *accounts.at(1);
    EXPECT_EQ(checking.name(), QStringLiteral("Everyday Checking"));
    EXPECT_EQ(savings.name(), QStringLiteral("Rainy Day Savings"));
    EXPECT_EQ(checking.allEntries().size(), 4);
    ASSERT_EQ(checking.schedules().size(), 2);
    QList<int32_t> committed;
    for (const auto& schedule : checking.schedules())
        for (const auto& occurrence : schedule->committedEntries())
            committed.append(occurrence.committedDate);
    std::sort(committed.begin(), committed.end());
    EXPECT_EQ(committed, QList<int32_t>({ 20240101, 20240201 }));
    EXPECT_EQ(checking.folders().size(), 1);

    // Passwords are digests: the document and the first account are locked, the empty password leaves it open.
    EXPECT_EQ(document->password(), importSha1("open sesame"));
    EXPECT_EQ(checking.password(), importSha1(QStringLiteral("pässword").toUtf8()));
    EXPECT_EQ(checking.password().size(), 20);
    EXPECT_FALSE(checking.authenticated());
    EXPECT_FALSE(savings.hasPassword());

    // Categories, the transfer between the two accounts, the lost transfer turned plain.
    const auto market = entryDescribed(checking, QStringLiteral("Corner Market"));
    ASSERT_TRUE(market);
    const auto groceries = document->categoryWithIdee(market->category());
    ASSERT_TRUE(groceries);
    EXPECT_EQ(groceries->name(), QStringLiteral("Groceries"));
    const auto out = entryDescribed(checking, QStringLiteral("To savings"));
    const auto in = entryDescribed(savings, QStringLiteral("From checking"));
    ASSERT_TRUE(out && in);
    EXPECT_EQ(document->entry_LinkedEntry(*out), in);
    EXPECT_EQ(document->entry_LinkedEntry(*in), out);
    const auto lost = entryDescribed(checking, QStringLiteral("Lost transfer"));
    ASSERT_TRUE(lost);
    EXPECT_EQ(document->entry_LinkedEntry(*lost), nullptr);

    // The file's currencies, its base currency matched by code, its smart folder and summaries in file order.
    EXPECT_EQ(document->currency()->code(), QStringLiteral("CAD"));
    EXPECT_TRUE(document->currencyWithCode(QStringLiteral("EUR")));
    EXPECT_EQ(document->smartFolders().size(), 1);
    ASSERT_TRUE(document->selectedSummary());
    EXPECT_EQ(document->selectedSummary()->name(), QStringLiteral("Everything"));

    // The legacy view state names its account, and the selected account is known by index.
    EXPECT_EQ(legacyPreferences.value("selectedAccountIndex").toInt(), 1);
    ASSERT_EQ(document->accountPreferences().size(), 1);
    EXPECT_EQ(QKNSDataAdditions::asUIID(document->accountPreferences().first().value("account").toByteArray()),
        savings.idee());

    // No password went anywhere in clear.
    const QStringList everywhere { dir.path(), QKTemporaryDirectory() };
    EXPECT_FALSE(anyFileHolds(everywhere, QStringLiteral("pässword").toUtf8()));
    EXPECT_FALSE(anyFileHolds(everywhere, "open sesame"));
}

// A 1.x file is upgraded in memory: its clear-text password never reaches a file, and its transfers survive.
TEST_F(LegacyAccountsImportTest, Version1xFileIsUpgradedWithoutWritingItsPasswords)
{
    // The first start's conversion has its package path prepared: it is taken once, without asking.
    int handedOver = 0;
    LGRAccountsDocumentServices::shared().takeFirstDocumentFilePath
        = [&] { return handedOver++ == 0 ? packagePath() : QString(); };
    int converted = 0;
    auto document = open(fixturePath("Accounts-1x.plist"), &converted);
    ASSERT_EQ(converted, 1);
    EXPECT_EQ(asked(), 0) << "a prepared path is taken without asking";
    EXPECT_TRUE(userInterface.alerts.isEmpty());
    EXPECT_EQ(document->fileURLPath(), packagePath());
    const LGRAccountList accounts = document->accountsList();
    ASSERT_EQ(accounts.size(), 2);
    EXPECT_EQ(accounts.at(0)->password(), importSha1("letmein-1x"));
    const auto out = entryDescribed(*accounts.at(0), QStringLiteral("Move to savings"));
    ASSERT_TRUE(out);
    EXPECT_EQ(document->entry_LinkedEntry(*out), entryDescribed(*accounts.at(1), QStringLiteral("From checking")));
    EXPECT_FALSE(anyFileHolds({ dir.path(), QKTemporaryDirectory() }, "letmein-1x"));
}

// A damaged or hostile file is refused with a clear error before the user is asked anything, and nothing is made.
TEST_F(LegacyAccountsImportTest, DamagedFilesAreRefusedAndLeaveNothingBehind)
{
    QTemporaryDir sources;
    const QString wrongType = sources.filePath("Accounts.plist");
    {
        QFile in(fixturePath("Accounts.plist"));
        ASSERT_TRUE(in.open(QIODevice::ReadOnly));
        QByteArray text = in.readAll();
        // A transfer whose link is text: the kind of value a crafted file would use to confuse the resolution.
        text.replace("<key>linkedEntry</key>\n\t\t\t\t\t<integer>1</integer>",
            "<key>linkedEntry</key>\n\t\t\t\t\t<string>1</string>");
        QFile out(wrongType);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(text);
    }
    const QString cases[] = { fixturePath("Accounts-damaged.plist"), wrongType, sources.filePath("missing.plist") };
    for (const QString& path : cases) {
        SCOPED_TRACE(path.toStdString());
        QKErrors::removeAllErrors();
        chosenPath = packagePath();
        auto document = newDocument();
        EXPECT_EQ(LGRLegacyAccountsImport::openLegacyAccountsFileAtPath(*document, path, std::nullopt), 0);
        EXPECT_TRUE(QKErrors::containsErrorNamed(QStringLiteral("unableToOpenDocument")));
        EXPECT_EQ(asked(), 0);
        EXPECT_TRUE(document->accountsList().isEmpty());
        expectNothingMade(*chosenPath);
    }
}

TEST_F(LegacyAccountsImportTest, DeclinedOrFailedConversionsLeaveNothingBehind)
{
    // The user declines, at the alert or at the save panel: -1, no error, nothing written, and the remembered
    // location is forgotten so that the next start does not ask again.
    int forgotten = 0;
    LGRAccountsDocumentServices::shared().forgetAccountsFileLocation = [&] { ++forgotten; };
    for (const int alertAnswer : { 1, 0 }) {
        SCOPED_TRACE(alertAnswer);
        userInterface.answer = alertAnswer;
        userInterface.savePanels.clear();
        chosenPath.reset();
        shownErrors.clear();
        int result = 0;
        auto declined = open(fixturePath("Accounts.plist"), &result);
        EXPECT_EQ(result, -1);
        EXPECT_TRUE(shownErrors.isEmpty());
        EXPECT_EQ(asked(), alertAnswer == 0 ? 1 : 0) << "the save panel comes only after Continue";
        expectNothingMade(packagePath());
    }
    EXPECT_EQ(forgotten, 2);
    userInterface.answer = 0;
    std::unique_ptr<LGRAccountsDocument> document;

    // The package cannot be written where it was asked for (its folder is a file): 0, with the error, and no
    // working copy or staging package left over.
    const QString notAFolder = QDir(dir.path()).filePath("not a folder");
    {
        QFile file(notAFolder);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    const QString target = QDir(notAFolder).filePath("Converted.lwaccounts");
    document = newDocument();
    EXPECT_EQ(
        LGRLegacyAccountsImport::openLegacyAccountsFileAtPath(*document, fixturePath("Accounts.plist"), target), 0);
    EXPECT_TRUE(QKErrors::hasActualErrors());
    EXPECT_FALSE(QFileInfo::exists(target));
    EXPECT_EQ(temporaryFiles(), temporaryBefore);

    // A prepared path that is taken already is not replaced.
    QKErrors::removeAllErrors();
    const QString taken = makePackage(QStringLiteral("Taken"));
    const auto bytes = [](const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    const QByteArray before = bytes(LGRAccountsDocument::packageDatabasePath(taken));
    ASSERT_FALSE(before.isEmpty());
    document = newDocument();
    EXPECT_EQ(
        LGRLegacyAccountsImport::openLegacyAccountsFileAtPath(*document, fixturePath("Accounts.plist"), taken), 0);
    EXPECT_TRUE(QKErrors::containsErrorNamed(QStringLiteral("unableToCreateDocument")));
    EXPECT_EQ(bytes(LGRAccountsDocument::packageDatabasePath(taken)), before);
    EXPECT_EQ(temporaryFiles(), temporaryBefore);
}

// What the file leaves out keeps the new document's defaults; what it holds replaces them.
TEST_F(LegacyAccountsImportTest, DefaultsGiveWayOnlyToWhatTheFileHolds)
{
    const QVariantList accounts { QVariantMap { { "name", "Only" }, { "version", 28 }, { "number", 1 } } };
    QTemporaryDir sources;
    const auto convert = [&](const QVariantMap& file, const QString& name) {
        const QString path = sources.filePath(name + ".plist");
        EXPECT_TRUE(LWPropertyList::writeXMLFile(file, path));
        auto document = newDocument();
        EXPECT_EQ(LGRLegacyAccountsImport::openLegacyAccountsFileAtPath(*document, path, packagePath(name)), 1);
        return document;
    };

    auto plain = convert({ { "accounts", accounts } }, "Plain");
    EXPECT_EQ(plain->smartFolders().size(), 2);
    EXPECT_FALSE(plain->summaries().isEmpty());
    const QString local = LGRAccountsDocument::localCurrencyCode();
    EXPECT_EQ(plain->currency()->code(), local.isEmpty() ? QStringLiteral("USD") : local);
    EXPECT_TRUE(plain->authenticated());
    EXPECT_EQ(plain->accountsList().size(), 1);

    auto emptied
        = convert({ { "accounts", accounts }, { "smartFolders", QVariantList() }, { "selectedAccountSummary", 1000 },
                      { "currency", QVariantMap { { "code", "XTS" } } }, { "password", "" } },
            "Emptied");
    EXPECT_TRUE(emptied->smartFolders().isEmpty());
    ASSERT_FALSE(emptied->summaries().isEmpty());
    EXPECT_EQ(emptied->selectedSummary(), emptied->summaries().first());
    EXPECT_EQ(emptied->currency()->code(), QStringLiteral("XTS"));
    EXPECT_TRUE(emptied->currencyWithCode(QStringLiteral("XTS")));
    EXPECT_TRUE(emptied->authenticated());
}

} // namespace
