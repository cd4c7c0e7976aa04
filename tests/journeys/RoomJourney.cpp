// The register window's room as a household meets it under a window manager, on each screen it runs on, at the
// default font and at Fonts 14: every figure of both lists whole (every balance, amount and the Total, sign, currency
// and every digit), each name at least its first word before a list scrolls sideways, no name column with room to
// spare beside a cut name, and the same widths for the same window whatever road led there (an account switch, All
// Accounts and back, maximise and restore, Reset Columns, Fonts up and down, a new long-named account, a relaunch).
// One application per font walks every road in turn; the screens are the test's runs (tests/journeys/CMakeLists.txt).

#include "journeys/JourneySteps.h"

#include "interface/controls/LGRPictureButton.h"
#include "interface/views/LGRColumnWidths.h"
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
#include <QLayout>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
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
    QMainWindow* window = shownRegisterWindow();
    QKDrawer* drawer = window ? window->findChild<QKDrawer*>() : nullptr;
    if (!window || !drawer)
        return room;
    room.window = window->width();
    room.drawer = drawer->isVisible() ? drawer->width() : 0;
    room.drawerColumns = shownList(drawerList()).widths;
    room.registerColumns = shownList(shownRegisterList()).widths;
    return room;
}

Room settledRoom(Journey& j, const QString& what)
{
    return settledLook(j, what, [] { return roomShown(); }, [](const Room& room) { return room.window > 0; });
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

// An ellipsis after a name's first letters, the least a name of the register gives way to before it scrolls.
int firstLettersWidth(const QFont& font)
{
    QFont bold = font;
    bold.setBold(true);
    return QFontMetrics(bold).horizontalAdvance(QStringLiteral("nn") + QChar(0x2026)) + 10;
}

// What breaks the order of priority in both lists as shown: a figure cut or out of view (the register's may be
// scrolled to only while its names are at their first letters, and its scroll bar reaches them), the Total cut, a
// name under its first word while another name has more than its own, and a column with room to spare past what it
// shows (its texts and its title; the description its fourteen letters) beside a cut name.
QStringList faults()
{
    QStringList found;
    QMainWindow* window = shownRegisterWindow();
    QTreeView* drawer = drawerList();
    QTreeView* list = shownRegisterList();
    if (!window || !drawer || !list)
        return { "no register window with its drawer and a list" };
    int cutNames = 0;
    QStringList underFirstWord;
    QStringList pastFirstWord;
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
            int widestWord = 0;
            bool cut = false;
            for (const QList<Cell>& row : shown.rows) {
                const Cell& cell = row.value(column);
                // The drawer's row that shows or hides the hidden accounts spans the list and has no balance.
                if (cell.text.isEmpty() || (isDrawer && row.value(1).text.isEmpty()))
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
                } else if (isName(title)) {
                    const int least = firstWordWidth(font, cell.text, view) + beside;
                    widestWord = std::max(widestWord, least);
                    if (cell.rect.width() < need - 2)
                        cut = true;
                    // A register that scrolls has its names at their first letters.
                    if (cell.rect.width() < least - 2 && (isDrawer || !shown.scrolls))
                        underFirstWord << QStringLiteral("\"%1\" shows %2 of its first word's %3")
                                              .arg(cell.text)
                                              .arg(cell.rect.width())
                                              .arg(least);
                }
            }
            cutNames += cut ? 1 : 0;
            // A name keeps its first word up to about eight average letters of the bold face.
            QFont bold = font;
            bold.setBold(true);
            const int eightLetters
                = 8 * QFontMetrics(bold).averageCharWidth() + 10 + (isDrawer ? pictureBeside(view) : 0);
            if (isName(title) && widestWord > 0 && shown.widths.at(column) > std::max(widestWord, eightLetters) + 6)
                pastFirstWord << QStringLiteral("%1 %2 wide").arg(title).arg(shown.widths.at(column));
            // A column wider than its texts and its title (the description its fourteen letters at least).
            const int titleWidth = isDrawer ? 0
                                            : QFontMetrics(view->header()->font()).horizontalAdvance(title)
                    + 2 * view->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, view->header()) + 24;
            int shows = std::max(widest, titleWidth);
            if (title == "Description")
                shows = std::max(shows, 14 * QFontMetrics(font).averageCharWidth());
            if ((isName(title) || isFigure(title) || title == "Description") && widest > 0
                && shown.widths.at(column) > shows + 12)
                roomy << QStringLiteral("%1%2 %3 wide for %4")
                             .arg(isDrawer ? "the drawer's " : "", title)
                             .arg(shown.widths.at(column))
                             .arg(shows);
        }
        // The register scrolls only when its names are at their first letters.
        if (!isDrawer && shown.scrolls)
            for (int column = 0; column < shown.titles.size(); ++column)
                if (isName(shown.titles.at(column)) && shown.widths.at(column) > firstLettersWidth(font) + 4)
                    found << QStringLiteral("the register scrolls while %1 is %2 wide")
                                 .arg(shown.titles.at(column))
                                 .arg(shown.widths.at(column));
    }
    found << figuresOutOfReach(list);
    // A name under its first word only while no other name has more than its own; where the person dragged the
    // divider, the drawer's names give way at the person's wish; a drawer at its narrowest (its Total and buttons) or
    // beside the register's buttons at their least or with their pictures has no more room to give.
    const bool dividerDragged = LGRPreferences::sharedPreferences()->accountsDrawerWidth() > 0;
    QKDrawer* drawerPane = window->findChild<QKDrawer*>();
    QLayout* parts = window->centralWidget()->layout();
    const bool drawerHeld = drawerPane->width() <= drawerPane->minimumWidth() + 2
        || window->centralWidget()->width() <= window->centralWidget()->minimumSizeHint().width() + 2
        || window->centralWidget()->width() <= parts->itemAt(0)->sizeHint().width() + parts->contentsMargins().left()
                + parts->contentsMargins().right() + 2;
    if (!underFirstWord.isEmpty() && !pastFirstWord.isEmpty() && !dividerDragged && !drawerHeld)
        found << "a name under its first word (" + underFirstWord.join(", ") + ") beside names with more ("
                + pastFirstWord.join(", ") + ")";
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

