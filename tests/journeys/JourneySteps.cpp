/*
 * Sequences of steps that many journeys share, put together from a Journey's menus, keys, clicks
 * and waits, together with checks on what the windows show and makers of fixture files and
 * volumes. The helpers given a Journey act as the person does and look at widgets through `j.gui`,
 * which runs the look on the program's thread. Those that hand out or take bare widgets without a
 * Journey touch them directly, so call them from inside `j.gui` or a `waitUntil` condition. Most
 * sequences end by waiting for the window they opened to close; enterEntry, enterCheck and
 * chooseImport return right after OK, leaving the caller to wait for whatever comes next.
 */
#include "journeys/JourneySteps.h"

#include "app/LGRDocumentController.h"
#include "app/VELMController.h"
#include "interface/views/QKDrawer.h"
#include "interface/views/VELMImageView.h"
#include "interface/views/VELMOutlineView.h"
#include "register/LGRAccountEntryOutlineView.h"
#include "register/LGRAccountEntryOutlineViewController.h"
#include "register/LGRAccountsListModel.h"
#include "sync/LGRDocumentSaving.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHeaderView>
#include <QHelpEvent>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QMainWindow>
#include <QProcess>
#include <QScreen>
#include <QStyle>
#include <QTableView>
#include <QToolTip>
#include <QTreeView>
#include <QUrl>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <sys/mount.h>

