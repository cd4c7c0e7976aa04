// The account settings sheet as a person switches its tabs: each tab sizes the sheet around itself under the same top
// edge, the forms at one width and a size the person cannot change, a lists tab at the size the person gave it; and
// the name typed there shown as typed.

#include "journeys/JourneySteps.h"

#include "interface/controls/LGRButtonImages.h"
#include "interface/views/VELMAccountIconImages.h"
#include "interface/views/VELMTabView.h"
#include "register/accounts/LGRAccountSettingsSheet.h"

#include <QApplication>
#include <gtest/gtest.h>

using journey::addAccount;
using journey::Journey;
using journey::makeDocument;
using journey::showAccount;

namespace {

struct SheetFrame {
    QRect frame;
    QSize minimum;
    QSize maximum;
};

LGRAccountSettingsSheet* shownSheet()
{
    for (QWidget* window : QApplication::topLevelWidgets())
        if (auto* sheet = qobject_cast<LGRAccountSettingsSheet*>(window); sheet && sheet->isVisible())
            return sheet;
    return nullptr;
}

SheetFrame settingsFrame(Journey& j)
{
    return j.gui([] {
        LGRAccountSettingsSheet* sheet = shownSheet();
        return sheet ? SheetFrame { sheet->geometry(), sheet->minimumSize(), sheet->maximumSize() } : SheetFrame {};
    });
}

// The mode control's segment clicked, and the sheet watched until it has stopped growing or shrinking for the tab
// and set its limits for it, as a person waits for a window to come to rest.
void chooseTab(Journey& j, const QString& segment, int tag)
{
    j.button(segment);
    j.waitUntil(
        [tag] {
            LGRAccountSettingsSheet* sheet = shownSheet();
            return sheet && sheet->shownTab() == tag && !sheet->TabView->isResizing()
                && (LGRAccountSettingsSheet::tabIsResizable(tag) ? sheet->maximumWidth() == QWIDGETSIZE_MAX
                                                                 : sheet->minimumSize() == sheet->size());
        },
        QStringLiteral("the sheet to come to rest on the tab \"%1\"").arg(segment));
}

} // namespace

TEST(AccountSettingsJourney, EachTabSizesTheSheetUnderTheSameTopEdge)
{
    Journey j;
    j.session([&] {
        makeDocument(j, "Household", "Checking");
        j.menu({ "Account", "Edit Account..." });
        j.waitForWindow("Account Settings");
        const SheetFrame general = settingsFrame(j);
        ASSERT_TRUE(general.frame.isValid());
        EXPECT_EQ(general.minimum, general.frame.size()) << "a form's size is fixed";
        EXPECT_EQ(general.maximum, general.frame.size());

        chooseTab(j, "Descriptions", 1);
        const SheetFrame descriptions = settingsFrame(j);
        EXPECT_EQ(descriptions.frame.top(), general.frame.top());
        EXPECT_GT(descriptions.frame.height(), general.frame.height()) << "room for the list";
        EXPECT_LT(descriptions.minimum.height(), descriptions.frame.height()) << "the person may resize it";
        // The person drags the sheet's corner (the window manager's part) to make the list larger.
        const QSize larger = descriptions.frame.size() + QSize(60, 90);
        j.gui([larger] {
            for (QWidget* window : QApplication::topLevelWidgets())
                if (qobject_cast<LGRAccountSettingsSheet*>(window) && window->isVisible())
                    window->resize(larger);
        });

        chooseTab(j, "General", 0);
        EXPECT_EQ(settingsFrame(j).frame.size(), general.frame.size());
        EXPECT_EQ(settingsFrame(j).frame.top(), general.frame.top());
        EXPECT_EQ(j.focusedText(), "Checking") << "the name field takes the focus";
        chooseTab(j, "Descriptions", 1);
        EXPECT_EQ(settingsFrame(j).frame.size(), larger) << "the list comes back at the person's size";
        chooseTab(j, "Security", 4);
        EXPECT_EQ(settingsFrame(j).frame.width(), general.frame.width()) << "the forms share one width";
        EXPECT_EQ(settingsFrame(j).frame.top(), general.frame.top());
        j.button("Cancel");
        j.waitForWindowToClose("Account Settings");

        j.menu({ "Account", "Edit Account..." });
        j.waitForWindow("Account Settings");
        EXPECT_EQ(settingsFrame(j).frame.size(), general.frame.size()) << "opened again on the general tab";
        j.button("Cancel");
        j.waitForWindowToClose("Account Settings");
    });
}

// A name typed with what looks like markup is the name: the window's title and the removal question show it as
// typed, tags and all.
TEST(AccountSettingsJourney, ANameThatLooksLikeMarkupIsShownAsTyped)
{
    Journey j;
    j.session([&] {
        makeDocument(j, "Names", "<b>Big</b> Checking");
        addAccount(j, "Savings");
        showAccount(j, "Names", "<b>Big</b> Checking");
        j.menu({ "Account", "Remove Account..." });
        j.waitForWindow("Are you sure you want to permanently remove the Account \"<b>Big</b> Checking\"?");
        j.button("Cancel");
        j.waitForWindowToClose("Are you sure you want to permanently remove the Account \"<b>Big</b> Checking\"?");
    });
    EXPECT_EQ(j.db().value("SELECT COUNT(*) FROM accounts WHERE name = '<b>Big</b> Checking'").toInt(), 1);
}

// A password given to the account that is shown locks it at the next start: the reopened register asks for the
// password before it shows the account's entries, and shows them once it is typed.
TEST(AccountSettingsJourney, ALockedAccountAsksForItsPasswordWhenTheDocumentReopens)
{
    const QString prompt = QStringLiteral("The Account \"Nationwide FlexAccount\" is protected by a password.");
    Journey j;
    j.session([&] {
        makeDocument(j, "Household", "Premium Bonds", "50000.00");
        addAccount(j, "Nationwide FlexAccount", "124500.00");
        journey::enterEntry(j, "New Debit...", { { "Amount:", "1850.00" }, { "To:", "Halifax Mortgage" } });
        j.menu({ "Account", "Edit Account..." });
        j.waitForWindow("Account Settings");
        j.click("Security");
        j.field("Password:");
        j.type("Hamble 1987");
        j.press(Qt::Key_Tab);
        j.type("Hamble 1987");
        j.button("OK");
        j.waitForWindowToClose("Account Settings");
    });
    j.session([&] {
        j.waitForWindow(prompt);
        // The account's picture with the lock over its lower right.
        const QImage picture = journey::questionPicture(j, "password");
        EXPECT_EQ(picture, j.gui([] {
            return LGRAccountAlertIcon(VELMAccountIconImages::defaultIconData(true), QStringLiteral("lock"))
                .convertToFormat(QImage::Format_ARGB32_Premultiplied);
        }));
        const QColor lock = picture.isNull() ? QColor() : picture.pixelColor(picture.width() * 42 / 64, picture.height() * 58 / 64);
        EXPECT_TRUE(lock.red() > 180 && lock.green() > 110 && lock.blue() < 100) << "no lock: " << lock.name().toStdString();
        j.type("Hamble 1987");
        j.press(Qt::Key_Return);
        j.waitForWindowToClose(prompt);
        j.waitForWindow("Household:  Nationwide FlexAccount");
        EXPECT_TRUE(j.showsText("Halifax Mortgage")) << j.visibleTexts().join(" | ").toStdString();
    });
    EXPECT_EQ(j.db().value("SELECT COUNT(*) FROM entries WHERE toFrom = 'Halifax Mortgage'").toInt(), 1);
}
