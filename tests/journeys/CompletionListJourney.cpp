// The completion lists of the entry sheets' boxes, as a person uses them with keys and the mouse: a payee picked from
// the list fills its category as one typed whole does, and a click beside an open list goes where it was aimed.

#include "journeys/JourneyHarness.h"
#include "journeys/JourneySteps.h"

#include "interface/controls/QKComboBoxCell.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QTableView>

#include <gtest/gtest.h>

using namespace journey;

namespace completionlist {

// Whether the field with the keys shows its completion list.
bool listOpen(Journey& j)
{
    return j.gui([] {
        const auto* box = qobject_cast<QKComboBoxCell*>(QApplication::focusWidget());
        return box && box->editorListIsShowing();
    });
}

// The visible control of the front window with this object name.
QPointer<QWidget> control(Journey& j, const QString& name)
{
    return j.gui([&j, name]() -> QPointer<QWidget> {
        QWidget* window = j.frontWindowWidget();
        if (!window)
            return nullptr;
        for (QWidget* widget : window->findChildren<QWidget*>(name))
            if (widget->isVisible())
                return widget;
        return nullptr;
    });
}

// The category stored with each entry (or schedule) of the payee, by its full name's last part.
QStringList categoriesOf(const Database& db, const char* table, const QString& payee)
{
    QStringList names;
    const auto rows = db.query(QStringLiteral("SELECT c.name FROM %1 e LEFT JOIN categories c ON c.creator = "
                                              "e.categoryCreator AND c.number = e.categoryNumber WHERE e.toFrom = ?")
                                   .arg(QLatin1String(table)),
        { payee });
    for (const auto& row : rows)
        names << (row[0].isNull() ? QStringLiteral("(none)") : row[0].toString());
    return names;
}

// "Iri" typed into the sheet's To: field, Irish Water picked from the list that opens by Return (after Down when
// asked), and the field left by Tab, as a person picks a payee they paid before.
void pickIrishWaterByKeys(Journey& j, const QString& sheet, bool down)
{
    j.field("To:");
    j.type("Iri");
    EXPECT_TRUE(listOpen(j)) << "the list opens on what is typed";
    if (down)
        j.press(Qt::Key_Down);
    j.press(Qt::Key_Return);
    EXPECT_EQ(j.frontWindowTitle(), sheet) << "the list's Return picks; it does not answer the sheet";
    EXPECT_EQ(j.focusedText(), QStringLiteral("Irish Water"));
    j.press(Qt::Key_Tab);
}

// Whether an open completion list's window covers the middle of the control, where a click on it is aimed.
bool listCovers(Journey& j, const QPointer<QWidget>& control)
{
    return j.gui([control] {
        if (!control)
            return false;
        const QPoint middle = control->mapToGlobal(control->rect().center());
        for (QWidget* window : QApplication::topLevelWidgets())
            if (window->objectName() == QLatin1String("QKComboBoxListWindow") && window->isVisible()
                && window->frameGeometry().contains(middle))
                return true;
        return false;
    });
}

// The visible button or check box of the front window showing this text.
QPointer<QWidget> buttonShowing(Journey& j, const QString& text)
{
    return j.gui([&j, text]() -> QPointer<QWidget> {
        QWidget* window = j.frontWindowWidget();
        for (auto* button : window ? window->findChildren<QAbstractButton*>() : QList<QAbstractButton*>())
            if (button->isVisible() && button->text() == text)
                return button;
        return nullptr;
    });
}

// A point of the screen where the open completion list shows no item and covers the control: on its heading row (the
// first, which cannot be chosen), or in the room below its last row. A null point when the list covers none of it.
QPoint listPointWithoutItemOver(Journey& j, const QPointer<QWidget>& control, bool heading)
{
    return j.gui([control, heading] {
        QTableView* table = nullptr;
        for (QWidget* window : QApplication::topLevelWidgets())
            if (window->objectName() == QLatin1String("QKComboBoxListWindow") && window->isVisible())
                table = window->findChild<QTableView*>();
        if (!table || !control || table->model()->rowCount() == 0)
            return QPoint();
        QWidget* viewport = table->viewport();
        const int rows = table->model()->rowCount();
        QRect room;
        if (heading) {
            if (!isDisabledInComboBoxes(table->model()->index(0, 0).data().toString()))
                return QPoint();
            room = table->visualRect(table->model()->index(0, 0));
        } else {
            room = viewport->rect();
            room.setTop(table->visualRect(table->model()->index(rows - 1, 0)).bottom() + 1);
        }
        const QRect onScreen(viewport->mapToGlobal(room.topLeft()), room.size());
        const QRect covered = onScreen & QRect(control->mapToGlobal(QPoint(0, 0)), control->size());
        return covered.isEmpty() ? QPoint() : covered.center();
    });
}

} // namespace completionlist

