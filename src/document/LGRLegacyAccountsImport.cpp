/*
 * Converts a legacy accounts property list into a new accounts package and leaves that package
 * open in the caller's document. The file is read, checked and upgraded in memory, the target path
 * is settled, and only then is a new document built in a staging package, filled by
 * load_PreDatabase, saved to the working copy and the target, and opened again from there. These
 * steps change the one document passed in, so a failed build empties its account lists and its
 * file path before returning. Reasons for refusing a file or a record go to QKErrors, while the
 * return values only tell how the run ended.
 */
#include "document/LGRLegacyAccountsImport.h"

#include "document/LGRAccountsDocument.h"
#include "document/LGRAccountsDocumentServices.h"
#include "document/LGRDocumentUserInterface.h"
#include "document/LGRLegacyAccountsFile.h"
#include "document/LGRWholeDocumentWrites.h"
#include "foundation/LGRCurrency.h"
#include "foundation/QKErrorController.h"
#include "foundation/QKHooks.h"
#include "foundation/QKLog.h"
#include "foundation/QKTemporaryDirectoryManager.h"
#include "foundation/QKUIIDAdditions.h"
#include "model/LGRAccount.h"
#include "model/LGRCategory.h"
#include "model/recurring/LGRAccountSummary.h"
#include "model/recurring/LGRFilter.h"
#include "platform/LWBundle.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>
#include <algorithm>

LGRLegacyAccountsImportServices& LGRLegacyAccountsImportServices::shared()
{
    static LGRLegacyAccountsImportServices services;
    return services;
}

QStringList LGRLegacyAccountsImportServices::missingHooks() const
{
    // The list below must name each hook. The three members are std::function objects of one size,
    // so a member added to the struct without an entry here changes its size and stops the build.
    static_assert(sizeof(LGRLegacyAccountsImportServices) == 3 * sizeof(std::function<void()>));
    return QKMissingHooks({ { bool(legacyPreferences), "legacyPreferences" },
        { bool(setLegacyPreferences), "setLegacyPreferences" },
        { bool(accountPreferencesWithDictionary), "accountPreferencesWithDictionary" } });
}

