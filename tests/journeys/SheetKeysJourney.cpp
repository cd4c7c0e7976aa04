// The keys of the sheets as a person without the mouse meets them: Return answers the sheet from whatever control has
// the keys, a date the field cannot take is refused and never stored as another day, and the keys of the Scheduled
// Entries sheet and of Find work.

#include "journeys/JourneySteps.h"

#include "register/LGRAccountEntryOutlineView.h"
#include "register/sheets/LGREntryDetailComboBoxCell.h"

#include <QApplication>
#include <QDate>
#include <QMainWindow>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace journey;

namespace {

// The entry list of the register window behind the sheets.
QPointer<QWidget> registerList(Journey& j)
{
    return j.gui([] {
        QPointer<QWidget> list;
        for (QWidget* window : QApplication::topLevelWidgets())
            if (qobject_cast<QMainWindow*>(window) && window->isVisible())
                for (auto* view : window->findChildren<LGRAccountEntryOutlineView*>())
                    if (view->isVisible())
                        list = view->viewport();
        return list;
    });
}

// The replace offer with this title, in the field's list or floating under it, once it shows.
QPointer<QWidget> waitForOffer(Journey& j, const QString& title)
{
    QPointer<QWidget> offer;
    j.waitUntil(
        [&] {
            for (QWidget* widget : QApplication::allWidgets())
                if (auto* button = qobject_cast<QPushButton*>(widget);
                    button && button->isVisible() && button->text() == title)
                    offer = button;
            return offer != nullptr;
        },
        QStringLiteral("the offer \"%1\"").arg(title));
    return offer;
}

// Up goes from the list's rows to the offer above them.
void reachOfferByKeys(Journey& j)
{
    for (int up = 0; up < 8; ++up) {
        if (j.gui([] {
                auto* box = qobject_cast<LGREntryDetailComboBoxCell*>(QApplication::focusWidget());
                return box && box->replaceButtonIsHighlighted();
            }))
            return;
        j.press(Qt::Key_Up);
    }
    ADD_FAILURE() << "Up never reached the offer";
}

// The confirmation of a replacement, answered by keys (Return confirms nothing: Tab to OK and Space) or by a click on
// OK.
void confirmReplacement(Journey& j, const QString& from, const QString& to, bool byKeys)
{
    const QString question
        = QStringLiteral("Are you sure you want to change all To/From Items spelled \"%1\" to \"%2\"?").arg(from, to);
    j.waitForWindow(question);
    EXPECT_TRUE(j.showsText("Don't show this again")) << "the check box has its title";
    if (byKeys) {
        j.press(Qt::Key_Return);
        EXPECT_EQ(j.frontWindowTitle(), question) << "Return replaced every spelling";
        pressButtonByKeys(j, "OK");
    } else {
        j.button("OK");
    }
    j.waitForWindowToClose(question);
}

} // namespace