// The Debit sheet, the Scheduled Debit sheet and the import preview's sheet: a payee picked from the list by its
// keys and left with Tab fills the empty Category with the one last used with it, as a payee typed whole does.
TEST(CompletionListJourney, APayeePickedByKeysFillsItsCategory)
{
    using namespace completionlist;
    Journey j;
    const QString statement
        = writeDownload(j, "bank.qif", "!Type:Bank\nD11/30/2026\nPDD UISCE EIREANN\nT-38.50\n^\n");
    j.session([&] {
        makeDocument(j, "Household", "Current Account", "2400.00");
        enterEntry(j, "New Debit...",
            { { "Amount:", "41.20" }, { "To:", "Irish Water" }, { "Category:", "Utilities:Water Rates" } });
        waitForSheetToClose(j, "Debit");

        {
            SCOPED_TRACE("Debit");
            j.menu({ "Entry", "New Debit..." });
            j.waitForWindow("Debit");
            j.field("Amount:");
            j.type("39.90");
            pickIrishWaterByKeys(j, "Debit", false);
            j.button("OK");
            waitForSheetToClose(j, "Debit");
        }
        {
            SCOPED_TRACE("Scheduled Debit");
            j.menu({ "Schedule", "New Scheduled Debit..." });
            j.waitForWindow("Scheduled Debit");
            j.field("Amount:");
            j.type("40.00");
            pickIrishWaterByKeys(j, "Scheduled Debit", true);
            j.button("OK");
            waitForSheetToClose(j, "Scheduled Debit");
        }
        {
            SCOPED_TRACE("import preview");
            chooseImport(j, "QIF File...", statement, "QIF Import Options");
            j.waitForWindow("Importing From:  bank.qif");
            j.click("DD UISCE EIREANN");
            j.button("Change");
            j.waitForWindow("Debit");
            pickIrishWaterByKeys(j, "Debit", false);
            j.button("OK");
            waitForSheetToClose(j, "Debit");
            commitImportPreview(j, "bank.qif", true);
        }
    });
    const Database db = j.db();
    EXPECT_EQ(categoriesOf(db, "entries", "Irish Water"),
        QStringList({ "Water Rates", "Water Rates", "Water Rates" }))
        << "the first entry, the Debit sheet's and the imported one";
    EXPECT_EQ(categoriesOf(db, "schedules", "Irish Water"), QStringList({ "Water Rates" }));
}

