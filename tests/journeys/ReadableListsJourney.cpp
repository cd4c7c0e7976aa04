// Two lists read as a person reads them: the launch window's recent documents (the name in bold above the folder and
// the date, beside a document's picture, and Return opens the row), and the categories of the Preferences, an indented
// list whose parents stay open whatever is clicked or pressed beside them.

#include "journeys/JourneySteps.h"
#include "journeys/Walks.h"

#include "app/LGRLaunchWindow.h"
#include "interface/views/VELMNSImageAdditions.h"

#include <QApplication>
#include <QListWidget>
#include <QTreeView>
#include <gtest/gtest.h>

using namespace journey;

namespace {

// Reads both lists from the live widgets and checks them against what a person should see. The
// helpers look the widgets up inside j.gui and bring back plain values such as texts, fonts and
// flags, so the expectations compare results taken at one moment. Each test makes its own
// household first, drives the list by keys and clicks, and reads the database after the session
// has ended. The subcategory reader and the click beside a parent find their tree through the same
// lookup.
struct RecentRow {
    bool found = false;
    bool documentPicture = false;
    QList<LGRRecentDocumentCell::Line> lines;
};

// The first row of the launch window's recent documents, as its cell draws it.
RecentRow firstRecentRow(Journey& j)
{
    return j.gui([] {
        RecentRow row;
        for (QWidget* window : QApplication::topLevelWidgets()) {
            auto* launch = qobject_cast<LGRLaunchWindow*>(window);
            // A hidden launch window or an empty table is passed over, so found stays false and
            // the caller's assertion reports it.
            if (!launch || !launch->isVisible() || launch->recentDocumentsTable()->count() == 0)
                continue;
            QListWidget* table = launch->recentDocumentsTable();
            auto* cell = qobject_cast<LGRRecentDocumentCell*>(table->itemDelegate());
            if (!cell)
                return row;
            const QModelIndex index = table->model()->index(0, 0);
            // No painting is under way, so the option is filled by hand. initFrom sets the rect to
            // the whole table and leaves the item font alone, so the row's own rect and the
            // table's font must be set after it.
            QStyleOptionViewItem option;
            option.initFrom(table);
            option.rect = table->visualItemRect(table->item(0));
            option.font = table->font();
            row.found = true;
            row.documentPicture = VELMImageAndTextCell::pictureOf(index)
                == VELMNSImageAdditions::imageNamed(QStringLiteral("documentIcon"));
            row.lines = cell->lines(option, index);
        }
        return row;
    });
}

// The categories list on screen and Auto's row in it.
std::pair<QTreeView*, QModelIndex> autoRow()
{
    for (QWidget* window : QApplication::topLevelWidgets())
        for (auto* tree : window->findChildren<QTreeView*>()) {
            if (!tree->isVisible() || !tree->model())
                continue;
            // Without the recursive flag only top-level rows are searched, and one exact hit is
            // enough. A tree without such a row is skipped and the search goes on.
            const QModelIndexList hits = tree->model()->match(
                tree->model()->index(0, 0), Qt::DisplayRole, QStringLiteral("Auto"), 1, Qt::MatchExactly);
            if (!hits.isEmpty())
                return { tree, hits.first() };
        }
    return { nullptr, QModelIndex() };
}

// The names of Auto's subcategories that the list shows on screen.
QStringList shownUnderAuto(Journey& j)
{
    return j.gui([] {
        QStringList shown;
        const auto [tree, parent] = autoRow();
        if (!tree)
            return shown;
        for (int row = 0; row < tree->model()->rowCount(parent); ++row) {
            const QModelIndex child = tree->model()->index(row, 0, parent);
            // A child of a closed parent has an empty visual rect, which intersects nothing, so a
            // closed Auto gives an empty list. A row scrolled out of view is left out too, while
            // one partly in view counts.
            if (tree->viewport()->rect().intersects(tree->visualRect(child)))
                shown << child.data().toString();
        }
        return shown;
    });
}

} // namespace