void expectReadable(Journey& j, const QString& road)
{
    keepRoomPicture(j, road, [] {
        std::ostringstream widths;
        widths << roomShown();
        return QString::fromStdString(widths.str());
    });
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
            QMainWindow* window = shownRegisterWindow();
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

        j.gui([] { shownRegisterWindow()->showMaximized(); });
        j.waitUntil([&] { return j.gui([] { return shownRegisterWindow()->isMaximized(); }); }, "maximised");
        settledRoom(j, "maximised");
        expectReadable(j, QStringLiteral("%1-maximised").arg(font.name));
        j.gui([] { shownRegisterWindow()->showNormal(); });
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

// The buttons beside and beneath the divider as a person aims at them: where each is, and whether it shows its picture.
struct Aim {
    int drawer = 0;
    QList<QRect> buttons;
    QList<bool> pictures;
    bool operator==(const Aim&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Aim& aim)
{
    out << "drawer " << aim.drawer << ", buttons";
    for (qsizetype b = 0; b < aim.buttons.size(); ++b)
        out << ' ' << aim.buttons.at(b).x() << '+' << aim.buttons.at(b).width() << (aim.pictures.at(b) ? "" : "t");
    return out;
}

Aim aimShown()
{
    Aim aim;
    QMainWindow* window = shownRegisterWindow();
    if (!window)
        return aim;
    aim.drawer = window->findChild<QKDrawer*>()->width();
    for (QPushButton* button : window->findChildren<QPushButton*>()) {
        if (!button->isVisible())
            continue;
        aim.buttons << QRect(button->mapTo(window, QPoint()), button->size());
        const auto* pictured = qobject_cast<LGRPictureButton*>(button);
        aim.pictures << (pictured && !pictured->icon().isNull() ? !pictured->showsTitleOnly() : true);
    }
    return aim;
}

Aim settledAim(Journey& j, const QString& what)
{
    settledRoom(j, what);
    return j.gui([] { return aimShown(); });
}

// The register's column with this title, -1 when it has none.
int registerColumnIndex(const QString& title)
{
    QTreeView* list = shownRegisterList();
    for (int c = 0; list && c < list->header()->count(); ++c)
        if (list->model()->headerData(c, Qt::Horizontal).toString() == title)
            return c;
    return -1;
}

// The width of the register's column with this title, 0 when it is not shown.
int registerColumn(const QString& title)
{
    const int c = registerColumnIndex(title);
    const QHeaderView* header = shownRegisterList()->header();
    return c >= 0 && !header->isSectionHidden(c) ? header->sectionSize(c) : 0;
}

// The rows the register shows (its names may be cut too short to be found by their text).
int registerRows()
{
    QTreeView* list = shownRegisterList();
    return list && list->model() ? list->model()->rowCount() : -1;
}

// The drawer's width while the hand still holds the divider (read in the program's process).
int drawerWhileHeld = 0;
// Where To/From begins and where its right edge is while the hand still holds that edge.
std::pair<int, int> toFromWhileHeld { -1, -1 };
// Description's and Category's widths while the hand holds To/From's edge dragged wider.
std::pair<int, int> namesRightWhileHeld { -1, -1 };

// A household in Zurich with long names and long dates: the divider stays where it is as the person moves about the
// register (another account, a search typed and cleared, the schedules and back, a new entry), the buttons beside it
// keep their places and pictures; hiding a column or changing the date form shares the room anew at once, with every
// figure whole; the divider and a column's edge follow the hand.
TEST_P(RoomJourney, TheDividerStaysAndFollowsTheHand)
{
    if (!underWindowManager())
        GTEST_SKIP() << "frames are the window manager's: run under scripts/with-window-manager";
    const Font font = GetParam();
    Journey j;
    Launch launch;
    launch.environment = regionEnvironment(j, QStringLiteral("de_CH.UTF-8"), { QStringLiteral("de_CH.UTF-8") });
    j.session(
        [&] {
            // A person with large letters sets them before the first document: its window opens for them.
            j.close("What's New in Ledgerwick 2");
            if (font.size != 12)
                chooseFontSize(j, font.size);
            j.button("New Accounts Document");
            nameNewDocument(j, "Haushalt", "ZKB Privatkonto Gemeinsam", "12450.00");
            addAccount(j, "PostFinance Sparkonto", "38200.00");
            addAccount(j, fifth, "-2870.00");
            addAccount(j, "Hypothek Zuercher Kantonalbank", "-412650.00");
            showAccount(j, "Haushalt", "ZKB Privatkonto Gemeinsam");
            enterEntry(j, "New Debit...",
                { { "Amount:", "1845.00" }, { "To:", "Elektrizitaetswerk der Stadt Zuerich" },
                    { "Category:", "Nebenkosten:Strom" } });
            j.waitUntil([&] { return j.gui([] { return registerRows(); }) == 1; }, "the bill in the register");
            enterEntry(j, "New Deposit...",
                { { "Amount:", "7850.00" }, { "From:", "Arbeitgeber Stiftung Zuerich" },
                    { "Description:", "Lohn November" } });
            j.waitUntil([&] { return j.gui([] { return registerRows(); }) == 2; }, "the wages in the register");
            showDrawer(j);
            j.waitUntil([&] { return j.showsText("PostFinance Sparkonto"); }, "the accounts drawer");

            // The long date form: the Date column takes the long dates at once.
            j.shortcut(QKeySequence(Qt::CTRL | Qt::Key_Comma));
            j.waitForWindow("Preferences");
            j.click("Date");
            j.click("Long");
            j.button("OK");
            j.waitForWindowToClose("Preferences");
            settledRoom(j, "the long date form");
            const auto [date, dates] = j.gui([] {
                QTreeView* list = shownRegisterList();
                QStringList texts;
                for (int c = 0; c < list->header()->count(); ++c)
                    if (list->model()->headerData(c, Qt::Horizontal).toString() == "Date")
                        for (int row = 0; row < list->model()->rowCount(); ++row)
                            texts << list->model()->index(row, c).data().toString();
                return std::pair(registerColumn("Date"),
                    LGRColumnWidths::widthForTexts(LGRAccountsDocumentController::regularTableFont(), texts));
            });
            EXPECT_GE(date, dates) << "a long date cut";
            EXPECT_LE(date, dates + 16) << "the Date column wider than its long dates";
            expectReadable(j, QStringLiteral("%1-zurich-long-dates").arg(font.name));
            // On a laptop's screen and larger, the window as it opens: every figure in view without scrolling.
            const QSize screen = j.gui([] { return QGuiApplication::primaryScreen()->size(); });
            if (screen.width() >= 1366)
                EXPECT_FALSE(j.gui([] { return shownRegisterList()->horizontalScrollBar()->maximum() > 0; }))
                    << "the register scrolls sideways";

            const Aim opened = settledAim(j, "the drawer opened");
            if (screen.width() >= 1280)
                EXPECT_FALSE(opened.pictures.contains(false)) << "a button without its picture: " << opened;
            showAccount(j, "Haushalt", "PostFinance Sparkonto");
            EXPECT_EQ(settledAim(j, "another account"), opened) << "another account";
            showAccount(j, "Haushalt", "ZKB Privatkonto Gemeinsam");
            EXPECT_EQ(settledAim(j, "the account again"), opened) << "the account again";
            const QPointer<QWidget> search = j.gui([] {
                for (auto* field : shownRegisterWindow()->findChildren<QLineEdit*>())
                    if (field->isVisible() && field->placeholderText() == "Search")
                        return QPointer<QWidget>(field);
                return QPointer<QWidget>();
            });
            j.clickControl(search, "the search field");
            j.type("Arbeit");
            j.waitUntil([&] { return j.gui([] { return registerRows(); }) == 1; }, "the search");
            EXPECT_EQ(settledAim(j, "a search"), opened) << "a search";
            j.clickControl(search, "the search field");
            j.press(Qt::Key_End);
            for (int letter = 0; letter < 6; ++letter)
                j.press(Qt::Key_Backspace);
            j.waitUntil([&] { return j.gui([] { return registerRows(); }) == 2; }, "the search cleared");
            EXPECT_EQ(settledAim(j, "the search cleared"), opened) << "the search cleared";
            // The schedules, the reconciling and All Accounts have bars of buttons of their own; the divider stays.
            j.click("Schedules");
            EXPECT_EQ(settledAim(j, "the schedules").drawer, opened.drawer) << "the schedules";
            j.click("Reconcile");
            EXPECT_EQ(settledAim(j, "reconciling").drawer, opened.drawer) << "reconciling";
            j.click("Entries");
            j.menu({ "Account", "All Accounts" });
            j.waitUntil([&] { return !j.frontWindowTitle().contains("ZKB"); }, "the all-accounts register");
            EXPECT_EQ(settledAim(j, "All Accounts").drawer, opened.drawer) << "All Accounts";
            showAccount(j, "Haushalt", "ZKB Privatkonto Gemeinsam");
            j.click("Entries");
            EXPECT_EQ(settledAim(j, "the entries again"), opened) << "the entries again";
            enterEntry(j, "New Debit...",
                { { "Amount:", "120.00" }, { "To:", "Migros Genossenschaft" }, { "Category:", "Lebensmittel" } });
            j.waitUntil([&] { return j.gui([] { return registerRows(); }) == 3; }, "the new entry");
            EXPECT_EQ(settledAim(j, "a new entry"), opened) << "a new entry";

            // Decided anew on an account without entries (the window made narrower and as wide again there), the
            // divider comes to where it comes on the account with them: its place rests on every account's entries.
            const auto redecided = [&](const QString& account) {
                showAccount(j, "Haushalt", account);
                const int wide = j.gui([] { return shownRegisterWindow()->width(); });
                j.gui([wide] { shownRegisterWindow()->resize(wide - 60, shownRegisterWindow()->height()); });
                settledRoom(j, "the window narrower on " + account);
                j.gui([wide] { shownRegisterWindow()->resize(wide, shownRegisterWindow()->height()); });
                return settledAim(j, "the window as wide again on " + account);
            };
            const Aim onEntries = redecided("ZKB Privatkonto Gemeinsam");
            EXPECT_EQ(redecided("PostFinance Sparkonto"), onEntries) << "decided on an account without entries";
            showAccount(j, "Haushalt", "ZKB Privatkonto Gemeinsam");

            // A column hidden: its room goes to the others at once, none left as a strip beside Balance.
            const int balance = j.gui([] { return registerColumn("Balance"); });
            j.menu({ "View", "Columns", "Type" });
            j.waitUntil([&] { return j.gui([] { return registerColumn("Type") == 0; }); }, "Type hidden");
            settledRoom(j, "Type hidden");
            EXPECT_TRUE(j.gui([] {
                QTreeView* list = shownRegisterList();
                return list->header()->length() >= list->viewport()->width();
            })) << "a strip beside Balance";
            EXPECT_EQ(j.gui([] { return registerColumn("Balance"); }), balance);
            expectReadable(j, QStringLiteral("%1-zurich-type-hidden").arg(font.name));
            j.menu({ "View", "Columns", "Type" });
            settledRoom(j, "Type shown again");
            expectReadable(j, QStringLiteral("%1-zurich-type-shown").arg(font.name));

            // Maximised, the divider dragged 80 towards the drawer: the drawer is 80 narrower, down to its balances and
            // Total.
            j.gui([] { shownRegisterWindow()->showMaximized(); });
            j.waitUntil([&] { return j.gui([] { return shownRegisterWindow()->isMaximized(); }); }, "maximised");
            settledRoom(j, "maximised");
            expectReadable(j, QStringLiteral("%1-zurich-maximised").arg(font.name));
            const auto [from, wasWide, narrowest] = j.gui([] {
                QKDrawer* drawer = shownRegisterWindow()->findChild<QKDrawer*>();
                return std::tuple(dividerGrip(), drawer->width(), drawer->minimumWidth());
            });
            EXPECT_GT(wasWide, narrowest) << "no room to drag the divider";
            if (wasWide > narrowest) {
                j.dragControl(QPointer<QWidget>(j.gui([] { return static_cast<QWidget*>(shownRegisterWindow()); })),
                    "the drawer's divider", from, from + QPoint(80, 0));
                // 80 narrower, or as far as its stop (the drawer's names at their first letters beside their
                // pictures), where a further drag moves it no more.
                const int dragged = settledRoom(j, "the divider dragged").drawer;
                if (dragged != std::max(wasWide - 80, narrowest)) {
                    EXPECT_GT(dragged, wasWide - 80) << "the divider dragged 80";
                    const QPoint at = j.gui([] { return dividerGrip(); });
                    // Held past its stop, it stays there under the hand, the drawer's balances whole.
                    j.dragControl(QPointer<QWidget>(j.gui([] { return static_cast<QWidget*>(shownRegisterWindow()); })),
                        "the drawer's divider", at, at + QPoint(40, 0),
                        [] { drawerWhileHeld = shownRegisterWindow()->findChild<QKDrawer*>()->width(); });
                    j.waitUntil([&] { return j.gui([] { return drawerWhileHeld; }) > 0; }, "the divider held");
                    EXPECT_EQ(j.gui([] { return drawerWhileHeld; }), dragged) << "the divider held past its stop";
                    EXPECT_EQ(settledRoom(j, "the divider dragged past its stop").drawer, dragged)
                        << "the divider stopped at " << dragged << " short of its stop";
                }
                keepRoomPicture(j, QStringLiteral("%1-zurich-divider-dragged").arg(font.name));
                // And back 80 the other way: 80 wider, or as far as the register's names at their first letters
                // (or its bar of buttons at its least) let it go.
                const auto [back, narrowed] = j.gui(
                    [] { return std::pair(dividerGrip(), shownRegisterWindow()->findChild<QKDrawer*>()->width()); });
                j.dragControl(QPointer<QWidget>(j.gui([] { return static_cast<QWidget*>(shownRegisterWindow()); })),
                    "the drawer's divider", back, back - QPoint(80, 0));
                const int widened = settledRoom(j, "the divider dragged back").drawer;
                if (widened != narrowed + 80) {
                    EXPECT_GT(widened, narrowed) << "the divider dragged back";
                    EXPECT_LT(widened, narrowed + 80) << "the divider dragged back";
                    EXPECT_TRUE(j.gui([] {
                        QMainWindow* window = shownRegisterWindow();
                        const QFont font = LGRAccountsDocumentController::regularTableFont();
                        if (window->centralWidget()->width() <= window->centralWidget()->minimumSizeHint().width() + 2)
                            return true;
                        for (const QString& title : { "To/From", "Description", "Category" })
                            if (registerColumn(title) > firstLettersWidth(font) + 4)
                                return false;
                        return true;
                    })) << "the divider stopped at "
                        << widened << " short of the register's stop";
                }
                EXPECT_EQ(j.gui([] { return faults(); }).filter("'s Balance").join("; ").toStdString(), "")
                    << "the divider dragged";
            }

            // To/From's edge dragged 80 narrower: 80 narrower, as far as its first letters; then 160 the other way:
            // 160 wider, or as far as the names on its right at their first letters leave it with every figure in
            // view.
            const auto toFromEdge = [&j] {
                return j.gui([] {
                    QHeaderView* header = shownRegisterList()->header();
                    const int c = registerColumnIndex("To/From");
                    return std::tuple(QPointer<QWidget>(header->viewport()),
                        QPoint(header->sectionViewportPosition(c) + header->sectionSize(c) - 1, header->height() / 2),
                        header->sectionSize(c));
                });
            };
            // Where To/From begins: the columns on the left of the edge held stand while it is dragged.
            const auto toFromStart = [] {
                const QHeaderView* header = shownRegisterList()->header();
                return header->sectionViewportPosition(registerColumnIndex("To/From"));
            };
            const auto [header, edge, toFrom] = toFromEdge();
            const int start = j.gui(toFromStart);
            j.dragControl(header, "the To/From edge", edge, edge - QPoint(80, 0), [toFromStart] {
                const QHeaderView* shown = shownRegisterList()->header();
                const int c = registerColumnIndex("To/From");
                toFromWhileHeld = { toFromStart(), shown->sectionViewportPosition(c) + shown->sectionSize(c) - 1 };
            });
            j.waitUntil([&] { return j.gui([] { return toFromWhileHeld.first; }) >= 0; }, "the To/From edge held");
            const auto [heldStart, heldEdge] = j.gui([] { return toFromWhileHeld; });
            EXPECT_EQ(heldStart, start) << "To/From's start while its edge is held";
            if (toFrom - 80 >= j.gui([] { return shownRegisterList()->header()->minimumSectionSize(); }))
                EXPECT_EQ(heldEdge, edge.x() - 80) << "the edge held is the edge under the hand";
            settledRoom(j, "To/From dragged");
            EXPECT_EQ(j.gui([] { return registerColumn("To/From"); }), std::max(toFrom - 80, j.gui([] {
                return shownRegisterList()->header()->minimumSectionSize();
            }))) << "To/From dragged 80 narrower";
            keepRoomPicture(j, QStringLiteral("%1-zurich-to-from-dragged").arg(font.name));
            const auto [sameHeader, narrowedEdge, narrowed] = toFromEdge();
            const bool scrolled = j.gui([] { return shownRegisterList()->horizontalScrollBar()->maximum() > 0; });
            namesRightWhileHeld = { -1, -1 };
            j.dragControl(sameHeader, "the To/From edge", narrowedEdge, narrowedEdge + QPoint(160, 0),
                [] { namesRightWhileHeld = { registerColumn("Description"), registerColumn("Category") }; });
            j.waitUntil([&] { return j.gui([] { return namesRightWhileHeld.first; }) >= 0; }, "To/From held wider");
            const auto [descriptionHeld, categoryHeld] = j.gui([] { return namesRightWhileHeld; });
            settledRoom(j, "To/From dragged wider");
            const int widened = j.gui([] { return registerColumn("To/From"); });
            if (widened != narrowed + 160) {
                EXPECT_GT(widened, narrowed) << "To/From dragged 160 wider";
                EXPECT_LT(widened, narrowed + 160) << "To/From dragged 160 wider";
                const int letters = j.gui([] { return firstLettersWidth(LGRAccountsDocumentController::regularTableFont()); });
                EXPECT_TRUE(descriptionHeld <= letters + 4 && categoryHeld <= letters + 4)
                    << "To/From stopped at " << widened << " before the names on its right were at their first letters ("
                    << descriptionHeld << ", " << categoryHeld << ")";
                // Where it stopped is its width from now on: a smaller screen gives it no more.
                EXPECT_EQ(j.gui([] {
                    return LGRColumnWidths::personWidth(shownRegisterList()->header(), registerColumnIndex("To/From"));
                }),
                    widened)
                    << "the width kept for To/From";
            }
            EXPECT_EQ(j.gui([] { return faults(); }).filter("has ").join("; ").toStdString(), "")
                << "To/From dragged wider";
            if (!scrolled)
                EXPECT_FALSE(j.gui([] { return shownRegisterList()->horizontalScrollBar()->maximum() > 0; }))
                    << "the register scrolls after To/From was dragged wider";

            // Category's edge beside Amount dragged 80 wider: the edge is under the hand, or stays at its stop where
            // only figures are on its right; Category's start does not move.
            const auto categoryPlace = [] {
                QHeaderView* header = shownRegisterList()->header();
                const int c = registerColumnIndex("Category");
                const int next = header->visualIndex(c) + 1 < header->count()
                    ? header->logicalIndex(header->visualIndex(c) + 1)
                    : -1;
                const bool besideAmount = c >= 0 && next >= 0
                    && shownRegisterList()->model()->headerData(next, Qt::Horizontal).toString() == "Amount";
                return std::tuple(QPointer<QWidget>(header->viewport()), besideAmount,
                    header->sectionViewportPosition(c), header->sectionViewportPosition(c) + header->sectionSize(c) - 1,
                    header->height() / 2);
            };
            const auto [categoryHeader, besideAmount, categoryStart, categoryEdge, middle] = j.gui(categoryPlace);
            if (besideAmount) {
                const QPoint grip(categoryEdge, middle);
                j.dragControl(categoryHeader, "the Category edge", grip, grip + QPoint(80, 0));
                settledRoom(j, "Category dragged");
                const auto [sameHeader2, stillBeside, start2, edge2, middle2] = j.gui(categoryPlace);
                EXPECT_EQ(start2, categoryStart) << "Category's start after its edge beside Amount was dragged";
                EXPECT_TRUE(edge2 == categoryEdge || edge2 == categoryEdge + 80)
                    << "Category's edge at " << edge2 << ", dragged from " << categoryEdge << " to "
                    << categoryEdge + 80;
                EXPECT_EQ(j.gui([] { return faults(); }).filter("'s Balance").join("; ").toStdString(), "")
                    << "Category dragged";
            }
        },
        launch);
}

INSTANTIATE_TEST_SUITE_P(
    Screens, RoomJourney, ::testing::Values(Font { "DefaultFont", 12 }, Font { "Fonts14", 14 }), fontName);

} // namespace room