// A click outside an open completion list closes it and goes where it was aimed, the mouse's own click under the
// window manager: on the To field above it gives that field the keys (what is typed next is the payee, not more of the
// description), on OK below it stores the sheet.
TEST(CompletionListJourney, AClickBesideAnOpenListGoesWhereItWasAimed)
{
    using namespace completionlist;
    Journey j;
    j.session([&] {
        makeDocument(j, "Haushalt", "Privatkonto", "3200.00");
        enterEntry(j, "New Debit...",
            { { "Amount:", "54.30" }, { "To:", "Migros" }, { "Description:", "Einkauf" },
                { "Category:", "Haushalt" } });
        waitForSheetToClose(j, "Debit");

        j.menu({ "Entry", "New Debit..." });
        j.waitForWindow("Debit");
        j.field("Amount:");
        j.type("61.75");
        j.field("Description:");
        j.type("Einkauf");
        ASSERT_TRUE(listOpen(j)) << "the description's list opens on what is typed";
        const QPointer<QWidget> to = control(j, "To_Box");
        ASSERT_FALSE(listCovers(j, to)) << "the To field shows beside the list";
        j.clickOnScreen(to, "the To field");
        EXPECT_FALSE(j.gui([] {
            for (QWidget* window : QApplication::topLevelWidgets())
                if (window->objectName() == QLatin1String("QKComboBoxListWindow") && window->isVisible())
                    return true;
            return false;
        })) << "the click closed the list";
        EXPECT_EQ(j.gui([] {
            QWidget* focus = QApplication::focusWidget();
            return focus ? focus->objectName() : QString();
        }),
            QStringLiteral("To_Box"))
            << "the field clicked has the keys";
        j.type("Coop");
        j.field("Category:");
        j.type("Lebensmittel");
        j.button("OK");
        waitForSheetToClose(j, "Debit");

        // A button clicked while a list is open is pressed.
        j.menu({ "Entry", "New Debit..." });
        j.waitForWindow("Debit");
        j.field("Amount:");
        j.type("12.40");
        j.field("To:");
        j.type("Mig");
        ASSERT_TRUE(listOpen(j));
        const QPointer<QWidget> ok = j.gui([&j]() -> QPointer<QWidget> {
            QWidget* window = j.frontWindowWidget();
            for (auto* button : window ? window->findChildren<QAbstractButton*>() : QList<QAbstractButton*>())
                if (button->isVisible() && button->text() == QLatin1String("OK"))
                    return button;
            return nullptr;
        });
        ASSERT_FALSE(listCovers(j, ok)) << "OK shows beside the list";
        j.clickOnScreen(ok, "OK");
        waitForSheetToClose(j, "Debit");
    });
    const Database db = j.db();
    EXPECT_EQ(db.query("SELECT description, ROUND(amount, 2) FROM entries WHERE toFrom = 'Coop'"),
        QList<QVariantList>({ { QStringLiteral("Einkauf"), -61.75 } }));
    EXPECT_EQ(categoriesOf(db, "entries", "Coop"), QStringList({ "Lebensmittel" }));
    EXPECT_EQ(db.column("SELECT ROUND(amount, 2) FROM entries WHERE toFrom = 'Migros' ORDER BY amount"),
        QVariantList({ -54.30, -12.40 }));
}

// A click on an open completion list where it shows no item (the room below its rows, its heading) is the list's: the
// button or box the list hides is neither pressed nor ticked, and nothing is stored that the person did not choose.
TEST(CompletionListJourney, AClickOnTheListWhereItShowsNoItemActsOnNothingItHides)
{
    using namespace completionlist;
    Journey j;
    j.session([&] {
        makeDocument(j, "Household", "Current Account", "2400.00");
        j.menu({ "Entry", "New Deposit..." });
        j.waitForWindow("Deposit");
        j.field("Amount:");
        j.type("5.00");
        j.field("Category:");
        j.type("Bills:Wa");
        ASSERT_TRUE(listOpen(j)) << "the category's list opens on what is typed";
        const QPoint overOK = listPointWithoutItemOver(j, buttonShowing(j, "OK"), false);
        ASSERT_FALSE(overOK.isNull()) << "the list's room below its rows covers OK";
        j.clickOnScreenAt(overOK, "the list's room below its rows, over OK");
        EXPECT_EQ(j.frontWindowTitle(), QStringLiteral("Deposit")) << "the sheet stays";
        ASSERT_EQ(j.gui([] {
            QWidget* focus = QApplication::focusWidget();
            return focus ? focus->objectName() : QString();
        }),
            QStringLiteral("Category_Box"))
            << "the category keeps the keys";
        EXPECT_EQ(j.focusedText(), QStringLiteral("Bills:Water"));

        if (!listOpen(j))
            j.press(Qt::Key_Down);
        const QPointer<QWidget> resolved = buttonShowing(j, "Resolved");
        const QPoint overResolved = listPointWithoutItemOver(j, resolved, true);
        ASSERT_FALSE(overResolved.isNull()) << "the list's heading covers Resolved";
        j.clickOnScreenAt(overResolved, "the list's heading, over Resolved");
        EXPECT_FALSE(j.gui([resolved] {
            const auto* box = qobject_cast<const QCheckBox*>(resolved.data());
            return box && box->isChecked();
        })) << "the hidden box is not ticked";
        EXPECT_EQ(j.frontWindowTitle(), QStringLiteral("Deposit"));
        j.press(Qt::Key_Tab);
        j.button("OK");
        waitForSheetToClose(j, "Deposit");
    });
    const Database db = j.db();
    EXPECT_EQ(
        db.query("SELECT ROUND(amount, 2), (entryFlags & 256) != 0 FROM entries WHERE amount > 0 AND amount < 100"),
        QList<QVariantList>({ { 5.0, 0 } }))
        << "one deposit, stored once by OK and not resolved";
    EXPECT_EQ(
        db.column("SELECT c.name FROM entries e JOIN categories c ON c.creator = e.categoryCreator AND c.number = "
                  "e.categoryNumber WHERE amount = 5"),
        QVariantList({ QStringLiteral("Water") }));
}

