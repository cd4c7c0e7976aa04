// The register window's room as a household meets it under a window manager, on each screen it runs on, at the
// default font and at Fonts 14: every figure of both lists whole (every balance, amount and the Total, sign, currency
// and every digit), each name at least its first word before a list scrolls sideways, no name column with room to
// spare beside a cut name, and the same widths for the same window whatever road led there (an account switch, All
// Accounts and back, maximise and restore, Reset Columns, Fonts up and down, a new long-named account, a relaunch).
// One application per font walks every road in turn; the screens are the test's runs (tests/journeys/CMakeLists.txt).

#include "journeys/JourneySteps.h"

#include "interface/views/QKDrawer.h"
#include "interface/views/VELMOutlineView.h"
#include "preferences/LGRPreferences.h"
#include "register/LGRAccountEntryOutlineView.h"
#include "register/LGRAccountsDocumentController.h"
#include "register/LGRAccountsListModel.h"

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QMainWindow>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollBar>
#include <QSplitter>
#include <QStyle>
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

using namespace journey;

namespace room {

struct Font {
    const char* name;
    int size; // Preferences > Fonts; 12 is a new person's
};

class RoomJourney : public ::testing::TestWithParam<Font> { };

std::string fontName(const ::testing::TestParamInfo<Font>& info)
{
    return info.param.name;
}
void PrintTo(const Font& font, std::ostream* out)
{
    *out << font.name;
}

const QStringList accounts { "Bank of Ireland Current Account", "Credit Union Savings", "Visa Credit Card",
    "Home Mortgage" };
const QString fifth = QStringLiteral("Nationwide Building Society FlexDirect");

QMainWindow* registerWindow()
{
    for (QWidget* window : QApplication::topLevelWidgets())
        if (auto* main = qobject_cast<QMainWindow*>(window); main && main->isVisible() && main->findChild<QKDrawer*>())
            return main;
    return nullptr;
}

QTreeView* registerList()
{
    QMainWindow* window = registerWindow();
    if (!window)
        return nullptr;
    for (auto* list : window->findChildren<LGRAccountEntryOutlineView*>())
        if (list->isVisible())
            return list;
    return nullptr;
}

// A list as the accessibility tree shows it: its column titles, each column's width, and its rows' texts with the
// room each has on screen.
struct Cell {
    QString text;
    QRect rect;
};
struct Shown {
    QStringList titles;
    QList<int> widths;
    QList<QList<Cell>> rows;
    QRect viewport; // on screen
    bool scrolls = false;
};

Shown shownList(QTreeView* list)
{
    Shown shown;
    QAccessibleInterface* view = list ? QAccessible::queryAccessibleInterface(list) : nullptr;
    QAccessibleTableInterface* table = view ? view->tableInterface() : nullptr;
    if (!table)
        return shown;
    shown.viewport = QRect(list->viewport()->mapToGlobal(QPoint()), list->viewport()->size());
    shown.scrolls = list->horizontalScrollBar()->maximum() > 0;
    for (int column = 0; column < table->columnCount(); ++column) {
        shown.titles << list->model()->headerData(column, Qt::Horizontal).toString();
        QAccessibleInterface* first = table->rowCount() > 0 ? table->cellAt(0, column) : nullptr;
        shown.widths << (first ? first->rect().width() : -1);
    }
    for (int row = 0; row < table->rowCount(); ++row) {
        QList<Cell> cells;
        for (int column = 0; column < table->columnCount(); ++column) {
            QAccessibleInterface* cell = table->cellAt(row, column);
            cells.append({ cell ? cell->text(QAccessible::Name).trimmed() : QString(), cell ? cell->rect() : QRect() });
        }
        shown.rows.append(cells);
    }
    return shown;
}

// The widths a person sees: the window's, the drawer's, and every shown column's of both lists.
struct Room {
    int window = 0;
    int drawer = 0;
    QList<int> drawerColumns;
    QList<int> registerColumns;
    bool operator==(const Room&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Room& room)
{
    out << "window " << room.window << ", drawer " << room.drawer << " [";
    for (const int width : room.drawerColumns)
        out << width << ' ';
    out << "], register [";
    for (const int width : room.registerColumns)
        out << width << ' ';
    return out << ']';
}

Room roomShown()
{
    Room room;
    QMainWindow* window = registerWindow();
    QKDrawer* drawer = window ? window->findChild<QKDrawer*>() : nullptr;
    if (!window || !drawer)
        return room;
    room.window = window->width();
    room.drawer = drawer->isVisible() ? drawer->width() : 0;
    room.drawerColumns = shownList(drawerList()).widths;
    room.registerColumns = shownList(registerList()).widths;
    return room;
}

Room settledRoom(Journey& j, const QString& what)
{
    Room last;
    int same = 0;
    j.waitUntil(
        [&] {
            const Room now = j.gui([] { return roomShown(); });
            same = now.window > 0 && now == last ? same + 1 : 0;
            last = now;
            return same >= 4;
        },
        what);
    return last;
}

bool isFigure(const QString& title)
{
    return title == "Amount" || title == "Balance" || title == "Debit" || title == "Deposit";
}
bool isName(const QString& title)
{
    return title == "To/From" || title == "Category" || title == "Account" || title == "Accounts";
}

int drawnWidth(const QFont& font, const QString& text, const QWidget* list)
{
    QFont bold = font;
    bold.setBold(true); // as the selected row draws it
    const int margins = 2 * (list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1);
    return std::max(QFontMetrics(font).horizontalAdvance(text), QFontMetrics(bold).horizontalAdvance(text)) + margins;
}

// The picture an account's name is drawn after in the drawer, with its padding.
int pictureBeside(const QTreeView* list)
{
    const auto* cell = dynamic_cast<const LGRAccountsListDelegate*>(list->itemDelegate());
    return cell ? static_cast<int>(std::ceil(cell->imageSize().width())) + cell->imagetoTextPadding() : 0;
}

// The least a name keeps: its first word with an ellipsis, or about eight average letters when that is less (the
// whole name when shorter), with the cell's margins.
int firstWordWidth(const QFont& font, const QString& name, const QWidget* list)
{
    QFont bold = font;
    bold.setBold(true);
    const QString word = name.section(' ', 0, 0, QString::SectionSkipEmpty);
    const int kept = std::min(
        QFontMetrics(bold).horizontalAdvance(word + QChar(0x2026)), 8 * QFontMetrics(font).averageCharWidth());
    return std::min(drawnWidth(font, name, list), kept + 4);
}

// Where the register's columns are wider than its page, its sideways scroll bar shows and brings each figure into
// view: at the bar's end every figure cell of the first rows lies inside the page.
QStringList figuresOutOfReach(QTreeView* list)
{
    QStringList found;
    QScrollBar* bar = list->horizontalScrollBar();
    if (list->header()->length() <= list->viewport()->width())
        return found;
    if (!bar->isVisible())
        return { QStringLiteral("the register's columns take %1 of its %2 but it has no sideways scroll bar")
                     .arg(list->header()->length())
                     .arg(list->viewport()->width()) };
    const int was = bar->value();
    bar->setValue(bar->maximum());
    const Shown shown = shownList(list);
    for (int column = 0; column < shown.titles.size(); ++column) {
        if (!isFigure(shown.titles.at(column)) || shown.widths.at(column) == 0)
            continue;
        for (qsizetype row = 0; row < std::min<qsizetype>(shown.rows.size(), 8); ++row) {
            const Cell& cell = shown.rows.at(row).value(column);
            if (!cell.text.isEmpty() && !shown.viewport.contains(cell.rect))
                found << QStringLiteral("the register scrolled to its end leaves %1 \"%2\" out of view")
                             .arg(shown.titles.at(column), cell.text);
        }
    }
    bar->setValue(was);
    return found;
}

// What breaks the order of priority in both lists as shown: a figure cut or out of view (the register's may be
// scrolled to only while its names are at their least, and its scroll bar reaches them), the Total cut, a name under
// its first word (the register's while it does not scroll; the drawer's while the register's own parts leave it room
// and the person has not dragged the divider), and a name column with room to spare beside a cut name.
QStringList faults()
{
    QStringList found;
    QMainWindow* window = registerWindow();
    QTreeView* drawer = drawerList();
    QTreeView* list = registerList();
    if (!window || !drawer || !list)
        return { "no register window with its drawer and a list" };
    int cutNames = 0;
    const bool registerAtItsParts
        = window->centralWidget()->width() <= window->centralWidget()->minimumSizeHint().width() + 2;
    const bool dividerDragged = LGRPreferences::sharedPreferences()->accountsDrawerWidth() > 0;
    // A drawer's name asks about sixteen average letters at most beside its picture.
    QFont accountsBold = LGRAccountsDocumentController::accountsListFont();
    accountsBold.setBold(true);
    const int sixteen = 16 * QFontMetrics(accountsBold).averageCharWidth() + pictureBeside(drawer) + 4;
    QStringList roomy;
    for (const auto& [view, font] :
        { std::pair<QTreeView*, QFont> { list, LGRAccountsDocumentController::regularTableFont() },
            std::pair<QTreeView*, QFont> { drawer, LGRAccountsDocumentController::accountsListFont() } }) {
        const Shown shown = shownList(view);
        const bool isDrawer = view == drawer;
        for (int column = 0; column < shown.titles.size(); ++column) {
            const QString title = isDrawer ? (column == 0 ? "Accounts" : "Balance") : shown.titles.at(column);
            if (shown.widths.at(column) == 0)
                continue; // a hidden column
            int widest = 0;
            bool cut = false;
            for (const QList<Cell>& row : shown.rows) {
                const Cell& cell = row.value(column);
                if (cell.text.isEmpty()
                    || (isDrawer && !accounts.contains(row.value(0).text) && row.value(0).text != fifth))
                    continue;
                // A drawer's name is drawn after its account's picture.
                const int beside = isDrawer && column == 0 ? pictureBeside(view) : 0;
                const int need = drawnWidth(font, cell.text, view) + beside;
                widest = std::max(widest, need);
                if (isFigure(title)) {
                    const bool inView = shown.viewport.contains(cell.rect) || (!isDrawer && shown.scrolls);
                    if (cell.rect.width() < need - 2 || !inView)
                        found << QStringLiteral("%1's %2 \"%3\" has %4 of %5%6")
                                     .arg(isDrawer ? "the drawer" : "the register", title, cell.text)
                                     .arg(cell.rect.width())
                                     .arg(need)
                                     .arg(inView ? "" : " (out of view)");
                } else if (isName(title) && cell.rect.width() < (isDrawer ? std::min(need, sixteen) : need) - 2) {
                    cut = true;
                    const int least = firstWordWidth(font, cell.text, view) + beside;
                    // Below its first word only where its list has no more room: the register scrolling, or the
                    // drawer beside a register at its own parts' least; or where the person dragged the divider.
                    if (cell.rect.width() < least - 2
                        && !(isDrawer ? registerAtItsParts || dividerDragged : shown.scrolls))
                        found << QStringLiteral("the name \"%1\" shows %2 of its first word's %3")
                                     .arg(cell.text)
                                     .arg(cell.rect.width())
                                     .arg(least);
                }
            }
            cutNames += cut ? 1 : 0;
            // A name column (the description and the drawer's names take what is left) wider than its widest.
            if (isName(title) && !isDrawer && widest > 0 && shown.widths.at(column) > widest + 12)
                roomy << QStringLiteral("%1 %2 wide for %3").arg(title).arg(shown.widths.at(column)).arg(widest);
        }
        // The register scrolls only when its names are at their least.
        if (!isDrawer && shown.scrolls)
            for (int column = 0; column < shown.titles.size(); ++column)
                if (isName(shown.titles.at(column))
                    && shown.widths.at(column) > 14 * view->fontMetrics().averageCharWidth())
                    found << QStringLiteral("the register scrolls while %1 is %2 wide")
                                 .arg(shown.titles.at(column))
                                 .arg(shown.widths.at(column));
    }
    found << figuresOutOfReach(list);
    if (cutNames > 0 && !roomy.isEmpty())
        found << "room to spare beside a cut name: " + roomy.join(", ");
    // The Total: the figure after its label, whole inside the drawer.
    QKDrawer* drawerWindow = window->findChild<QKDrawer*>();
    for (QLabel* label : drawerWindow->findChildren<QLabel*>()) {
        if (!label->isVisible() || label->text().startsWith("Total")
            || !label->text().contains(QRegularExpression("\\d")))
            continue;
        const int need = QFontMetrics(label->font()).horizontalAdvance(label->text());
        const QRect rect(label->mapToGlobal(QPoint()), label->size());
        if (label->contentsRect().width() < need
            || !QRect(drawerWindow->mapToGlobal(QPoint()), drawerWindow->size()).contains(rect))
            found << QStringLiteral("the Total \"%1\" has %2 of %3")
                         .arg(label->text())
                         .arg(label->contentsRect().width())
                         .arg(need);
    }
    return found;
}

// The picture of the window and the widths read from it, for a person to look at (kept in the folder
// LW_ROOM_PICTURES names, when it names one).
void keepPicture(Journey& j, const QString& name)
{
    const QString folder = qEnvironmentVariable("LW_ROOM_PICTURES");
    if (folder.isEmpty())
        return;
    j.gui([&] {
        QDir().mkpath(folder);
        const QSize screen = QGuiApplication::primaryScreen()->size();
        const QString file
            = QDir(folder).filePath(QStringLiteral("%1x%2-%3").arg(screen.width()).arg(screen.height()).arg(name));
        if (QMainWindow* window = registerWindow())
            window->grab().save(file + ".png");
        std::ostringstream widths;
        widths << roomShown() << '\n';
        writeFile(file + ".txt", QByteArray::fromStdString(widths.str()));
    });
}

void expectReadable(Journey& j, const QString& road)
{
    keepPicture(j, road);
    EXPECT_EQ(j.gui([] { return faults(); }).join("; ").toStdString(), "") << road.toStdString();
}

TEST_P(RoomJourney, EveryRoadGivesTheSameRoomWithEveryFigureWhole)
{
    if (!underWindowManager())
        GTEST_SKIP() << "frames are the window manager's: run under scripts/with-window-manager";
    const Font font = GetParam();
    const int other = font.size == 12 ? 14 : 12;
    Journey j;
    Room opened;
    j.session([&] {
        makeDocument(j, "Household", accounts[0], "12450.00");
        addAccount(j, accounts[1], "38200.00");
        addAccount(j, accounts[2], "-2870.00");
        addAccount(j, accounts[3], "-412650.00");
        enterEntry(j, "New Debit...",
            { { "Amount:", "1845.00" }, { "To:", "Northumbrian Water" }, { "Description:", "Monthly repayment" },
                { "Category:", "Utilities:Water Rates" } });
        j.waitUntil([&] { return j.showsText("Northumbrian Water"); }, "the repayment in the register");
        if (font.size != 12)
            chooseFontSize(j, font.size, other);
        showDrawer(j);
        j.waitUntil([&] { return j.showsText("Home Mortgage"); }, "the accounts drawer");
        opened = settledRoom(j, "the drawer opened");
        expectReadable(j, QStringLiteral("%1-opened").arg(font.name));
        // The divider is as easy to grab as the platform's splitters.
        EXPECT_GE(j.gui([] {
            QMainWindow* window = registerWindow();
            return window->style()->pixelMetric(QStyle::PM_DockWidgetSeparatorExtent, nullptr, window);
        }),
            j.gui([] {
                QSplitter splitter;
                return splitter.handleWidth();
            }));

        showAccount(j, "Household", accounts[1]);
        showAccount(j, "Household", accounts[3]);
        EXPECT_EQ(settledRoom(j, "another account and back"), opened) << "another account and back";

        j.menu({ "Account", "All Accounts" });
        j.waitUntil([&] { return !j.frontWindowTitle().contains(accounts[3]); }, "the all-accounts register");
        settledRoom(j, "All Accounts");
        expectReadable(j, QStringLiteral("%1-all-accounts").arg(font.name));
        showAccount(j, "Household", accounts[3]);
        EXPECT_EQ(settledRoom(j, "All Accounts and back"), opened) << "All Accounts and back";

        j.gui([] { registerWindow()->showMaximized(); });
        j.waitUntil([&] { return j.gui([] { return registerWindow()->isMaximized(); }); }, "maximised");
        settledRoom(j, "maximised");
        expectReadable(j, QStringLiteral("%1-maximised").arg(font.name));
        j.gui([] { registerWindow()->showNormal(); });
        EXPECT_EQ(settledRoom(j, "maximised and restored"), opened) << "maximised and restored";

        j.menu({ "View", "Columns", QStringLiteral("Reset Columns\u2026") });
        j.button("OK");
        EXPECT_EQ(settledRoom(j, "Reset Columns"), opened) << "Reset Columns";
        EXPECT_FALSE(j.menuItemEnabled({ "View", "Columns", "Fit Columns to Window" })) << "nothing for Fit to change";

        chooseFontSize(j, other, font.size);
        settledRoom(j, "Fonts changed");
        expectReadable(j, QStringLiteral("%1-fonts-%2").arg(font.name).arg(other));
        chooseFontSize(j, font.size, other);
        EXPECT_EQ(settledRoom(j, "Fonts changed and back"), opened) << "Fonts changed and back";

        // A fifth account with a long name and its balance.
        addAccount(j, fifth, "13991.50");
        settledRoom(j, "the fifth account");
        expectReadable(j, QStringLiteral("%1-fifth-account").arg(font.name));
        showAccount(j, "Household", accounts[3]);
        opened = settledRoom(j, "back to the mortgage with five accounts");
        expectReadable(j, QStringLiteral("%1-five-accounts").arg(font.name));
        // Each start of the program is a process of its own: the widths go to the next in a file.
        std::ostringstream widths;
        widths << opened;
        writeFile(j.home() + "/room.txt", QByteArray::fromStdString(widths.str()));
    });
    j.session([&] {
        j.waitForWindow("Household:  Home Mortgage");
        j.waitUntil([&] { return j.showsText("Home Mortgage"); }, "the accounts drawer after a relaunch");
        QFile kept(j.home() + "/room.txt");
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        std::ostringstream widths;
        widths << settledRoom(j, "a relaunch");
        EXPECT_EQ(widths.str(), kept.readAll().toStdString()) << "a relaunch";
        expectReadable(j, QStringLiteral("%1-relaunched").arg(font.name));
    });
}

INSTANTIATE_TEST_SUITE_P(
    Screens, RoomJourney, ::testing::Values(Font { "DefaultFont", 12 }, Font { "Fonts14", 14 }), fontName);

} // namespace room
