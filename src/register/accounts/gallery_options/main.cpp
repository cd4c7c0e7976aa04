// The folder sheets, the document options sheet on its categories and currencies pages, the folder removal question
// and the duplicate-category question, over a small document with two accounts in two currencies.

#include "document/LGRAccountsDocument.h"
#include "foundation/LGRCurrency.h"
#include "interface/views/QKAlert.h"
#include "interface/views/gallery/GalleryShots.h"
#include "model/LGRAccount.h"
#include "model/LGRAccountFolder.h"
#include "model/LGRCategory.h"
#include "platform/LWClock.h"
#include "register/LGRAccountsDocumentController.h"
#include "register/accounts/LGRDuplicateCategoriesWindow.h"
#include "register/accounts/LGRFolderSheets.h"
#include "register/accounts/LGROptionsSheet.h"

#include <QDialog>
#include <QTableView>
#include <QTemporaryDir>

// Every scene shares one document and one window. The folder and options sheets are cancelled
// after their pictures, so the next scene starts without them and nothing typed or chosen in them
// is accepted.
int main(int argc, char** argv)
{
    return gallery::run(argc, argv, [] {
        LWClock::setFixedNow(QDateTime(QDate(2026, 3, 14), QTime(12, 0)));
        // Locals are destroyed in reverse order, so the folder declared first outlasts the
        // document and the controller that work on the package in it.
        QTemporaryDir folder;
        const QString package = folder.filePath("Gallery.lwaccounts");
        LGRAccountsDocument::createAccountsPackageAtPath(package);
        LGRAccountsDocument document;
        // Any answer but 1 counts as a failure and ends the run before the first picture.
        if (document.readFromURL(package) != 1) {
            std::fprintf(stderr, "the gallery document did not open\n");
            ++gallery::failures();
            return;
        }
        // A colon parts the levels of a name: Auto:Fuel and Auto:Repairs share the part before it,
        // while Car has a single level. The save follows the loop, so it runs once for all seven
        // names.
        for (const char* name : { "Auto:Fuel", "Auto:Repairs", "Car", "Food:Groceries", "Food:Restaurants", "Home:Rent",
                 "Income:Salary" })
            document.addCategoryWithFullName(QString::fromLatin1(name));
        document.categories_Save();
        auto checking = std::make_shared<LGRAccount>();
        checking->setName("Checking");
        checking->setIdee(document.nextIdee());
        checking->setCurrency(document.currency());
        document.addAccount(checking);
        auto euros = std::make_shared<LGRAccount>();
        euros->setName("Euro Savings");
        euros->setIdee(document.nextIdee());
        // The rate is changed only on a EUR currency that was found. In the other case the account
        // shares the document's currency, whose rate is left alone.
        if (auto eur = document.currencyWithCode("EUR")) {
            eur->setRate(1.08);
            euros->setCurrency(eur);
        } else {
            euros->setCurrency(document.currency());
        }
        document.addAccount(euros);
        // Written only now, when name, id and currency are all set, and before the folder is
        // stored with Checking.
        checking->writeToSQLite3(document.database());
        euros->writeToSQLite3(document.database());
        auto bills = std::make_shared<LGRAccountFolder>();
        LGRStoreFolder(document, *checking, bills, true, "Bills");

        document.setOpeningState(LGROpeningState::Open);
        LGRAccountsDocumentController controller(&document);
        controller.window()->resize(900, 600);
        controller.window()->show();
        controller.selectAccount(checking);

        LGRFolderSheets sheets(&controller);
        sheets.folder_Add();
        gallery::shoot(sheets.folderEditSheet(), "accounts_folder_sheet");
        sheets.folderEditSheet_Cancel();
        sheets.smartFolder_Add();
        gallery::shoot(sheets.smartFolderEditSheet(), "accounts_smart_folder_sheet");
        sheets.smartFolderEditSheet_Cancel();

        // The alert is built here directly instead of through a removal command, so no folder is
        // at stake and nothing waits for an answer. That is why it can be photographed in plain
        // sequence, without a timer.
        QKAlert removal(QString(), QObject::tr("Are you sure you want to permanently remove the selected Folder?"),
            QObject::tr("You can't undo this action."), LGRSubAccountRemovalIcon(true), { QObject::tr("OK"), QObject::tr("Cancel") });
        // The alert is never run here, so its layout is asked for by hand before the picture.
        removal.layoutSubviews();
        gallery::shoot(removal.window(), "accounts_folder_removal_alert");
        removal.window()->hide();

        LGROptionsSheet options(&controller);
        options.allAccountsOptions_Edit();
        gallery::shoot(&options, "accounts_options_categories");
        options.selectPage(LGROptionsSheet::Currencies);
        // Follows the change of page, so the currencies picture shows its first row selected.
        options.currenciesTable()->selectRow(0);
        gallery::shoot(&options, "accounts_options_currencies");
        options.allAccountsOptionsSheet_Cancel();

        LGRResolveDuplicateCategoriesController resolver;
        // The two lists run side by side by index and need the same length: "Auto:fuel" goes with
        // the three spellings fuel, FUEL and fuEL, "home repair" with two and "Leisure:TV" with TV
        // and tv. Within each group the spellings differ only in upper and lower case.
        resolver.setData(QVariantMap { { "fullNames", QVariantList { "Auto:fuel", "home repair", "Leisure:TV" } },
            { "nameArrays",
                QVariantList { QStringList { "fuel", "FUEL", "fuEL" }, QStringList { "home repair", "Home Repair" },
                    QStringList { "TV", "tv" } } } });
        gallery::shoot(&resolver, "accounts_duplicate_categories");
        resolver.setData(std::nullopt);
        controller.close();
    });
}
