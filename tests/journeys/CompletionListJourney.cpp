// The completion lists of the entry sheets' boxes, as a person uses them with keys and the mouse: a payee picked from
// the list fills its category as one typed whole does, and a click beside an open list goes where it was aimed.

#include "journeys/JourneyHarness.h"
#include "journeys/JourneySteps.h"

#include "interface/controls/QKComboBoxCell.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>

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
// window manager: on the Category field it gives that field the keys (what is typed next is the category, not more
// of the description), on OK it stores the sheet.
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
        j.field("To:");
        j.type("Coop");
        j.field("Description:");
        j.type("Einkauf");
        ASSERT_TRUE(listOpen(j)) << "the description's list opens on what is typed";
        j.clickOnScreen(control(j, "Category_Box"), "the Category field");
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
            QStringLiteral("Category_Box"))
            << "the field clicked has the keys";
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
