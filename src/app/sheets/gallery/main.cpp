// The shell's gallery: the preferences sheet's tabs on a small document, and the small windows (see GalleryShots.h).

#include "preferences/sheets/LGRDeploymentSettings.h"
#include "preferences/sheets/LGREditCurrencyController.h"
#include "app/sheets/LGRHelpOffer.h"
#include "preferences/sheets/LGRPasswordResetController.h"
#include "app/sheets/LGRPreferencesSheet.h"
#include "preferences/sheets/LGRRemoveCategoryController.h"
#include "app/sheets/QKAboutWindow.h"
#include "app/sheets/QKUpdateCheck.h"
#include "document/LGRAccountsDocument.h"
#include "document/LGRAccountsDocumentServices.h"
#include "foundation/LGREditingCurrency.h"
#include "interface/views/QKAlert.h"
#include "model/LGRAccount.h"
#include "model/LGRAccountEntry.h"
#include "sync/LGRDatabaseMergeEngine.h"
#include "GalleryShots.h"

#include <QDialog>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTreeView>
#include <cstdio>

namespace {

using gallery::shoot;

// Makes an accounts package inside the given folder, opens it and fills it with one account, seven
// named categories and up to four entries. Gives null when the package can't be created or opened,
// which the callers accept. The folder has to outlive the returned document.
std::unique_ptr<LGRAccountsDocument> makeDocument(const QString& folder)
{
    // The services are one object for the whole process, so this hook stays set after the function
    // returns; it captures nothing that could dangle. It goes in before the document is opened. A
    // merge ending in anything but Completed is reported as false.
    LGRAccountsDocumentServices::shared().mergeDatabaseIntoDatabase = [](const QString& target, const QString& source) {
        return LGRDatabaseMergeEngine::syncDatabaseAtPathWithDatabaseAtPathOptions(target, source)
            == LGRMergeResult::Completed;
    };
    const QString package = folder + QStringLiteral("/Household.lwaccounts");
    if (!LGRAccountsDocument::createAccountsPackageAtPath(package))
        return nullptr;
    auto document = std::make_unique<LGRAccountsDocument>();
    // The result has three values, and a cancelled opening is -1, which would count as true if
    // tested as a bool; only 1 means loaded.
    if (document->readFromURL(package) != 1)
        return nullptr;
    auto account = std::make_shared<LGRAccount>();
    account->setName(QStringLiteral("Checking"));
    account->setIdee(document->nextIdee());
    account->setCurrency(document->currency());
    document->addAccount(account);
    account->writeToSQLite3(document->database());
    for (const char* name : { "Auto:Fuel", "Auto:Repairs", "Food:Dining", "Food:Groceries", "Home", "Utilities:Power",
             "Utilities:Water" })
        document->addCategoryWithFullName(QString::fromLatin1(name));
    // One save after the loop stores every category added above, before entries refer to them by
    // identity.
    document->categories_Save();
    // A few entries so some categories show as in use.
    int day = 1;
    for (const auto& category : document->allCategories()) {
        if (day > 4)
            break;
        auto entry = LGRAccountEntry::entry();
        entry->setIdee(document->nextIdee());
        // The day goes up here, before the amount is worked out, so the first entry is dated
        // 20260301 with -20, the second 20260302 with -30, and the fourth 20260304 with -50. The
        // loop then stops with day at 5.
        entry->setDate(20260300 + day++);
        entry->setAmount(-10.0 * day);
        entry->setCategory(category->idee());
        account->addNewEntry(entry);
        document->writeEntriesToSQLite3({ entry }, document->database());
    }
    return document;
}

void preferencesGallery(LGRAccountsDocument* document)
{
    // Without a document the sheet gets an empty list, not a list holding a null pointer.
    LGRPreferencesSheet sheet(document ? QList<LGRAccountsDocument*> { document } : QList<LGRAccountsDocument*> {});
    sheet.begin();
    const std::pair<LGRPreferencesSheet::Tab, const char*> tabs[] = { { LGRPreferencesSheet::General, "general" },
        { LGRPreferencesSheet::Date, "date" }, { LGRPreferencesSheet::Entry, "entry" },
        { LGRPreferencesSheet::Security, "security" }, { LGRPreferencesSheet::Categories, "categories" },
        { LGRPreferencesSheet::Currencies, "currencies" } };
    for (const auto& [tab, name] : tabs) {
        sheet.selectTab(tab);
        shoot(&sheet, QStringLiteral("shell_preferences_%1").arg(QLatin1String(name)));
    }
    // The loop above ended on the Currencies tab, so Security has to be selected again before its
    // two differing passwords are shown.
    sheet.selectTab(LGRPreferencesSheet::Security);
    sheet.passwordField()->setText(QStringLiteral("abc"));
    sheet.confirmPasswordField()->setText(QStringLiteral("abd"));
    shoot(&sheet, QStringLiteral("shell_preferences_security_mismatch"));
    sheet.PreferencesSheet_Cancel();
    sheet.hide();
}

void smallWindows(LGRAccountsDocument* document)
{
    LGREditCurrencyController editor;
    auto euro = std::make_shared<LGREditingCurrency>();
    euro->setCode(QStringLiteral("EUR"));
    euro->setDescription(QStringLiteral("Euro"));
    euro->setSymbol(QStringLiteral("€"));
    euro->setRate(1.08);
    editor.setBaseCurrency(document ? document->currency() : nullptr);
    editor.setEditCurrency(euro);
    // Runs after both currencies are set, since the fields are filled from them.
    editor.editCurrencyWindow_Populate();
    shoot(&editor, QStringLiteral("shell_edit_currency"));
    editor.hide();

    LGRRemoveCategoryController replacement;
    LGRCategoryReplacementRequest one;
    LGRCategoryReplacementRequest several;
    if (document) {
        int taken = 0;
        // The loop walks the whole list but takes only the first eight categories; with no
        // document the list stays empty.
        for (const auto& category : document->allCategories())
            if (taken++ < 8)
                one.categories.append(category);
    }
    // Copied only now, once the first request's categories are filled; an earlier copy would be
    // empty.
    several.categories = one.categories;
    one.oldCategories = { QStringLiteral("Food:Groceries") };
    one.newCategories = { LGRNewRandomIdee() };
    replacement.setData(&one);
    shoot(&replacement, QStringLiteral("shell_replace_category"));
    several.oldCategories = { QStringLiteral("Food:Groceries"), QStringLiteral("Food:Dining"), QStringLiteral("Auto") };
    // Old names and new identities are kept in step: three of each here, one of each in the first
    // request.
    several.newCategories = { LGRNewRandomIdee(), LGRNewRandomIdee(), LGRNewRandomIdee() };
    replacement.setData(&several);
    shoot(&replacement, QStringLiteral("shell_replace_categories"));
    // Both requests are declared after the controller and so are destroyed before it; null takes
    // away its pointer to them.
    replacement.setData(nullptr);
    replacement.hide();

    LGRPasswordResetController reset;
    reset.setChallengeBaseString(document ? document->documentID() : QStringLiteral("DOCUMENT-ID"));
    // A fixed date, so the picture does not change with the day it is taken.
    reset.setChallengeDate(20260310);
    shoot(&reset, QStringLiteral("shell_password_reset"));
    reset.hide();

    QKAboutWindow::showAboutWindow();
    shoot(QKAboutWindow::sharedAboutWindow(), QStringLiteral("shell_about"));
    QKAboutWindow::sharedAboutWindow()->hide();
    QKWhatsNewController::sharedWhatsNewController()->showWhatsNew();
    shoot(QKWhatsNewController::sharedWhatsNewController(), QStringLiteral("shell_whats_new"));
    QKWhatsNewController::sharedWhatsNewController()->hide();
}

// Brings up each update window without fetching a feed: results are handed straight to the step
// that a finished check ends in.
void updateWindows()
{
    QKUpdateCheck check;
    // Set before any result is handed over, because items are matched against it: the feed's
    // 2.1.0, build 1300, is newer than 2.0.0, build 1200.
    check.setInstalledVersion({ QStringLiteral("2.0.0"), 1200, QStringLiteral("12.0") });
    shoot(check.progressWindow(), QStringLiteral("shell_update_progress"));
    check.progressWindow()->hide();
    // The result windows as a finished check fills them, from a feed read here.
    const auto feed = QKUpdateCheck::parseFeed(
        "<updates><updateItem><version>2.1.0</version><bundleVersion>1300</bundleVersion><message><![CDATA["
        "<h3>Ledgerwick 2.1</h3><ul><li>Faster opening of large documents.</li><li>Reports print on A4.</li></ul>"
        "<p><a href=\"https://www.orlix.com/ledgerwick/notes\">Release notes</a></p>]]></message></updateItem>"
        "</updates>");
    check.checkForUpdates_Complete(feed);
    shoot(check.updateWindow(), QStringLiteral("shell_update_available"));
    check.updateWindow()->hide();
    // A feed that reads well but holds no items leads to the no-updates window; the missing feed
    // further down leads to the error window instead.
    check.checkForUpdates_Complete(QKUpdateCheck::parseFeed("<updates/>"));
    shoot(check.noUpdatesWindow(), QStringLiteral("shell_update_none"));
    check.noUpdatesWindow()->hide();
    check.checkForUpdates_Complete(std::nullopt);
    shoot(check.errorWindow(), QStringLiteral("shell_update_error"));
    check.errorWindow()->hide();
}

// The two one-time messages as they come up, with their pictures.
void helpOffer()
{
    const auto offer = LGRHelpOffer::helpOfferAlert();
    // The alert's window is shown directly and the alert is not run here, so no answer is awaited.
    shoot(offer->window(), QStringLiteral("shell_help_offer"));
    offer->window()->hide();
    const auto plea = LGRHelpOffer::ratingPleaAlert();
    shoot(plea->window(), QStringLiteral("shell_rating_plea"));
    plea->window()->hide();
}

} // namespace

int main(int argc, char** argv)
{
    return gallery::run(argc, argv, [] {
        // Declared before the document, so it is destroyed after it: the document closes its
        // database first, and then the folder is removed with the package inside.
        QTemporaryDir folder;
        auto document = makeDocument(folder.path());
        // Not fatal: the functions below that take the document accept null, and the last two
        // don't need one.
        if (!document)
            std::fprintf(stderr, "the gallery's document could not be made; the document tabs are empty\n");
        preferencesGallery(document.get());
        smallWindows(document.get());
        updateWindows();
        helpOffer();
    });
}
