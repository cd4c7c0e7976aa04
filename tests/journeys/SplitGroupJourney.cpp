// An expanded split entry is one thing in the register: a click on any of its rows chooses the entry with all its
// lines, a second click inside it keeps them, the arrows step over the whole group, and Delete removes the entry the
// person sees chosen.

#include "journeys/JourneySteps.h"

#include "register/LGRAccountEntryOutlineView.h"
#include "register/LGRAccountEntryOutlineViewController.h"
#include "support/QtPrinters.h"

#include <QAbstractButton>
#include <QApplication>
#include <gtest/gtest.h>

using namespace journey;

namespace {

// The texts of the selected rows of the register's entry list on screen, row after row: its payee and description
// (the columns that tell a person which row it is).
QString selectedRows(Journey& j)
{
    return j.gui([] {
        QStringList rows;
        for (QWidget* window : QApplication::topLevelWidgets())
            for (auto* list : window->findChildren<LGRAccountEntryOutlineView*>()) {
                if (!list->isVisible() || !list->selectionModel() || !list->window()->isActiveWindow())
                    continue;
                for (const int row : list->selectedRowList()) {
                    QStringList cells;
                    for (int column = 0; column < list->model()->columnCount(); ++column) {
                        const QString header = list->model()->headerData(column, Qt::Horizontal).toString();
                        if (header == "To/From" || header == "Description")
                            cells << list->rowIndex(row, column).data().toString();
                    }
                    rows << cells.join(" / ");
                }
                return rows.join(" | ");
            }
        return rows.join(" | ");
    });
}

// The register's rows as they read: payee / description.
QStringList shownRows(Journey& j)
{
    return j.gui([] {
        QStringList rows;
        for (QWidget* window : QApplication::topLevelWidgets())
            for (auto* list : window->findChildren<LGRAccountEntryOutlineView*>()) {
                if (!list->isVisible() || !list->window()->isActiveWindow())
                    continue;
                for (int row = 0; row < list->shownRowCount(); ++row) {
                    QStringList cells;
                    for (int column = 0; column < list->model()->columnCount(); ++column) {
                        const QString header = list->model()->headerData(column, Qt::Horizontal).toString();
                        if (header == "To/From" || header == "Description")
                            cells << list->rowIndex(row, column).data().toString();
                    }
                    rows << cells.join(" / ");
                }
                return rows;
            }
        return rows;
    });
}

} // namespace