// A category filled from the payee as the person leaves the payee's field holds what the field then shows, by the
// keys as by the mouse: reached by Tab, or clicked into (after Escape closed the payee's list) while it still showed
// nothing, the filled category is selected whole, and what is typed replaces it.
TEST(CompletionListJourney, ACategoryFilledFromThePayeeIsReplacedByWhatIsTyped)
{
    using namespace completionlist;
    Journey j;
    j.session([&] {
        makeDocument(j, "Household", "Current Account", "2400.00");
        enterEntry(
            j, "New Deposit...", { { "Amount:", "1800.00" }, { "From:", "Acme Payroll" }, { "Category:", "Salary" } });
        waitForSheetToClose(j, "Deposit");

        const struct {
            const char* road;
            const char* amount;
            std::function<void()> reachCategory;
        } roads[] = {
            { "Tab", "1900.00",
                [&] {
                    j.press(Qt::Key_Tab);
                    j.press(Qt::Key_Tab);
                } },
            { "a click", "1950.00",
                [&] {
                    j.press(Qt::Key_Escape);
                    EXPECT_FALSE(listOpen(j)) << "Escape closed the payee's list";
                    j.clickOnScreen(control(j, "Category_Box"), "the Category field");
                } },
        };
        for (const auto& road : roads) {
            SCOPED_TRACE(road.road);
            j.menu({ "Entry", "New Deposit..." });
            j.waitForWindow("Deposit");
            j.field("Amount:");
            j.type(road.amount);
            j.field("From:");
            j.type("Acme");
            ASSERT_TRUE(listOpen(j)) << "the payee's list opens on what is typed";
            road.reachCategory();
            ASSERT_EQ(j.gui([] {
                QWidget* focus = QApplication::focusWidget();
                return focus ? focus->objectName() : QString();
            }),
                QStringLiteral("Category_Box"));
            EXPECT_EQ(j.focusedText(), QStringLiteral("Salary")) << "the category filled from the payee shows";
            j.type("Salary");
            EXPECT_EQ(j.focusedText(), QStringLiteral("Salary"));
            j.button("OK");
            waitForSheetToClose(j, "Deposit");
        }
    });
    const Database db = j.db();
    EXPECT_EQ(categoriesOf(db, "entries", "Acme Payroll"), QStringList({ "Salary", "Salary", "Salary" }));
    EXPECT_EQ(db.value("SELECT COUNT(DISTINCT categoryCreator || '/' || categoryNumber) FROM entries WHERE toFrom = "
                       "'Acme Payroll'")
                  .toInt(),
        1)
        << "the category the first entry made, for all three";
}