// Return on a check box, a pop-up or a box answers the sheet's OK: the entry is stored as typed
// and the control Return was pressed on is as it was (Return once ticked Check # and moved into its number).
TEST(SheetKeysJourney, ReturnAnswersTheSheetFromEveryControl)
{
    struct Control {
        const char* amount; // typed into the amount, to find the row
        const char* shows; // what the control shows once the keys reached it
        int shiftTabs; // from the date, Shift+Tab this often
        int tabs; // else Tab this often
    };
    // With several accounts: Shift+Tab from the date goes along the pop-ups and boxes beside the fields (the type, the
    // check box, the To label), Tab down the fields to the boxes below them.
    const Control controls[] = {
        { "1.01", "None", 1, 0 },
        { "1.02", "Check #:", 2, 0 },
        { "1.03", "To:", 3, 0 },
        { "1.05", "", 0, 4 },
        { "1.06", "Resolved", 0, 5 },
        { "1.07", "Tax-Deductible", 0, 6 },
    };
    Journey j;
    j.session([&] {
        makeDocument(j, "Keys", "Checking");
        addAccount(j, "Savings");
        showAccount(j, "Keys", "Checking");
        for (const Control& control : controls) {
            SCOPED_TRACE(control.amount);
            j.menuByKeys({ "Entry", "New Debit..." });
            j.waitForWindow("Debit");
            typeWithTabs(j, QStringLiteral("\t%1").arg(QLatin1String(control.amount)));
            j.press(Qt::Key_Tab, Qt::ShiftModifier); // back to the date
            for (int stop = 0; stop < control.shiftTabs; ++stop)
                j.press(Qt::Key_Tab, Qt::ShiftModifier);
            for (int stop = 0; stop < control.tabs; ++stop)
                j.press(Qt::Key_Tab);
            EXPECT_EQ(j.focusedText(), QString::fromUtf8(control.shows)) << "the keys reached the control";
            j.press(Qt::Key_Return);
            waitForSheetToClose(j, "Debit");
        }
        // A stray click on the list behind the sheet: what is typed next still lands in the sheet.
        j.menuByKeys({ "Entry", "New Debit..." });
        j.waitForWindow("Debit");
        j.clickControl(registerList(j), "the register list");
        typeWithTabs(j, "\t42.00\tLandlord");
        j.press(Qt::Key_Return);
        waitForSheetToClose(j, "Debit");
    });
    const Database db = j.db();
    EXPECT_EQ(db.value("SELECT toFrom FROM entries WHERE amount = -42").toString(), "Landlord")
        << "typed after the stray click";
    for (const Control& control : controls) {
        SCOPED_TRACE(control.amount);
        const auto rows = db.query("SELECT entryFlags, checkNumber, toFrom FROM entries WHERE amount = ?",
            { -QString::fromLatin1(control.amount).toDouble() });
        ASSERT_EQ(rows.size(), 1) << "Return stored the entry";
        // Neither a check, a transfer, resolved nor tax-deductible: Return changed none of them.
        EXPECT_EQ(rows[0][0].toLongLong() & (0x10 | 0x4 | 0x100 | 0x40), 0);
        EXPECT_EQ(rows[0][1].toInt(), -1);
    }
}

namespace {

struct RefusedDate {
    const char* name;
    const char* locale;
    const char* refused; // keys typed from the date on, '\t' for Tab, then Return
    const char* corrected; // typed into the date the refusal leaves the keys in, then Return
    qint64 stored;
};

class RefusedDateJourney : public ::testing::TestWithParam<RefusedDate> { };

std::string refusedDateName(const ::testing::TestParamInfo<RefusedDate>& info)
{
    return info.param.name;
}
void PrintTo(const RefusedDate& date, std::ostream* out)
{
    *out << date.name;
}

} // namespace

// A date typed that the field cannot take is refused where it is typed: the sheet will not close over it, and the
// date typed next is the one stored, never a day read out of the refused keys (once 12/31/9999 was kept as 12 Mar
// 2001, and an amount typed into the year made a day of the year 2012).
TEST_P(RefusedDateJourney, ADateTheFieldCannotTakeIsRefusedNotStoredAsAnotherDay)
{
    const RefusedDate c = GetParam();
    Journey j;
    Launch launch;
    launch.environment = { { "LC_ALL", c.locale }, { "LANG", c.locale } };
    j.session(
        [&] {
            makeDocument(j, "Dates", "Checking");
            j.menuByKeys({ "Entry", "New Debit..." });
            j.waitForWindow("Debit");
            typeWithTabs(j, QString::fromUtf8(c.refused));
            j.press(Qt::Key_Return);
            EXPECT_EQ(j.frontWindowTitle(), "Debit") << "the sheet stays open over the refused date";
            typeWithTabs(j, QString::fromUtf8(c.corrected));
            j.press(Qt::Key_Return);
            waitForSheetToClose(j, "Debit");
        },
        launch);
    const auto rows = j.db().query("SELECT date, amount, toFrom FROM entries");
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0][0].toLongLong(), c.stored);
    EXPECT_DOUBLE_EQ(rows[0][1].toDouble(), -12.34);
    EXPECT_EQ(rows[0][2].toString(), "City Apartments");
}