TEST(SplitGroupJourney, AnyRowOfAnExpandedSplitEntryChoosesTheWholeEntryAndTheKeysActOnIt)
{
    Journey j;
    j.session([&] {
        makeDocument(j, "Household", "Nationwide Building Society");
        enterEntry(j, "New Debit...", { { "Amount:", "45.00" }, { "To:", "Severn Trent Water" } });
        waitForSheetToClose(j, "Debit");

        // The weekly shop, split between groceries and a school uniform.
        j.menu({ "Entry", "New Debit..." });
        j.waitForWindow("Debit");
        j.field("To:");
        j.type("Tesco Extra");
        j.click("Split");
        j.button("+");
        j.type("Food");
        j.press(Qt::Key_Tab);
        j.type("Tesco Extra");
        j.press(Qt::Key_Tab);
        j.type("Weekly shop");
        j.press(Qt::Key_Tab);
        j.type("84.20");
        j.press(Qt::Key_Tab);
        j.button("+");
        j.type("Clothing");
        j.press(Qt::Key_Tab);
        j.type("Tesco Extra");
        j.press(Qt::Key_Tab);
        j.type("School uniform");
        j.press(Qt::Key_Tab);
        j.type("36.50");
        j.press(Qt::Key_Tab);
        j.button("OK");
        waitForSheetToClose(j, "Debit");

        enterEntry(j, "New Debit...", { { "Amount:", "12.99" }, { "To:", "Netflix" } });
        waitForSheetToClose(j, "Debit");

        // The split entry shows its lines (expanded after splitting, or by Right on its row).
        if (!shownRows(j).join("|").contains("School uniform")) {
            j.click("Tesco Extra");
            j.press(Qt::Key_Right);
        }
        j.waitUntil([&] { return shownRows(j).join("|").contains("School uniform"); }, "the split lines shown");
        const QString group = "Tesco Extra /  | Tesco Extra / Weekly shop | Tesco Extra / School uniform";
        ASSERT_TRUE(shownRows(j).join(" | ").contains(group)) << shownRows(j).join(" | ").toStdString();

        // Each row of the group chooses the group, from elsewhere and from inside the chosen group alike.
        const QStringList clicks { "Weekly shop", "School uniform", "Weekly shop", "Netflix", "School uniform",
            "Severn Trent Water", "Weekly shop" };
        for (const QString& row : clicks) {
            j.click(row);
            if (row == "Netflix" || row == "Severn Trent Water")
                EXPECT_EQ(selectedRows(j), row + " / ") << "after a click on " << row.toStdString();
            else
                EXPECT_EQ(selectedRows(j), group) << "after a click on " << row.toStdString();
        }

        // The chosen group is drawn as one block over the entry's lines: the last line's bottom corners are rounded
        // off, where a row's own band would fill them.
        const auto lastLine = j.gui([] {
            std::pair<QRgb, QRgb> corner;
            for (QWidget* window : QApplication::topLevelWidgets())
                for (auto* list : window->findChildren<LGRAccountEntryOutlineView*>()) {
                    if (!list->isVisible() || !list->window()->isActiveWindow())
                        continue;
                    const QList<int> rows = list->selectedRowList();
                    const QRect rect = list->visualRect(list->rowIndex(rows.last()));
                    const QImage picture = list->viewport()->grab().toImage();
                    corner = { picture.pixel(1, rect.bottom() - 2), picture.pixel(rect.width() / 2, rect.bottom() - 2) };
                }
            return corner;
        });
        EXPECT_NE(lastLine.first, lastLine.second) << "the last line's corner is filled as its middle is";

        // The arrows step over the group as one: Up to the water bill, Down to the whole group, Down to Netflix.
        j.press(Qt::Key_Up);
        EXPECT_EQ(selectedRows(j), "Severn Trent Water / ");
        j.press(Qt::Key_Down);
        EXPECT_EQ(selectedRows(j), group) << "Down from the entry above";
        j.press(Qt::Key_Down);
        EXPECT_EQ(selectedRows(j), "Netflix / ") << "Down from the group";
        j.press(Qt::Key_Up);
        EXPECT_EQ(selectedRows(j), group) << "Up from the entry below";

        // Delete, after a second click on a line of the chosen group, removes the entry the person sees chosen.
        j.click("School uniform");
        EXPECT_TRUE(j.menuItemEnabled({ "Entry", "Remove Entry" }));
        j.click("School uniform");
        j.press(Qt::Key_Delete);
        j.waitForWindow("Are you sure you want to permanently remove this Entry?");
        EXPECT_TRUE(j.visibleTexts().join(" | ").contains("Tesco Extra")) << "the question names the chosen entry";
        j.waitUntil(
            [&] {
                return j.gui([] {
                    for (QWidget* window : QApplication::topLevelWidgets())
                        for (auto* button : window->findChildren<QAbstractButton*>())
                            if (button->isVisible() && button->text() == "OK")
                                return button->isEnabled();
                    return false;
                });
            },
            "the removal's OK after its countdown");
        j.button("OK");
        j.waitUntil([&] { return j.frontWindowTitle() == "Household"; }, "the register in front");
        j.waitUntil([&] { return !shownRows(j).join("|").contains("Tesco Extra"); }, "the split entry gone");
    });
    const Database db = j.db();
    EXPECT_EQ(db.column("SELECT toFrom FROM entries ORDER BY toFrom"), QVariantList({ "Netflix", "Severn Trent Water" }));
    EXPECT_EQ(db.value("SELECT COUNT(*) FROM splitlineitems").toInt(), 0);
}