TEST(ReadableListsJourney, TheLaunchWindowsRowShowsTheDocumentsNameInBoldAboveItsFolderAndDate)
{
    Journey j;
    j.session([&] {
        makeDocument(j, "Murphy Household", "Bank of Ireland Current Account", "3399.80");
        closeToTheLaunchWindow(j);

        const RecentRow row = firstRecentRow(j);
        // A failed assertion leaves only this lambda; the database check after the session still
        // runs.
        ASSERT_TRUE(row.found) << "no recent document in the launch window";
        EXPECT_TRUE(row.documentPicture) << "the row shows another picture than a document's";
        // Asserted before the lines are indexed: 0 is the name, 1 the folder, 2 the date.
        ASSERT_EQ(row.lines.size(), 3);
        EXPECT_EQ(row.lines[0].text.toStdString(), "Murphy Household.lwaccounts");
        EXPECT_TRUE(row.lines[0].font.bold());
        EXPECT_EQ(row.lines[1].text.toStdString(), "~/Documents");
        EXPECT_TRUE(row.lines[2].text.startsWith("Last Opened:  ")) << row.lines[2].text.toStdString();
        // Folder and date are each measured against the name line, not against each other.
        for (int i = 1; i < 3; ++i) {
            EXPECT_FALSE(row.lines[i].font.bold()) << row.lines[i].text.toStdString();
            EXPECT_LT(row.lines[i].font.pointSizeF(), row.lines[0].font.pointSizeF()) << row.lines[i].text.toStdString();
            EXPECT_NE(row.lines[i].color, row.lines[0].color) << row.lines[i].text.toStdString();
            EXPECT_GT(row.lines[i].rect.top(), row.lines[0].rect.top()) << row.lines[i].text.toStdString();
        }
        // The row chosen already, Return opens it.
        j.press(Qt::Key_Return);
        // The row shows the file name with its extension, the window title without it.
        j.waitUntil([&] { return j.frontWindowTitle() == "Murphy Household"; }, "the document opened from its row");
    });
    EXPECT_EQ(j.db().value("SELECT name FROM accounts").toString().toStdString(), "Bank of Ireland Current Account");
}

TEST(ReadableListsJourney, ACategorysSubcategoriesStayShownUnderItWhateverIsClickedOrPressedBesideIt)
{
    Journey j;
    j.session([&] {
        makeDocument(j, "Murphy Household", "Bank of Ireland Current Account", "3399.80");
        j.shortcut(QKeySequence(Qt::CTRL | Qt::Key_Comma));
        j.waitForWindow("Preferences");
        j.click("Categories");
        j.click("Auto");
        // In a plain tree view, Left on an open parent closes it.
        j.press(Qt::Key_Left);
        // Nothing should change here, so there is no condition to wait for; reading at once could
        // miss a late collapse.
        walks::settle(j);
        const QStringList all { "Fuel", "Insurance", "Repairs" };
        EXPECT_EQ(shownUnderAuto(j), all) << "Left closed Auto";
        // A click where a disclosure triangle would be, left of the parent's name.
        const auto [viewport, point] = j.gui([] {
            const auto [tree, parent] = autoRow();
            if (!tree)
                return std::pair { QPointer<QWidget>(), QPoint() };
            const QRect name = tree->visualRect(parent);
            // The point is in viewport coordinates, half an indentation left of the name: with the
            // name at 20 and an indentation of 20, x is 10. Where that would fall below 1, x is 1,
            // inside the viewport.
            return std::pair { QPointer<QWidget>(tree->viewport()),
                QPoint(std::max(1, name.left() - tree->indentation() / 2), name.center().y()) };
        });
        ASSERT_TRUE(viewport) << "no categories list";
        j.clickControl(viewport, "beside Auto", point);
        walks::settle(j);
        EXPECT_EQ(shownUnderAuto(j), all) << "a click beside Auto closed it";
        j.button("OK");
        j.waitForWindowToClose("Preferences");
    });
    const QStringList names = QVariant(j.db().column("SELECT name FROM categories")).toStringList();
    // Membership is checked, not the whole list, so further categories do not matter.
    EXPECT_TRUE(names.contains("Auto") && names.contains("Fuel") && names.contains("Insurance"))
        << names.join(", ").toStdString();
}