INSTANTIATE_TEST_SUITE_P(Keys, RefusedDateJourney,
    ::testing::Values(
        // The month shown by name takes the 3; the 1 goes to the year, and the second '/' asks for a fourth element.
        RefusedDate { "AFourthElement", "C", "12/31/9999\t12.34\tCity Apartments", "31 Dec 2025", 20251231 },
        // A whole year the sheet does not keep.
        RefusedDate { "AYearOutOfRange", "en_US.UTF-8", "12/31/9999\t12.34\tCity Apartments", "12/31/2025", 20251231 },
        // Tab after the day of a date being typed walks on to its year: the amount typed there is refused.
        RefusedDate { "AnAmountInTheYear", "en_US.UTF-8", "4/3\t12.34", "4/3/2025\t12.34\tCity Apartments", 20250403 },
        // A day the month lacks is no date (once the 30th of February was kept as the 28th).
        RefusedDate { "ADayTheMonthLacks", "en_GB.UTF-8", "30/2/2026\t12.34\tCity Apartments", "28/2/2026", 20260228 },
        // A French keyboard with Caps Lock on gives "À&:&&:ÉÀÉ-" for "01/11/2026": keys that cannot begin a date, and
        // the "-" after them is no step to the day before (once a debit was stored a day early without a word).
        RefusedDate { "ACapsLockedFrenchTopRow", "fr_FR.UTF-8",
            "\u00C0&:&&:\u00C9\u00C0\u00C9-\t12,34\tCity Apartments", "01/11/2026", 20261101 }),
    refusedDateName);

// A schedule's sheet opens on the field whose cell was double-clicked, or where the preferences say; the Scheduled
// Entries sheet answers Escape with Later and Return with OK, also after Tab took the keys out of its list; Ctrl+F
// takes the keys to the register's search field, and Edit > Find holds the item it does.
TEST(SheetKeysJourney, ScheduledEntriesAndFindByKeys)
{
    const QDate today = QDate::currentDate();
    Journey j;
    j.session([&] {
        makeDocument(j, "Bills", "Checking", "100.00");
        // A debit due today, made by keys alone.
        j.menuByKeys({ "Schedule", "New Scheduled Debit..." });
        j.waitForWindow("Scheduled Debit");
        typeWithTabs(j, "\t42.00\tLandlord\tRent");
        j.press(Qt::Key_Return);
        waitForSheetToClose(j, "Scheduled Debit");
        // A double-clicked cell opens the sheet on its field; the menu's Change opens it on the amount, as the
        // preferences say by default.
        j.doubleClick("Rent");
        j.waitForWindow("Scheduled Debit");
        j.press(Qt::Key_A, Qt::ControlModifier);
        j.type("Rent and water");
        j.press(Qt::Key_Return);
        waitForSheetToClose(j, "Scheduled Debit");
        j.menuByKeys({ "Schedule", "Change Schedule..." });
        j.waitForWindow("Scheduled Debit");
        j.press(Qt::Key_A, Qt::ControlModifier);
        j.type("43.00");
        j.press(Qt::Key_Return);
        waitForSheetToClose(j, "Scheduled Debit");

        j.menuByKeys({ "Schedule", "Scheduled Entries..." });
        j.waitForWindow("Scheduled Entries");
        j.press(Qt::Key_Escape);
        waitForSheetToClose(j, "Scheduled Entries");
        j.menuByKeys({ "Schedule", "Scheduled Entries..." });
        j.waitForWindow("Scheduled Entries");
        const QString listed = j.focusedText();
        j.press(Qt::Key_Tab);
        EXPECT_NE(j.focusedText(), listed) << "Tab leaves the list";
        j.press(Qt::Key_Return);
        waitForSheetToClose(j, "Scheduled Entries");

        const auto find = j.menuEntries({ "Edit", "Find" });
        ASSERT_FALSE(find.isEmpty()) << "Edit > Find holds its item";
        EXPECT_TRUE(find.first().title.startsWith("Find")) << find.first().title.toStdString();
        EXPECT_TRUE(find.first().enabled);
        j.shortcut(QKeySequence::Find);
        j.type("Landlord");
        EXPECT_EQ(j.focusedText(), "Landlord") << "what is typed after Ctrl+F is the search";
    });
    const auto rows = j.db().query("SELECT date, amount, toFrom, description FROM entries");
    ASSERT_EQ(rows.size(), 1) << "Return committed the due entry";
    EXPECT_EQ(rows[0][0].toLongLong(), today.toString("yyyyMMdd").toLongLong());
    EXPECT_DOUBLE_EQ(rows[0][1].toDouble(), -43.00);
    EXPECT_EQ(rows[0][2].toString(), "Landlord");
    EXPECT_EQ(rows[0][3].toString(), "Rent and water");
}

