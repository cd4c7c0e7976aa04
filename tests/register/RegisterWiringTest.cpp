/*
 * Checks two things a register window does once it is wired: taking over the selection left under
 * the "2.5" key of the update data, and applying the matching-items preferences to its
 * entry-detail boxes. The fixture puts a folder into the second of two accounts and a smart folder
 * into the document, so that indexes in a legacy map can be tied to known objects. The first test
 * builds a controller for each case and then reads the document's current idees. The second opens
 * a window, changes the shared preferences and posts their notification before it looks at the
 * boxes.
 */
#include "SearchFixture.h"

#include "foundation/QKUIIDAdditions.h"
#include "interface/controls/QKComboBoxCell.h"
#include "model/LGRAccountFolder.h"
#include "model/recurring/LGRFilter.h"
#include "platform/LWNotificationCenter.h"

namespace lwtest {
namespace {

// What the window sets up once it is wired: the selection a very old file's preferences leave behind, handed to the
// first window after the conversion, and the entry-detail boxes of its sheets.
class RegisterWiringTest : public SearchFixture {
protected:
    void SetUp() override
    {
        SearchFixture::SetUp();
        // The order of these two calls gives the accounts the indexes 0 and 1 that the legacy maps
        // count with: selectedAccountIndex 1 is "Second", and 2 is already past the end.
        first = addAccount(*document, "First");
        second = addAccount(*document, "Second");
        folder = std::make_shared<LGRAccountFolder>();
        folder->setIdee(document->nextIdee());
        folder->setName("Bills");
        second->addFolder(folder);
        everywhere = std::make_shared<LGRFilter>();
        everywhere->setIdee(document->nextIdee());
        everywhere->setName("Everywhere");
        document->addSmartFolder(everywhere);
        document->setCurrentAccountIdee(first->idee());
    }
    void TearDown() override
    {
        // The update data is reached through a static call and outlives the document, so an entry
        // left by a failed case could be handed to the first window of a later test.
        LGRPreferences::updateData().remove(QStringLiteral("2.5"));
        SearchFixture::TearDown();
    }