namespace journey {

namespace {

// The statement field shown in any window, on the program's thread; none while the reconcile view is not shown.
QLineEdit* shownStatementField()
{
    // Every top-level window is searched, and the first visible match wins; a field that exists
    // but is hidden is passed over.
    for (QWidget* window : QApplication::topLevelWidgets())
        for (auto* field :
            window->findChildren<QLineEdit*>(QStringLiteral("reconcile_Statement_StatementBalance_Field")))
            if (field->isVisible())
                return field;
    return nullptr;
}

} // namespace

QString statementShown(Journey& j)
{
    return j.gui([] {
        QLineEdit* field = shownStatementField();
        // The text in parentheses tells a field that is not shown from one that is shown and
        // empty.
        return field ? field->text() : QStringLiteral("(no statement field shown)");
    });
}

QString statementToolTip(Journey& j)
{
    // An empty result means either no tip or no field shown; statementShown tells the two apart.
    return j.gui([] {
        QLineEdit* field = shownStatementField();
        return field ? field->toolTip() : QString();
    });
}

void makeDocument(Journey& j, const QString& name, const QString& firstAccount, const QString& startingBalance)
{
    // Expects a session in which the What's New window is open with the launch window behind it; a
    // program that already shows a document goes through makeAnotherDocument instead.
    j.close("What's New in Ledgerwick 2");
    j.button("New Accounts Document");
    nameNewDocument(j, name, firstAccount, startingBalance);
}

void makeAnotherDocument(Journey& j, const QString& name, const QString& firstAccount)
{
    j.menu({ "File", "New", "New Accounts Document..." });
    nameNewDocument(j, name, firstAccount);
}

void nameNewDocument(Journey& j, const QString& name, const QString& firstAccount, const QString& startingBalance)
{
    j.waitForWindow("Create Accounts Document");
    // The name goes to whatever has the focus, so the panel must open with its name field focused.
    // Return then accepts the panel.
    j.type(name);
    j.press(Qt::Key_Return);
    // A new document asks for its first account at once.
    j.waitForWindow("Account Settings");
    // field() selects what the field holds, so the typed name replaces any name already there
    // instead of joining it.
    j.field("Name:");
    j.type(firstAccount);
    // With no balance given the field is not touched at all and keeps what the program put in it.
    if (!startingBalance.isEmpty()) {
        j.field("Starting Balance:");
        j.type(startingBalance);
    }
    j.button("OK");
    // Returning only once the sheet has gone keeps the caller's next keys and clicks from landing
    // in it.
    j.waitForWindowToClose("Account Settings");
}

void addAccount(Journey& j, const QString& name, const QString& startingBalance)
{
    j.menu({ "Account", "New Account..." });
    j.waitForWindow("Account Settings");
    j.field("Name:");
    j.type(name);
    if (!startingBalance.isEmpty()) {
        j.field("Starting Balance:");
        j.type(startingBalance);
    }
    j.button("OK");
    j.waitForWindowToClose("Account Settings");
}

// Fills the sheet in the order of `fields`, each pair being a label and the text typed beside it.
// It returns right after OK, so a caller that expects the entry to be accepted waits with
// waitForSheetToClose, as enterEntries does, and one that expects a question can answer it.
void enterEntry(Journey& j, const QString& item, const QList<QPair<QString, QString>>& fields)
{
    j.menu({ "Entry", item });
    // The sheet's title follows from the item: "New Deposit..." waits for "Deposit" and "New
    // Debit..." for "Debit". The comparison minds case, so only a capital "In" counts as money
    // coming in.
    j.waitForWindow(item.contains("Deposit") || item.contains("In") ? "Deposit" : "Debit");
    for (const auto& [label, text] : fields) {
        j.field(label);
        j.type(text);
    }
    j.button("OK");
}

void enterEntries(Journey& j, const QList<TypedEntry>& entries)
{
    for (const TypedEntry& e : entries) {
        // Here the word "Deposit" alone decides the label of the other party and the sheet waited
        // for: "From:" with it, "To:" without.
        const bool deposit = QString::fromLatin1(e.sheet).contains("Deposit");
        // The party is read as UTF-8, so it may hold any letters; the sheet and the amount are
        // read as Latin-1, one character for each byte.
        enterEntry(j, QString::fromLatin1(e.sheet),
            { { "Date:", e.date }, { "Amount:", QString::fromLatin1(e.amount) },
                { deposit ? "From:" : "To:", QString::fromUtf8(e.party) } });
        waitForSheetToClose(j, deposit ? "Deposit" : "Debit");
    }
}

void exportQIF(Journey& j, const QString& path, const QString& dateFormat)
{
    j.menu({ "File", "Export", "QIF File..." });
    j.waitForWindow("Export QIF");
    j.type(path);
    j.choose("Date format:", dateFormat);
    j.button("Export");
    // The wait ends as soon as a file exists at the path, so give a path where nothing lies yet; a
    // file left from an earlier export would end it at once.
    j.waitUntil([&] { return QFileInfo::exists(path); }, QStringLiteral("the exported file"));
}

void enterCheck(Journey& j, const QString& number, const QList<QPair<QString, QString>>& fields)
{
    j.menu({ "Entry", "New Debit..." });
    j.waitForWindow("Debit");
    // The text itself is clicked whether or not a number is given. With an empty number nothing is
    // typed, and the check number stays as the program set it after that click.
    j.click("Check #:");
    if (!number.isEmpty()) {
        j.field("Check #:");
        j.type(number);
    }
    for (const auto& [label, text] : fields) {
        j.field(label);
        j.type(text);
    }
    j.button("OK");
}

void showAccount(Journey& j, const QString& document, const QString& account)
{
    j.menu({ "Account", "Show", account });
    // A register window's title is the document, a colon, two spaces and the account, as in
    // "Household:  Checking"; with a single space the wait would run out.
    j.waitForWindow(QStringLiteral("%1:  %2").arg(document, account));
}

// Reconciles one entry of the account in front and goes back to the entries. `entryText` is any
// text that the entry's row shows, and the balance must be one the program accepts with that entry
// resolved, since the confirming question is waited for.
void reconcileEntry(Journey& j, const QString& statementBalance, const QString& entryText)
{
    j.menu({ "View", "Reconcile" });
    j.field("Statement Balance:");
    j.type(statementBalance);
    // Tab moves the focus out of the field, which ends its editing before the entry is clicked.
    j.press(Qt::Key_Tab);
    j.click(entryText);
    j.button("Resolve");
    j.button("Reconcile Account");
    j.waitForWindow("Are you sure you want to reconcile this Account?");
    pressButtonByKeys(j, "OK");
    j.waitForWindowToClose("Are you sure you want to reconcile this Account?");
    // The view is switched back so that the steps after this one find the register's entries
    // again.
    j.menu({ "View", "Entries" });
}

void setDocumentPassword(Journey& j, const QString& password)
{
    j.menu({ "Ledgerwick", "Preferences..." });
    // waitForWindow also takes a text the window shows, so the name of the pane is enough to know
    // that the preferences are open.
    j.waitForWindow("Security");
    j.click("Security");
    j.field("Password:");
    j.type(password);
    j.field("Retype password:");
    j.type(password);
    j.button("OK");
    // The label stands for the whole window here: once no visible window shows it, the preferences
    // have closed.
    j.waitForWindowToClose("Retype password:");
}

void makeFolder(Journey& j, const QString& name)
{
    j.menu({ "Account", "New Folder..." });
    j.waitForWindow("Folder Name:");
    // An empty name leaves the field alone, so the folder gets the name the program offers.
    if (!name.isEmpty()) {
        j.field("Folder Name:");
        j.type(name);
    }
    j.button("OK");
    j.waitForWindowToClose("Folder Name:");
}

void setEntryPreference(Journey& j, const QString& title, bool on)
{
    j.shortcut(QKeySequence(Qt::CTRL | Qt::Key_Comma));
    j.waitForWindow("Preferences");
    // The pane has to be opened before the box is looked for, because only a visible check box
    // counts below.
    j.click("Entry");
    // A click flips the box, so its state is read first and it is clicked only when it differs
    // from what is wanted. A title that is not shown reads as off: asking for on then fails in the
    // click, which finds no such text.
    const bool checked = j.gui([title] {
        for (QWidget* widget : QApplication::allWidgets())
            if (auto* box = qobject_cast<QCheckBox*>(widget); box && box->isVisible() && box->text() == title)
                return box->isChecked();
        return false;
    });
    if (checked != on)
        j.click(title);
    j.button("OK");
    j.waitForWindowToClose("Preferences");
}

QImage questionPicture(Journey& j, const QString& name)
{
    // Two kinds of picture widget are looked through in the front window, the plain image views
    // first, and the first visible one with a picture is taken. The result is a null image when
    // there is none.
    const QImage picture = j.gui([&j] {
        const QPointer<QWidget> front = j.frontWindowWidget();
        for (auto* view : front ? front->findChildren<VELMImageView*>() : QList<VELMImageView*>())
            if (view->isVisible() && !view->image().isNull())
                return view->image();
        for (auto* view :
            front ? front->findChildren<VELMImageViewNoAccessibility*>() : QList<VELMImageViewNoAccessibility*>())
            if (view->isVisible() && !view->pixmap().isNull())
                return view->pixmap().toImage();
        return QImage();
    });
    // The picture is also kept as a PNG when LW_JOURNEY_PICTURES names a folder; this changes
    // nothing in the result.
    if (const QString folder = qEnvironmentVariable("LW_JOURNEY_PICTURES"); !folder.isEmpty() && !picture.isNull())
        picture.save(QDir(folder).filePath(name + QStringLiteral(".png")));
    // Both kinds of widget end in one pixel format, since two QImages of different formats do not
    // compare equal even when they look the same. A null picture stays null.
    return picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// Finds the first row in which some column shows exactly `rowText` and gives the middle of that
// row's cell under the header `column`. The point is in the coordinates of the list's viewport,
// which is returned with it, so the pair can go straight to clickControl or doubleClickControl.
// Only rows directly under the view's root are looked at.
std::pair<QPointer<QWidget>, QPoint> cellOf(Journey& j, const QString& column, const QString& rowText)
{
    std::pair<QPointer<QWidget>, QPoint> found;
    j.waitUntil(
        [&] {
            const QPointer<QWidget> front = j.frontWindowWidget();
            for (auto* view : front ? front->findChildren<QAbstractItemView*>() : QList<QAbstractItemView*>()) {
                QAbstractItemModel* model = view->model();
                if (!view->isVisible() || !model)
                    continue;
                // Stays -1 when this view has no such header, which keeps the row loop from
                // running and sends the search to the next view.
                int titled = -1;
                for (int c = 0; c < model->columnCount(view->rootIndex()); ++c)
                    if (model->headerData(c, Qt::Horizontal).toString() == column)
                        titled = c;
                for (int row = 0; titled >= 0 && row < model->rowCount(view->rootIndex()); ++row)
                    for (int c = 0; c < model->columnCount(view->rootIndex()); ++c)
                        if (model->index(row, c, view->rootIndex()).data().toString() == rowText) {
                            const QRect rect = view->visualRect(model->index(row, titled, view->rootIndex()));
                            // An empty rectangle means that the view gives the cell no place, as
                            // in a hidden column; the search goes on, and the wait asks again
                            // later.
                            if (rect.isEmpty())
                                continue;
                            found = { view->viewport(), rect.center() };
                            return true;
                        }
            }
            return false;
        },
        QStringLiteral("the %1 cell of the row showing \"%2\"").arg(column, rowText));
    return found;
}

// Types a string in which each tab character stands for the Tab key. "12\t\tRent" splits into
// "12", "" and "Rent": 12 is typed, Tab is pressed twice, then Rent is typed.
void typeWithTabs(Journey& j, const QString& keys)
{
    const QStringList parts = keys.split(QLatin1Char('\t'));
    for (qsizetype i = 0; i < parts.size(); ++i) {
        if (i > 0)
            j.press(Qt::Key_Tab);
        if (!parts.at(i).isEmpty())
            j.type(parts.at(i));
    }
}

void closeToTheLaunchWindow(Journey& j)
{
    j.shortcut(QKeySequence(Qt::CTRL | Qt::Key_Comma));
    j.waitForWindow("Preferences");
    // The click flips the setting and does not look at it first, so this step expects quitting on
    // close to be switched on when it starts. Left on, closing the document would end the program
    // and the launch window would not come.
    j.click("Quit when the document window is closed");
    j.button("OK");
    j.waitForWindowToClose("Preferences");
    j.menu({ "File", "Close" });
    j.waitForWindow("New Accounts Document");
}

void showDrawer(Journey& j)
{
    // The drawer itself is asked: a text it shows (an account's name, "Total:") may show in the register too.
    const bool open = j.gui([] {
        for (QWidget* window : QApplication::topLevelWidgets())
            for (auto* drawer : window->findChildren<QKDrawer*>())
                if (drawer->isVisible())
                    return true;
        return false;
    });
    if (!open)
        j.menu({ "Window", "Show Accounts" });
}

void waitForSheetToClose(Journey& j, const QString& title)
{
    // The sheet counts as closed once the front window has another title, so an alert opening over
    // it ends the wait as well.
    j.waitUntil([&] { return j.frontWindowTitle() != title; }, QStringLiteral("the %1 sheet to close").arg(title));
}

// Presses a button as a person without a mouse does: Tab until the focused widget shows the title,
// then Space, which presses the focused button, whatever the default button is.
void pressButtonByKeys(Journey& j, const QString& title)
{
    // The walk is bounded at 16 presses of Tab, so a title that never gets the focus ends in a
    // failure and not in an endless loop.
    for (int stop = 0; stop < 16 && j.focusedText() != title; ++stop)
        j.press(Qt::Key_Tab);
    // A failed ASSERT returns from this function only: Space is then not pressed on some other
    // widget, but the caller's steps go on.
    ASSERT_EQ(j.focusedText(), title);
    j.press(Qt::Key_Space);
}

// Names the Amount and Balance columns that are not wholly inside the list's visible width; an
// empty result means that both fit or are hidden.
QString figuresOutOfView(const QTreeView* list)
{
    if (!list)
        return QStringLiteral("no register");
    QStringList out;
    const QHeaderView* header = list->header();
    for (int c = 0; c < header->count(); ++c) {
        const QString title = list->model()->headerData(c, Qt::Horizontal).toString();
        if ((title != "Amount" && title != "Balance") || header->isSectionHidden(c))
            continue;
        const int left = header->sectionViewportPosition(c);
        // Both edges are in viewport coordinates. A column starting at 700 and 120 wide ends at
        // 820, so a list 800 wide gives "Amount at 700..820 in a list 800 wide"; a negative start
        // means it is scrolled off to the left.
        if (left < 0 || left + header->sectionSize(c) > list->viewport()->width())
            out << QStringLiteral("%1 at %2..%3 in a list %4 wide")
                       .arg(title)
                       .arg(left)
                       .arg(left + header->sectionSize(c))
                       .arg(list->viewport()->width());
    }
    return out.join("; ");
}

// Lists the names that have less room in their cells than they need, each as "name" room of need;
// an empty list means that all those found fit. The names are found through the accessibility
// tree, and `font` is the font they are measured in, made bold. With `selectedOnly`, rows that are
// not selected are left out.
QStringList cutNames(QAbstractItemView* list, const QStringList& names, const QFont& font, bool selectedOnly)
{
    if (!list)
        return { "no list is shown" };
    QAccessibleInterface* view = QAccessible::queryAccessibleInterface(list);
    QAccessibleTableInterface* table = view ? view->tableInterface() : nullptr;
    if (!table)
        return { "the list has no table in the accessibility tree" };
    QFont bold = font;
    bold.setBold(true);
    const QFontMetrics metrics(bold);
    // Qt's common style keeps the focus frame margin and one more pixel free on each side of an
    // item's text: a margin of 2 gives 2 * (2 + 1) = 6.
    const int margins = 2 * (list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1);
    // Null for a list with another delegate, and then no room for a picture is added below.
    const auto* drawer = dynamic_cast<const LGRAccountsListDelegate*>(list->itemDelegate());
    QStringList cut;
    int seen = 0;
    const QHeaderView* header = qobject_cast<QTreeView*>(list) ? qobject_cast<QTreeView*>(list)->header()
        : qobject_cast<QTableView*>(list)                      ? qobject_cast<QTableView*>(list)->horizontalHeader()
                                                               : nullptr;
    for (int row = 0; row < table->rowCount(); ++row)
        for (int column = 0; column < table->columnCount(); ++column) {
            QAccessibleInterface* cell = table->cellAt(row, column);
            const QString text = cell ? cell->text(QAccessible::Name) : QString();
            // Names are compared without surrounding blanks, but the width below is that of the
            // text with them.
            if (!names.contains(text.trimmed()) || (selectedOnly && !cell->state().selected))
                continue;
            // A hidden column shows nothing, so it cuts nothing (the deposit and debit columns repeat the amount).
            if (header && column < header->count() && header->isSectionHidden(column))
                continue;
            ++seen;
            // For example, a text 90 wide with margins of 6 needs 96; in the drawer a picture 16
            // wide and a padding of 4 bring that to 116, and a cell 110 wide is then reported as
            // 110 of 116.
            int need = metrics.horizontalAdvance(text) + margins;
            // The row of the accessible table is used as a top-level row of the model, so the two
            // match only in a list without opened folders above the row.
            const QModelIndex index = list->model()->index(row, column);
            // The room is the rectangle the list paints the cell in; the drawer's cell draws its picture in it first.
            if (drawer && !VELMImageAndTextCell::pictureOf(index).isNull())
                need += static_cast<int>(std::ceil(drawer->imageSize().width())) + drawer->imagetoTextPadding();
            const int room = list->visualRect(index).width();
            if (room < need)
                cut << QStringLiteral("\"%1\" %2 of %3").arg(text).arg(room).arg(need);
        }
    // Finding no name at all is reported too, so that a misspelt name or an empty list does not
    // pass as everything fitting.
    if (seen == 0)
        cut << QStringLiteral("none of the names is in the list");
    if (!cut.isEmpty()) {
        // For the person reading the failure: what the list gave each column.
        QStringList columns;
        for (int c = 0; header && c < list->model()->columnCount(); ++c)
            columns << QStringLiteral("%1 %2")
                           .arg(list->model()->headerData(c, Qt::Horizontal).toString())
                           .arg(header->isSectionHidden(c) ? 0 : header->sectionSize(c));
        cut << QStringLiteral("list %1 of window %2: %3")
                   .arg(list->viewport()->width())
                   .arg(list->window()->width())
                   .arg(columns.join(QStringLiteral(", ")));
    }
    return cut;
}

// As cutNames for the selected rows, but cut names are excused when the Description column has no
// width left to give. With letters 7 wide on average the limit is 15 * 7 = 105: a Description 100
// wide gives an empty list, one 140 wide gives the cuts. Without a visible Description column the
// cuts are reported as they are.
QStringList cutWithRoomToSpare(QAbstractItemView* list, const QStringList& names, const QFont& font)
{
    const QStringList cut = cutNames(list, names, font, true);
    const QHeaderView* header = qobject_cast<QTreeView*>(list) ? qobject_cast<QTreeView*>(list)->header() : nullptr;
    const int letter = QFontMetrics(list ? list->font() : QFont()).averageCharWidth();
    for (int c = 0; header && c < header->count(); ++c) {
        if (header->isSectionHidden(c) || list->model()->headerData(c, Qt::Horizontal).toString() != "Description")
            continue;
        return header->sectionSize(c) <= 15 * letter ? QStringList() : cut;
    }
    return cut;
}

// Null while the drawer is closed, so test the result before using it.
VELMOutlineView* drawerList()
{
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible())
            if (auto* list = window->findChild<VELMOutlineView*>(QStringLiteral("accountsDrawer_Accounts_Outline"));
                list && list->isVisible())
                return list;
    return nullptr;
}

QString drawerTip(Journey& j, const QString& account)
{
    // The tool tip event is sent straight to the list, so no hover time has to pass. The result is
    // the tip's text, empty when the row shows none, and a text of its own when no row has the
    // account's name.
    return j.gui([account] {
        // A tip shown for another row goes now (hideText lets it linger a moment).
        for (QWidget* window : QApplication::topLevelWidgets())
            if (window->inherits("QTipLabel"))
                window->hide();
        VELMOutlineView* drawer = drawerList();
        for (int row = 0; drawer && row < drawer->model()->rowCount(); ++row) {
            const QModelIndex name = drawer->model()->index(row, 0);
            if (name.data().toString().trimmed() != account)
                continue;
            const QPoint at = drawer->visualRect(name).center();
            // The event carries the point twice: in the viewport, where the list looks up the row,
            // and on the screen, where the tip is placed.
            QHelpEvent hover(QEvent::ToolTip, at, drawer->viewport()->mapToGlobal(at));
            QApplication::sendEvent(drawer->viewport(), &hover);
            return QToolTip::isVisible() ? QToolTip::text() : QString();
        }
        return QStringLiteral("(no such row)");
    });
}

int selectedRegisterRows(Journey& j)
{
    return j.gui([] {
        for (QWidget* window : QApplication::topLevelWidgets())
            for (auto* list : window->findChildren<LGRAccountEntryOutlineView*>())
                if (list->isVisible() && list->selectionModel())
                    return int(list->selectionModel()->selectedRows().size());
        // -1 says that no register is shown, which is different from 0, a register with no row
        // selected.
        return -1;
    });
}

// Mounts an empty in-memory file system of at most 4 MiB over the folder, making the folder first
// if need be. What the folder held is hidden while the mount lasts. Gives false when the system
// refuses, as it does to a process without the right to mount.
bool mountVolume(const QString& folder)
{
    QDir().mkpath(folder);
    return ::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", 0, "size=4m") == 0;
}

// Finds out by trying: a volume is mounted and taken off again at once, so the folder is left
// behind unmounted. A test can ask this before it relies on mountVolume.
bool mayMountVolumes(const QString& folder)
{
    if (!mountVolume(folder))
        return false;
    ::umount2(QFile::encodeName(folder).constData(), MNT_DETACH);
    return true;
}

bool makeVolumeReadOnly(const QString& folder, bool readOnly)
{
    const QByteArray path = QFile::encodeName(folder);
    // Writable again means taking off the read-only mount laid on top, which bares the volume
    // beneath. Calls therefore go in pairs, first true and then false: false without a true before
    // it would take off the volume itself.
    if (!readOnly)
        return ::umount2(path.constData(), MNT_DETACH) == 0;
    // Two calls are needed because Linux does not apply the read-only flag while making a bind
    // mount: the folder is first bound onto itself, then that mount is remounted read-only. The
    // volume beneath stays writable.
    return ::mount(path.constData(), path.constData(), nullptr, MS_BIND, nullptr) == 0
        && ::mount(nullptr, path.constData(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) == 0;
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // A file that cannot be opened or is written short is a failure of the test, but not one that
    // stops it; the steps after it still run.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        ADD_FAILURE() << "the fixture " << path.toStdString() << " could not be written";
}

QString writeDownload(const Journey& j, const QString& name, const QByteArray& bytes)
{
    const QString path = j.home() + QStringLiteral("/Downloads/") + name;
    writeFile(path, bytes);
    return path;
}

namespace {

// Takes the folders the program asks the file manager to open; it goes with the application, the list it fills stays
// with the test.
class FolderCatcher : public QObject {
    Q_OBJECT
public:
    explicit FolderCatcher(std::shared_ptr<QList<QUrl>> urls)
        : QObject(qApp)
        , m_urls(std::move(urls))
    {
    }
public Q_SLOTS:
    void open(const QUrl& url) { m_urls->append(url); }

private:
    std::shared_ptr<QList<QUrl>> m_urls;
};

} // namespace

std::shared_ptr<QList<QUrl>> catchOpenedFolders(Journey& j)
{
    const auto urls = std::make_shared<QList<QUrl>>();
    // Qt then passes every file: address the program opens to the catcher, and no file manager
    // starts. The slot is looked up by its name as text, so renaming `open` means changing it here
    // too. The list is filled on the program's thread, so look at it through `gui` or waitUntil.
    j.gui([urls] { QDesktopServices::setUrlHandler(QStringLiteral("file"), new FolderCatcher(urls), "open"); });
    return urls;
}

// Answers a file panel by typing the path into its focused field. Give the panel's exact title:
// the first wait would also take a text it shows, but the second Return depends on the title
// matching.
void choosePath(Journey& j, const QString& panel, const QString& path)
{
    j.waitForWindow(panel);
    j.type(path);
    j.press(Qt::Key_Return);
    // The first Return may only take the panel's completion of the typed path.
    if (j.frontWindowTitle() == panel)
        j.press(Qt::Key_Return);
}

void makeDocumentFromQIF(Journey& j, const QString& path, const QString& offeredName)
{
    j.menu({ "File", "New", "New from QIF File..." });
    choosePath(j, "Choose a QIF or QMTF file", path);
    j.waitForWindow("QIF Import Options");
    j.button("OK");
    j.waitForWindow("Create Accounts Document");
    // The name the panel offers is accepted as it stands; `offeredName` is only what the new
    // document's window is expected to show.
    j.press(Qt::Key_Return);
    j.waitForWindow(offeredName);
}

// Leaves the options window open, so the caller can change options before pressing OK;
// chooseImport takes them as they are.
void openImport(Journey& j, const QString& item, const QString& path, const QString& optionsWindow)
{
    j.menu({ "File", "Import", item });
    choosePath(j, "Import", path);
    j.waitForWindow(optionsWindow);
}

// Expects the pop-up to have the keyboard focus already. Home goes to the first item and Down is
// pressed until the wanted text shows, at most 25 times, so an item after the 26th is not reached.
void choosePopUpItem(Journey& j, const QString& field)
{
    j.press(Qt::Key_Home);
    for (int step = 0; step < 25 && j.focusedText() != field; ++step)
        j.press(Qt::Key_Down);
    EXPECT_EQ(j.focusedText().toStdString(), field.toStdString());
}

void chooseImport(Journey& j, const QString& item, const QString& path, const QString& optionsWindow)
{
    openImport(j, item, path, optionsWindow);
    j.button("OK");
}

QString chooseRefusedImport(Journey& j, const QString& item, const QString& path, const QString& refusal)
{
    j.menu({ "File", "Import", item });
    choosePath(j, "Import", path);
    const auto saysIt = [&] { return j.visibleTexts().join(u'\n').contains(refusal); };
    j.waitUntil(saysIt, QStringLiteral("the error window saying \"%1\"").arg(refusal));
    // The window's texts are collected before Return closes it, so the caller can check more of
    // the message than `refusal`.
    const QString shown = j.visibleTexts().join(u'\n');
    j.press(Qt::Key_Return);
    j.waitUntil([&] { return !saysIt(); }, QStringLiteral("the error window to close"));
    return shown;
}

// `anyMarked` says whether the program is expected to ask about marked entries after the first OK.
// Without the question being answered the preview would not close; when it is not asked, waiting
// for it would fail.
void commitImportPreview(Journey& j, const QString& fileName, bool anyMarked)
{
    const QString title = QStringLiteral("Importing From:  ") + fileName;
    j.waitForWindow(title);
    j.button("OK");
    if (anyMarked) {
        j.waitForWindow("Import the marked Entries?");
        j.button("OK");
    }
    j.waitForWindowToClose(title);
}

// The print dialog answered as a person prints to a file: the output file typed into its field, then Print.
void leaveForAnotherProgram(Journey& j)
{
    // Tells the saving code directly that the program is losing the focus, without any other
    // window taking it. With no saving object nothing happens.
    j.gui([] {
        if (LGRDocumentSaving* saving = VELMController::sharedController()->documentController().saving())
            saving->applicationWillResignActive();
    });
}

void printToFile(Journey& j, const QString& pdf)
{
    j.waitForWindow("Output file:");
    j.field("Output file:");
    j.type(pdf);
    j.button("Print");
    j.waitForWindowToClose("Output file:");
}

// The text of a PDF as pdftotext lays it out; empty (with a failure) when it cannot be read.
QString pdfText(const QString& pdf)
{
    QProcess reader;
    reader.start(QStringLiteral("pdftotext"), { QStringLiteral("-layout"), pdf, QStringLiteral("-") });
    // A program that cannot be started, one that takes over 30 seconds, a crash and an exit code
    // other than 0 all end in the same failure.
    if (!reader.waitForFinished(30000) || reader.exitStatus() != QProcess::NormalExit || reader.exitCode() != 0) {
        ADD_FAILURE() << "pdftotext could not read " << pdf.toStdString() << ": "
                      << reader.readAllStandardError().toStdString();
        return {};
    }
    return QString::fromUtf8(reader.readAllStandardOutput());
}

// Whether the C library knows the locale on this machine (`locale -a` writes "en_GB.utf8" for "en_GB.UTF-8"); asked
// once for the process.
static bool localeInstalled(const QString& name)
{
    // When `locale` cannot be asked the list stays empty, and every locale then counts as missing.
    static const QStringList installed = [] {
        QProcess list;
        list.start(QStringLiteral("locale"), { QStringLiteral("-a") });
        if (!list.waitForFinished(30000))
            return QStringList();
        return QString::fromLocal8Bit(list.readAllStandardOutput()).split(QLatin1Char('\n'));
    }();
    // Whatever follows the first dot is replaced, so "de_DE.UTF-8" and plain "de_DE" are both
    // looked up as "de_DE.utf8".
    return installed.contains(name.section(QLatin1Char('.'), 0, 0) + QStringLiteral(".utf8"));
}

// The environment of a person whose only locale setting is LANG. Where the machine lacks one of the locales, they are
// built from the system's locale sources into a folder beside the journeys' program, which LOCPATH then names (the C
// library reads only there once it is set). Each is built once for every journey and run (a build takes seconds):
// made under a name of its own, then moved into place whole, so journeys running at once never read half of one.
QMap<QString, QString> regionEnvironment(const Journey& j, const QString& locale, const QStringList& needed)
{
    Q_UNUSED(j);
    QMap<QString, QString> environment;
    // These are set to empty rather than left out, because the session's environment is added to
    // the inherited one: an empty value replaces an inherited setting, and the C library treats it
    // as not set, so LANG decides.
    for (const char* name : { "LC_ALL", "LC_MONETARY", "LC_NUMERIC", "LC_PAPER", "LC_MESSAGES", "LANGUAGE" })
        environment.insert(QString::fromLatin1(name), QString());
    environment.insert(QStringLiteral("LANG"), locale);
    if (std::all_of(needed.begin(), needed.end(), localeInstalled))
        return environment;
    const QString folder = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("journey-locales"));
    QDir().mkpath(folder);
    // Every needed locale is built, also one the system has, because the system's own are out of
    // reach once LOCPATH is set.
    for (const QString& name : needed) {
        const QString made = QDir(folder).filePath(name);
        if (QFileInfo::exists(made))
            continue;
        const QString building
            = QDir(folder).filePath(QStringLiteral(".%1.%2").arg(name).arg(QCoreApplication::applicationPid()));
        QProcess build;
        build.start(QStringLiteral("localedef"),
            { QStringLiteral("-i"), name.section(QLatin1Char('.'), 0, 0), QStringLiteral("-f"), QStringLiteral("UTF-8"),
                building });
        if (!build.waitForFinished(120000) || build.exitCode() != 0) {
            // The program then reads the region from its own data; what it shows must not change.
            std::cerr << "localedef could not build " << name.toStdString()
                      << " (the package locales): " << build.readAllStandardError().toStdString() << '\n';
            QDir(building).removeRecursively();
            // Returned without LOCPATH, even when other locales were built before this one, so the
            // system's locales stay in reach.
            return environment;
        }
        // Another journey may have put the same locale in place meanwhile: then that one stands.
        if (!QDir().rename(building, made))
            QDir(building).removeRecursively();
    }
    environment.insert(QStringLiteral("LOCPATH"), folder);
    return environment;
}

void chooseFontSize(Journey& j, int size, int from)
{
    j.shortcut(QKeySequence(Qt::CTRL | Qt::Key_Comma));
    j.waitForWindow("Preferences");
    // Both fields are picked out by the size they show now, `from`, and kept before anything is
    // typed: once the first has been changed it would no longer be found this way.
    const QList<QPointer<QWidget>> sizes = j.gui([from] {
        QList<QPointer<QWidget>> found;
        if (QWidget* window = QApplication::activeWindow())
            for (auto* box : window->findChildren<QComboBox*>())
                if (box->isVisible() && box->isEditable() && box->currentText() == QString::number(from))
                    found << QPointer<QWidget>(box->lineEdit());
        return found;
    });
    // Any other count ends this function with the preferences still open.
    ASSERT_EQ(sizes.size(), 2) << "the two font sizes";
    for (const QPointer<QWidget>& field : sizes) {
        j.clickControl(field, "a font size");
        // The size is selected first so that typing replaces it; going from 12 to 18 would
        // otherwise add the digits to the 12.
        j.shortcut(QKeySequence::SelectAll);
        j.type(QString::number(size));
    }
    j.button("OK");
    j.waitForWindowToClose("Preferences");
}

// The register window is known by having a drawer among its children; the drawer itself may be
// hidden.
QMainWindow* shownRegisterWindow()
{
    for (QWidget* window : QApplication::topLevelWidgets())
        if (auto* main = qobject_cast<QMainWindow*>(window); main && main->isVisible() && main->findChild<QKDrawer*>())
            return main;
    return nullptr;
}

QTreeView* shownRegisterList()
{
    QMainWindow* window = shownRegisterWindow();
    if (!window)
        return nullptr;
    for (auto* list : window->findChildren<LGRAccountEntryOutlineView*>())
        if (list->isVisible())
            return list;
    return nullptr;
}

// The middle of the divider between the drawer and the register, in the window's coordinates, for
// a drag that starts there. Gives the point (0, 0) when no register window with a drawer is shown.
QPoint dividerGrip()
{
    QMainWindow* window = shownRegisterWindow();
    QKDrawer* drawer = window ? window->findChild<QKDrawer*>() : nullptr;
    if (!drawer)
        return {};
    const int extent = window->style()->pixelMetric(QStyle::PM_DockWidgetSeparatorExtent, nullptr, window);
    const QRect placed = drawer->geometry();
    // The divider lies on the drawer's inner side. A drawer on the left covering 0 to 199 with a
    // divider 6 wide gives 199 + 1 + 3 = 203, within 200 to 205; one on the right starting at 600
    // gives 600 - 6 + 3 = 597, within 594 to 599.
    return window->dockWidgetArea(drawer) == Qt::LeftDockWidgetArea
        ? QPoint(placed.right() + 1 + extent / 2, placed.center().y())
        : QPoint(placed.left() - extent + extent / 2, placed.center().y());
}

// Does nothing unless LW_ROOM_PICTURES names a folder. `notes` is called on the program's thread,
// so it may look at widgets directly, and an empty function leaves out the text file.
void keepRoomPicture(Journey& j, const QString& name, const std::function<QString()>& notes)
{
    const QString folder = qEnvironmentVariable("LW_ROOM_PICTURES");
    if (folder.isEmpty())
        return;
    j.gui([&] {
        QDir().mkpath(folder);
        const QSize screen = QGuiApplication::primaryScreen()->size();
        // The screen's size leads the name, as in "1280x800-" followed by `name`, so runs on
        // screens of different sizes do not overwrite each other's pictures.
        const QString file
            = QDir(folder).filePath(QStringLiteral("%1x%2-%3").arg(screen.width()).arg(screen.height()).arg(name));
        if (QMainWindow* window = shownRegisterWindow())
            window->grab().save(file + QStringLiteral(".png"));
        if (notes) {
            QFile text(file + QStringLiteral(".txt"));
            if (text.open(QIODevice::WriteOnly | QIODevice::Truncate))
                text.write(notes().toUtf8() + '\n');
        }
    });
}

} // namespace journey

#include "JourneySteps.moc"