namespace {

// A document holding a debit to "Corner Grocer", the preference that floats the replace offer on, and the preview of
// the statement's import with the sheet of its "Shop" entry open, the keys in its payee.
void changeShopInPreview(Journey& j, const QString& statement)
{
    makeDocument(j, "Spellings", "Nationwide Building Society");
    j.shortcut(QKeySequence(Qt::CTRL | Qt::Key_Comma));
    j.waitForWindow("Preferences");
    j.click("Entry");
    j.click("Ask to change the case of entry details");
    j.button("OK");
    j.waitForWindowToClose("Preferences");
    j.menu({ "Entry", "New Debit..." });
    j.waitForWindow("Debit");
    typeWithTabs(j, "\t5.00\tCorner Grocer");
    j.press(Qt::Key_Return);
    waitForSheetToClose(j, "Debit");
    chooseImport(j, "QIF File...", statement, "QIF Import Options");
    j.waitForWindow("Importing From:  grocer.qif");
    j.click("Shop");
    j.button("Change");
    j.waitForWindow("Debit");
    j.press(Qt::Key_Tab); // from the amount to the payee
}

} // namespace

// The offer to respell every other spelling of a payee: it shows while the spelling is typed, names what was typed,
// is taken by keys (Up from the list, Return) and by a click, in the import preview's sheet (there also floating under
// the field once Escape closed its list, the typed text kept) and in the register's; each time every entry of the
// account takes the typed spelling.
TEST(SheetKeysJourney, TheReplaceOfferSpreadsTheTypedSpellingByKeysAndByMouse)
{
    Journey j;
    const QString statement = writeDownload(
        j, "grocer.qif", "!Type:Bank\nD12/13/2025\nPcorner grocer\nT-3.00\n^\nD12/14/2025\nPShop\nT-8.00\n^\n");
    j.session([&] {
        // The preview's sheet: "corner grocer" comes with the statement.
        changeShopInPreview(j, statement);
        j.type("CORNER GROCER");
        waitForOffer(j, "Update to \"CORNER GROCER\"");
        reachOfferByKeys(j);
        j.press(Qt::Key_Return);
        confirmReplacement(j, "corner grocer", "CORNER GROCER", true);
        EXPECT_EQ(j.focusedText(), "CORNER GROCER");
        j.press(Qt::Key_A, Qt::ControlModifier);
        j.type("corner grocer");
        j.press(Qt::Key_Escape);
        EXPECT_EQ(j.focusedText(), "corner grocer") << "Escape closed the list and kept the text";
        j.clickControl(waitForOffer(j, "Update to \"corner grocer\""), "the floating offer");
        confirmReplacement(j, "corner grocer", "corner grocer", false);
        j.press(Qt::Key_Return);
        waitForSheetToClose(j, "Debit");
        commitImportPreview(j, "grocer.qif", true);

        // The register's sheet, by keys and then by a click in the list.
        j.menu({ "Entry", "New Debit..." });
        j.waitForWindow("Debit");
        typeWithTabs(j, "\t6.00\tCORNER GROCER");
        waitForOffer(j, "Update to \"CORNER GROCER\"");
        reachOfferByKeys(j);
        j.press(Qt::Key_Return);
        confirmReplacement(j, "corner grocer", "CORNER GROCER", true);
        EXPECT_EQ(j.focusedText(), "CORNER GROCER");
        j.press(Qt::Key_Return);
        waitForSheetToClose(j, "Debit");
        const QStringList shown = j.visibleTexts().filter("grocer", Qt::CaseInsensitive);
        EXPECT_FALSE(shown.isEmpty());
        for (const QString& text : shown)
            EXPECT_TRUE(
                text.contains("CORNER GROCER") && !text.contains("Corner Grocer") && !text.contains("corner grocer"))
                << "one spelling in the register: " << text.toStdString();

        j.menu({ "Entry", "New Debit..." });
        j.waitForWindow("Debit");
        typeWithTabs(j, "\t7.00\tCorner Grocer");
        j.clickControl(waitForOffer(j, "Update to \"Corner Grocer\""), "the offer in the list");
        confirmReplacement(j, "corner grocer", "Corner Grocer", false);
        j.press(Qt::Key_Return);
        waitForSheetToClose(j, "Debit");
    });
    const auto rows = j.db().query("SELECT toFrom, COUNT(*) FROM entries GROUP BY toFrom");
    ASSERT_EQ(rows.size(), 1) << "one spelling left";
    EXPECT_EQ(rows[0][0].toString(), "Corner Grocer");
    EXPECT_EQ(rows[0][1].toInt(), 5);
}