namespace LGRLegacyAccountsImport {

namespace {

QString trImport(const char* english)
{
    return QCoreApplication::translate("LGRAccountsDocument", english);
}

void refuseFile(const QString& legacyPath, const QString& why)
{
    QString details = trImport("The document %1 is not a valid Accounts document.").arg(legacyPath);
    if (!why.isEmpty())
        details += QStringLiteral("\n\n") + why;
    QKErrors::addErrorNamedDetails(QStringLiteral("unableToOpenDocument"), details);
    QKLog(QStringLiteral("not valid:  %1").arg(why));
}

// The base currency of a 1.x file: the locale's currency (or "USD") as the new document's list holds it.
std::optional<QVariantMap> baseCurrencyFor1xFile()
{
    // None comes back when the code is not among the default currencies. The upgrade then gets no
    // base currency, and load_PreDatabase picks one through chooseBaseCurrency if the converted
    // file names none.
    QString code = LGRAccountsDocument::localCurrencyCode();
    if (code.isEmpty())
        code = QStringLiteral("USD");
    for (const auto& currency : LGRAccountsDocument::defaultCurrencies())
        if (currency->code() == code)
            return currency->asDictionary();
    return std::nullopt;
}

void forgetLists(LGRAccountsDocument& document)
{
    // Runs before a conversion and again when a build fails, so that earlier accounts and their
    // password do not linger in the document. Categories, currencies, smart folders and summaries
    // are not cleared here.
    document.accountsList().clear();
    document.accounts_Visible().clear();
    document.accounts_Hidden().clear();
    document.resetAllAccountsEntries();
    document.setPassword(std::nullopt);
}

void sortCategories(LGRAccountsDocument& document)
{
    auto& categories = document.categories();
    // nameIsGreaterThan is used as a three-way comparison: a result below zero puts a before b.
    // The stable sort keeps categories that compare equal in their earlier order.
    std::stable_sort(categories.begin(), categories.end(),
        [](const auto& a, const auto& b) { return a->nameIsGreaterThan(*b) < 0; });
    document.recacheAllCategories();
}

void sortCurrencies(LGRAccountsDocument& document)
{
    auto& currencies = document.currencies();
    std::stable_sort(currencies.begin(), currencies.end(),
        [](const auto& a, const auto& b) { return a->codeIsGreaterThan(*b) < 0; });
}

bool refuseRecord(const char* english, const QString& name)
{
    QKErrors::addErrorNamedDetails(QStringLiteral("unableToOpenDocument"), trImport(english).arg(name));
    return false;
}

// The record readers pass over a record they cannot make; in a conversion that would lose the user's data
// without a word, so what the account holds is compared with what its dictionary listed.
QString recordsNotMade(const QVariantMap& dictionary, LGRAccount& account)
{
    const auto count = [&](const QString& key) { return dictionary.value(key).toList().size(); };
    // Entries are listed both directly under the account and inside its folders, and allEntries is
    // measured against the sum. With 3 direct entries and folders of 2 and 4 the account must hold
    // at least 9; with 8 the result is "entries". More than expected is accepted here and below.
    qsizetype entries = count(QStringLiteral("entries"));
    for (const QVariant& folder : dictionary.value(QStringLiteral("folders")).toList())
        entries += folder.toMap().value(QStringLiteral("entries")).toList().size();
    if (account.allEntries().size() < entries)
        return trImport("entries");
    if (account.types().size() < count(QStringLiteral("types")))
        return trImport("entry types");
    if (account.schedules().size() < count(QStringLiteral("schedules")))
        return trImport("schedules");
    if (account.summaries().size() < count(QStringLiteral("summaries")))
        return trImport("account summaries");
    if (account.smartFolders().size() < count(QStringLiteral("smartFolders")))
        return trImport("smart folders");
    if (account.folders().size() < count(QStringLiteral("folders")))
        return trImport("folders");
    return QString();
}

} // namespace

// Works through the converted dictionary in a fixed order: the base currency is looked up in the
// currency list, so it comes after it, and accounts come last, when the document they are made for
// already has its categories, currencies, smart folders and summaries. A false result can leave
// the document partly filled; openLegacyAccountsFileAtPath then gives it up through fail.
bool load_PreDatabase(LGRAccountsDocument& document, const QVariantMap& converted, const QVariantMap& legacyPreferences)
{
    auto& services = LGRLegacyAccountsImportServices::shared();

    if (legacyPreferences.value(QStringLiteral("accountPreferences")).typeId() == QMetaType::QVariantList) {
        QList<QVariantMap> records;
        for (const QVariant& state : legacyPreferences.value(QStringLiteral("accountPreferences")).toList()) {
            const QVariantMap dictionary = state.toMap();
            // A view state whose account is not in the file names nothing in the new document.
            if (!dictionary.contains(QStringLiteral("account")))
                continue;
            records.append(services.accountPreferencesWithDictionary
                    ? services.accountPreferencesWithDictionary(dictionary)
                    : dictionary);
        }
        document.accountPreferences() = records;
    }

    const QVariantList categories = converted.value(QStringLiteral("categories")).toList();
    // An empty or missing list keeps the categories the document already has. A new list replaces
    // them only once every category in it could be made.
    if (!categories.isEmpty()) {
        QList<std::shared_ptr<LGRCategory>> made;
        for (const QVariant& dictionary : categories) {
            auto category = LGRCategory::categoryWithDictionary(dictionary.toMap());
            if (!category)
                return refuseRecord("The category \"%1\" could not be converted.",
                    dictionary.toMap().value(QStringLiteral("name")).toString());
            made.append(category);
        }
        document.categories() = made;
    }
    sortCategories(document);

    if (converted.contains(QStringLiteral("currencies"))) {
        const QVariantList currencies = converted.value(QStringLiteral("currencies")).toList();
        if (!currencies.isEmpty()) {
            QList<std::shared_ptr<LGRCurrency>> made;
            for (const QVariant& dictionary : currencies)
                made.append(std::make_shared<LGRCurrency>(dictionary.toMap()));
            document.currencies() = made;
        }
        sortCurrencies(document);
    }

    std::shared_ptr<LGRCurrency> base;
    if (converted.value(QStringLiteral("currency")).typeId() == QMetaType::QVariantMap) {
        auto made = std::make_shared<LGRCurrency>(converted.value(QStringLiteral("currency")).toMap());
        // A currency already in the list wins over the one just made, so the base currency and the
        // list share one object. If the file names EUR and the list has EUR, the listed one is
        // used, rate included, and the new one is dropped; if not, the new one joins the list,
        // which is then sorted again.
        base = document.currencyWithCode(made->code());
        if (!base) {
            base = made;
            document.currencies().append(made);
            sortCurrencies(document);
        }
    }
    if (!base)
        base = document.chooseBaseCurrency();
    document.setCurrency(base);

    if (converted.contains(QStringLiteral("smartFolders"))) {
        // Unlike with categories, the key alone decides: an empty list here removes the smart
        // folders the document already has.
        document.removeAllSmartFolders();
        for (const QVariant& dictionary : converted.value(QStringLiteral("smartFolders")).toList()) {
            auto filter = LGRFilter::filterWithDictionary(dictionary.toMap());
            if (!filter)
                return refuseRecord("The smart folder \"%1\" could not be converted.",
                    dictionary.toMap().value(QStringLiteral("name")).toString());
            document.addSmartFolder(filter);
        }
    }

    const auto saveFilterSettings = LGRAccountsDocumentServices::shared().saveFilterSettings;
    // The filter settings are taken over only when the hook is installed and says yes; the hook is
    // tested first because calling an empty std::function throws.
    if (saveFilterSettings && saveFilterSettings()
        && converted.value(QStringLiteral("allAccountsFilter")).typeId() == QMetaType::QVariantMap) {
        const QVariantMap settings = converted.value(QStringLiteral("allAccountsFilter")).toMap();
        const std::pair<const char*, int32_t*> integers[] = {
            { "allAccountsFilterType", &document.allAccountsFilterType },
            { "allAccountsResolvedFilterType", &document.allAccountsResolvedFilterType },
            { "allAccountsTaxDeductibleFilterType", &document.allAccountsTaxDeductibleFilterType },
            { "allAccountsReconciledFilterType", &document.allAccountsReconciledFilterType },
            { "allAccountsDateFilterType", &document.allAccountsDateFilterType },
            { "allAccountsDateFilterStartDate", &document.allAccountsDateFilterStartDate },
            { "allAccountsDateFilterEndDate", &document.allAccountsDateFilterEndDate },
        };
        // A key that is absent leaves its field untouched, while a present value that is no number
        // becomes 0 through toInt.
        for (const auto& [key, field] : integers)
            if (settings.contains(QLatin1String(key)))
                *field = settings.value(QLatin1String(key)).toInt();
        if (settings.contains(QStringLiteral("allAccountsFilterData")))
            document.allAccountsFilterData = settings.value(QStringLiteral("allAccountsFilterData")).toString();
    }

    const QVariantList summaries = converted.value(QStringLiteral("accountSummaries")).toList();
    if (!summaries.isEmpty()) {
        QList<std::shared_ptr<LGRAccountSummary>> made;
        for (const QVariant& dictionary : summaries) {
            const QVariantMap options = dictionary.toMap();
            auto summary = LGRAccountSummary::summaryWithOptionsDictionaryEntries(&options, {});
            if (!summary)
                return refuseRecord("The account summary \"%1\" could not be converted.",
                    dictionary.toMap().value(QStringLiteral("name")).toString());
            made.append(summary);
        }
        // The file's order stands: the selected index below refers to it.
        document.summaries() = made;
    }
    if (converted.contains(QStringLiteral("selectedAccountSummary"))) {
        const int64_t index = converted.value(QStringLiteral("selectedAccountSummary")).toLongLong();
        // An index outside the list falls back to 0: with 3 summaries 2 stays 2, while 3 and -1
        // become 0.
        document.selectSummaryAtIndex(index >= 0 && index < document.summaries().size() ? index : 0);
    }

    for (const QVariant& element : converted.value(QStringLiteral("accounts")).toList()) {
        QVariantMap dictionary = element.toMap();
        // isVersion1xFile looks only at the first account, so accounts here can still be of
        // different versions and each is brought up to date. Those of a 1.x file have been through
        // this once already, so the update must cope with a dictionary that is current. It works
        // on a copy; the converted dictionary stays as it was.
        LGRAccount::updateAccountDictionary(dictionary);
        auto account = LGRAccount::accountWithDictionary(dictionary, &document);
        if (!account)
            return refuseRecord(
                "The account \"%1\" could not be converted.", dictionary.value(QStringLiteral("name")).toString());
        if (QKIdeeIsNull(account->idee()))
            account->setIdee(document.nextIdee());
        if (const QString lost = recordsNotMade(dictionary, *account); !lost.isEmpty()) {
            QKErrors::addErrorNamedDetails(QStringLiteral("unableToOpenDocument"),
                trImport("Some %1 of the account \"%2\" could not be converted.")
                    .arg(lost, dictionary.value(QStringLiteral("name")).toString()));
            return false;
        }
        document.addAccount(account);
    }

    if (converted.contains(QStringLiteral("password"))) {
        const QByteArray digest = converted.value(QStringLiteral("password")).toByteArray();
        document.setPassword(digest);
        document.setAuthenticated(digest == LGRLegacyAccountsFile::passwordDigest(QString()));
    }
    return true;
}

std::optional<QString> askUserToCreateDocumentForAccountsFile(LGRAccountsDocument& document, const QString& legacyPath)
{
    LGRDocumentUserInterface* userInterface = document.userInterface();
    if (!userInterface)
        return std::nullopt;
    const QString fileName = QFileInfo(legacyPath).fileName();
    LGRDocumentAlert alert;
    alert.statement = trImport("%1 needs to upgrade the data in \"%2\" and create a new Accounts document.")
                          .arg(LWBundle::bundleName(), fileName);
    // The message is shown as HTML, so the file name is escaped; a name with & or < would
    // otherwise be read as markup.
    alert.message
        = trImport("Click the <strong>Continue</strong> button to choose where to save your new Accounts document.  "
                   "The data in <strong>\"%1\"</strong> won't be changed.")
              .arg(fileName.toHtmlEscaped());
    alert.messageIsHTML = true;
    alert.icon = QStringLiteral("alert_icon");
    alert.buttons = { trImport("Continue"), trImport("Cancel") };
    alert.escapeButton = 1;
    // Buttons are counted from 0, so 0 is Continue; any other answer counts as declining.
    if (userInterface->runModalAlert(alert) != 0)
        return std::nullopt;

    LGRDocumentSavePanel panel;
    panel.title = trImport("Create Accounts Document");
    panel.prompt = trImport("Create");
    panel.suggestedName = QStringLiteral("Accounts.lwaccounts");
    panel.extension = QStringLiteral("lwaccounts");
    // A panel closed with OK but no path is shown again; only Cancel ends the question.
    for (;;) {
        const std::optional<QString> chosen = userInterface->runSavePanel(panel);
        if (!chosen)
            return std::nullopt;
        if (!chosen->isEmpty())
            return chosen;
    }
}

int openLegacyAccountsFileAtPath(
    LGRAccountsDocument& document, const QString& legacyPath, const std::optional<QString>& packagePath)
{
    QKInvisibleErrorScope scope;
    auto& services = LGRLegacyAccountsImportServices::shared();
    // The document loses its accounts and password at once, so a file refused later leaves these
    // lists empty rather than as they were.
    forgetLists(document);

    // Everything about the file is settled before the user is asked anything or anything is written.
    QString why;
    std::optional<QVariantMap> file = LGRLegacyAccountsFile::readAccountsFileAtPath(legacyPath, &why);
    // After a failed read this is skipped and `why` keeps its reason; a failed upgrade empties
    // `file` again, so one test below covers both.
    if (file && LGRLegacyAccountsFile::isVersion1xFile(*file)) {
        file = LGRLegacyAccountsFile::upgrade1xTo2x(
            *file, baseCurrencyFor1xFile(), [](QVariantMap& account) { LGRAccount::updateAccountDictionary(account); },
            &why);
    }
    if (!file) {
        refuseFile(legacyPath, why);
        document.closeDatabase();
        return 0;
    }

    // An empty path counts as none given. The test for an existing item applies only to a path
    // handed in; one picked in the save panel goes on to saveToPath even if something is there.
    std::optional<QString> target = packagePath;
    if (!target || target->isEmpty())
        target = askUserToCreateDocumentForAccountsFile(document, legacyPath);
    else if (QFileInfo::exists(*target)) {
        // A prepared path was not chosen by the user: whatever is there already is not ours to replace.
        QKErrors::addErrorNamedDetails(
            QStringLiteral("unableToCreateDocument"), trImport("An item named \"%1\" already exists.").arg(*target));
        document.closeDatabase();
        return 0;
    }
    if (!target || target->isEmpty()) {
        document.closeDatabase();
        return -1;
    }

    // The new document is built in a staging package and a fresh working copy, both in the private temporary
    // folder; the package at the chosen place is written last, in one step, so a failure leaves nothing there.
    if (!document.closeDatabase())
        return 0;
    const QString temporaryFolder = QKTemporaryDirectory();
    const QString staging = temporaryFolder.isEmpty()
        ? QString()
        : QDir(temporaryFolder)
              .filePath(QUuid::createUuid().toString(QUuid::WithoutBraces) + QStringLiteral(".lwaccounts"));
    document.setWorkingDatabasePath(QString());
    const QString working = document.workingDatabasePath();
    auto fail = [&] {
        // The database is closed before its file is deleted, and the result 0 lets each failing
        // step end with `return fail()`. The target is not touched here.
        document.closeDatabase();
        if (!working.isEmpty())
            QFile::remove(working);
        // The test is essential: a QDir made from an empty path means the program's current
        // directory, and removeRecursively would delete that.
        if (!staging.isEmpty())
            QDir(staging).removeRecursively();
        document.setFileURLPath(QString());
        forgetLists(document);
        return 0;
    };
    if (staging.isEmpty() || working.isEmpty()) {
        QKErrors::addErrorNamedDetails(
            QStringLiteral("unableToCreateDocument"), trImport("The temporary folder is not available."));
        return fail();
    }
    if (!LGRAccountsDocument::createAccountsPackageAtPath(staging))
        return fail();
    // The staging package is the document's file while it is built. The identity generator has to
    // be ready before the conversion below, which draws identities through nextIdee.
    document.setFileURLPath(staging);
    if (!document.initIdeeGenerator())
        return fail();
    document.accountPreferences().clear();
    document.newAccountsFileSetup();

    LGRLegacyAccountsFile::LegacyPreferences legacyPreferences;
    if (services.legacyPreferences)
        legacyPreferences = services.legacyPreferences();
    // legacyPreferences goes both ways: the conversion adds the new account identities to its view
    // states, load_PreDatabase reads them from there, and the changed copy is handed back after
    // both saves. A failed save thus leaves the stored preferences alone.
    const QVariantMap converted = LGRLegacyAccountsFile::preDatabaseDictionary(
        *file, [&document] { return document.nextIdee(); }, &legacyPreferences);
    if (!load_PreDatabase(document, converted, legacyPreferences))
        return fail();
    if (!LGRWholeDocumentWrites::saveDatabaseToPath(document, working))
        return fail();
    if (!LGRWholeDocumentWrites::saveToPath(document, *target))
        return fail();
    if (services.setLegacyPreferences)
        services.setLegacyPreferences(legacyPreferences);
    QDir(staging).removeRecursively();

    // Loaded back from the database, so the open document is exactly what was stored.
    document.setFileURLPath(*target);
    return document.openAccountsFileAtPath(*target);
}

} // namespace LGRLegacyAccountsImport