    std::shared_ptr<LGRAccount> first, second;
    std::shared_ptr<LGRAccountFolder> folder;
    std::shared_ptr<LGRFilter> everywhere;
};

TEST_F(RegisterWiringTest, TheOldSelectionIsHandedOverOnce)
{
    struct Case {
        const char* what;
        QVariantMap legacy;
        const char* account; // the document's current account afterwards
        const char* subAccount; // its current sub-account: "Bills", "Everywhere", "fresh" (no record) or "" (as it was)
    };
    // Two different keys name a sub-account: selectedSubAccountIndex counts the folders of the
    // chosen account, selectedSubAccount the smart folders of the document. An account index of 2
    // voids the whole selection, so smart folder 0 is not chosen either, while -1 or a missing
    // index leaves "First" current and still takes the smart folder.
    const QList<Case> cases = {
        { "an account and its folder", { { "selectedAccountIndex", 1 }, { "selectedSubAccountIndex", 0 } }, "Second",
            "Bills" },
        { "an account alone", { { "selectedAccountIndex", 1 } }, "Second", "" },
        { "a folder index naming nothing", { { "selectedAccountIndex", 1 }, { "selectedSubAccountIndex", 7 } },
            "Second", "fresh" },
        { "an index past the accounts", { { "selectedAccountIndex", 2 }, { "selectedSubAccount", 0 } }, "First", "" },
        { "all accounts with a smart folder", { { "selectedAccountIndex", -1 }, { "selectedSubAccount", 0 } },
            "First", "Everywhere" },
        { "no account index, a smart folder", { { "selectedSubAccount", 0 } }, "First", "Everywhere" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        document->setCurrentAccountIdee(first->idee());
        // A random idee belongs to no folder, so "left as it was" can be told from every other
        // outcome.
        const UIID before = LGRNewRandomIdee();
        document->setCurrentSubAccountIdee(before);
        // The first case leaves the folder chosen in the second account; without this the check
        // for no folder in the "fresh" case would see that earlier choice.
        second->clearSubAccount();
        QVariantMap legacy = c.legacy;
        // A key that is no part of the selection, put in to show that the handover takes out its
        // own keys and leaves the others.
        legacy.insert("accountPreferences", QVariantList());
        LGRPreferences::updateData().insert("2.5", legacy);
        controller = std::make_unique<LGRAccountsDocumentController>(document.get());
        viewMenu = std::make_unique<QMenu>();
        controller->attachViewParts(viewMenu.get());

        EXPECT_EQ(document->accountWithIdee(document->currentAccountIdee())->name(), QLatin1String(c.account));
        const UIID sub = document->currentSubAccountIdee();
        const QString expected = QLatin1String(c.subAccount);
        if (expected == "Bills") {
            EXPECT_EQ(sub, folder->idee());
            EXPECT_EQ(second->folder(), folder);
        } else if (expected == "Everywhere") {
            EXPECT_EQ(sub, everywhere->idee());
        } else if (expected == "fresh") {
            EXPECT_NE(sub, before);
            EXPECT_FALSE(second->subAccountWithIdee(sub));
            EXPECT_FALSE(second->folder());
        } else {
            EXPECT_EQ(sub, before);
        }
        // Handed over once: the next window (another document, perhaps) is given nothing, and the rest stays.
        const QVariantMap left = LGRPreferences::updateData().value("2.5").toMap();
        EXPECT_EQ(left.keys(), QStringList { "accountPreferences" });
        controller->close();
        controller.reset();
    }
}

// The twelve entry-detail boxes ask the sheets about their lists only with matching items shown, and open by
// themselves only when both preferences say so; a change of the preferences reaches them at once.
TEST_F(RegisterWiringTest, EntryDetailBoxesFollowTheMatchingItemsPreferences)
{
    // One object is both data source and delegate. Only the data source is set on the boxes, so a
    // delegate found later was put there by the controller.
    struct Source : QKComboBoxCellDataSource, QKComboBoxCellDelegate { };
    Source source;
    QList<QKComboBoxCell*> boxes;
    for (int i = 0; i < 12; ++i) {
        boxes.append(new QKComboBoxCell);
        boxes.last()->setDataSource(&source);
    }
    openWindow(first);
    controller->setEntryDetailComboBoxes(boxes);
    LGRPreferences* preferences = LGRPreferences::sharedPreferences();
    // The preferences are shared beyond this test, so the old values are kept and put back at the
    // end. The checks in between use EXPECT, which lets a failing run still reach the lines that
    // restore them.
    const bool matchingBefore = preferences->showMatchingItemsInEntryDetailMenus();
    const bool popUpBefore = preferences->automaticallyPopUpEntryDetailMenus();
    struct Case {
        bool matching, popUp;
        bool asks, opens;
    };
    for (const Case& c : { Case { false, true, false, false }, Case { false, false, false, false },
             Case { true, false, true, false }, Case { true, true, true, true } }) {
        SCOPED_TRACE(QStringLiteral("matching %1, pop-up %2").arg(c.matching).arg(c.popUp).toStdString());
        preferences->setShowMatchingItemsInEntryDetailMenus(c.matching);
        preferences->setAutomaticallyPopUpEntryDetailMenus(c.popUp);
        LWNotificationCenter::defaultCenter().postNotificationName(
            QStringLiteral("LGRPreferencesDidChangeNotification"), nullptr);
        for (QKComboBoxCell* box : boxes) {
            EXPECT_EQ(box->delegate(), c.asks ? static_cast<QKComboBoxCellDelegate*>(&source) : nullptr);
            EXPECT_EQ(box->automaticallyPopsUp(), c.opens);
        }
    }
    // The controller is a fixture member and outlives this body, so it has to let go of the boxes
    // before they are deleted.
    controller->setEntryDetailComboBoxes({});
    qDeleteAll(boxes);
    preferences->setShowMatchingItemsInEntryDetailMenus(matchingBefore);
    preferences->setAutomaticallyPopUpEntryDetailMenus(popUpBefore);
}

} // namespace
} // namespace lwtest