// Cancel in the replacement's confirmation keeps what was typed: the import preview's sheet stores the spelling typed,
// not the one the offer would have replaced (it once read the list's spelling back into the field).
TEST(SheetKeysJourney, CancelInTheReplacementKeepsWhatWasTyped)
{
    Journey j;
    const QString statement = writeDownload(j, "grocer.qif", "!Type:Bank\nD12/14/2025\nPShop\nT-8.00\n^\n");
    j.session([&] {
        changeShopInPreview(j, statement);
        j.type("CORNER GROCER");
        j.press(Qt::Key_Escape);
        j.clickControl(waitForOffer(j, "Update to \"CORNER GROCER\""), "the floating offer");
        const QString question
            = "Are you sure you want to change all To/From Items spelled \"corner grocer\" to \"CORNER GROCER\"?";
        j.waitForWindow(question);
        j.button("Cancel");
        j.waitForWindowToClose(question);
        EXPECT_EQ(j.focusedText(), "CORNER GROCER") << "the field keeps what was typed";
        j.press(Qt::Key_Return);
        waitForSheetToClose(j, "Debit");
        commitImportPreview(j, "grocer.qif", true);
    });
    const auto rows = j.db().query("SELECT toFrom FROM entries WHERE amount = -8");
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0][0].toString(), "CORNER GROCER");
    EXPECT_EQ(j.db().value("SELECT toFrom FROM entries WHERE amount = -5").toString(), "Corner Grocer")
        << "Cancel changed no other spelling";
}

// Check # ticked by the mouse hands the keys to its number, the offered one selected: the number typed next replaces
// it, and a Tab first goes on from the box to the number, never past it ("1001" once became the payee, or "11001" the
// number).
TEST(SheetKeysJourney, CheckNumberTickedByTheMouseTakesTheNumberTypedNext)
{
    struct Road {
        const char* amount;
        bool tabFirst;
        const char* number;
    };
    const Road roads[] = { { "25.00", true, "1001" }, { "26.00", false, "1002" } };
    Journey j;
    j.session([&] {
        makeDocument(j, "Checks", "Checking");
        for (const Road& road : roads) {
            SCOPED_TRACE(road.amount);
            j.menu({ "Entry", "New Debit..." });
            j.waitForWindow("Debit");
            typeWithTabs(j, QStringLiteral("\t%1").arg(QLatin1String(road.amount)));
            j.click("Check #:");
            if (road.tabFirst)
                j.press(Qt::Key_Tab);
            j.type(QString::fromLatin1(road.number));
            j.press(Qt::Key_Tab);
            j.type("Baker");
            j.button("OK");
            waitForSheetToClose(j, "Debit");
        }
    });
    for (const Road& road : roads) {
        SCOPED_TRACE(road.amount);
        const auto rows = j.db().query("SELECT checkNumber, toFrom FROM entries WHERE amount = ?",
            { -QString::fromLatin1(road.amount).toDouble() });
        ASSERT_EQ(rows.size(), 1);
        EXPECT_EQ(rows[0][0].toLongLong(), QString::fromLatin1(road.number).toLongLong());
        EXPECT_EQ(rows[0][1].toString(), "Baker");
    }
}
