#pragma once

// Steps many journeys share, each made only of what a person does (see JourneyHarness.h).

#include "journeys/JourneyHarness.h"

#include <QImage>
#include <QList>
#include <QPair>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <memory>

class QFont;
class QAbstractItemView;
class QMainWindow;
class QTreeView;
class VELMOutlineView;

namespace journey {

// On the first start: the What's New window closed, the launch window's New, the panel answered with the name, and
// the first account the new document asks for (its name and starting balance typed into the Account Settings).
void makeDocument(
    Journey& j, const QString& name, const QString& firstAccount, const QString& startingBalance = QString());
// File > New > New Accounts Document... while a document is open, then as nameNewDocument.
void makeAnotherDocument(Journey& j, const QString& name, const QString& firstAccount);
// The Create Accounts Document panel, once asked for, answered with the name, and the new document's first account
// typed into the Account Settings it asks for.
void nameNewDocument(
    Journey& j, const QString& name, const QString& firstAccount, const QString& startingBalance = QString());
// Account > New Account... with the name (and starting balance) typed and OK.
void addAccount(Journey& j, const QString& name, const QString& startingBalance = QString());
// An entry through an Entry menu item's sheet ("New Deposit...", "New Debit...", "New Transfer Out...", ...): each
// field clicked beside its label and typed into, in the order given, then OK.
void enterEntry(Journey& j, const QString& item, const QList<QPair<QString, QString>>& fields);
// Debits and deposits through their sheets, each with its date, amount and payee typed in turn, the sheet waited out.
struct TypedEntry {
    const char* sheet; // "New Debit..." or "New Deposit..."
    QString date;
    const char* amount;
    const char* party;
};
void enterEntries(Journey& j, const QList<TypedEntry>& entries);
// File > Export > QIF File... into the path with the date format chosen; waits for the file.
void exportQIF(Journey& j, const QString& path, const QString& dateFormat);
// Entry > New Debit... as a check: the check box ticked (the next number is offered) and the number typed over it when
// given, then the fields as enterEntry types them, then OK.
void enterCheck(Journey& j, const QString& number, const QList<QPair<QString, QString>>& fields);
// Account > Show > the account, and the window then titled "document:  account".
void showAccount(Journey& j, const QString& document, const QString& account);
// Account > New Folder... with the name typed over the one offered (the offered one kept when none is given) and OK.
void makeFolder(Journey& j, const QString& name = QString());
// View > Reconcile, the statement's balance typed, the entry showing this text chosen and resolved, the account
// reconciled (its question answered OK by Tab and Space), and View > Entries.
void reconcileEntry(Journey& j, const QString& statementBalance, const QString& entryText);
// Ledgerwick > Preferences..., the Security tab, the document's password typed and retyped, and OK.
void setDocumentPassword(Journey& j, const QString& password);

// Preferences > Fonts: the entries' and the accounts' sizes (shown as `from`) typed over with the size, then OK.
void chooseFontSize(Journey& j, int size, int from = 12);
// Window > Show Accounts when the document's accounts drawer is not open. It does not wait for the drawer's rows.
void showDrawer(Journey& j);
// Types the text into whatever has the keys, a '\t' pressing Tab.
void typeWithTabs(Journey& j, const QString& keys);
// Preferences > "Quit when the document window is closed" turned off, then File > Close: the launch window comes.
void closeToTheLaunchWindow(Journey& j);
// Waits until the sheet with this title is no longer the front window (the register's toolbar shows "Debit" and
// "Deposit" too, so the title is looked for in front only).
void waitForSheetToClose(Journey& j, const QString& title);
// Tab moves the focus along the window's controls to the button with this title, and Space presses it, as a person
// does where the button has no key of its own.
void pressButtonByKeys(Journey& j, const QString& title);
// Preferences (its shortcut), the Entry tab, the check box with this title clicked when it is not as wanted, and OK.
void setEntryPreference(Journey& j, const QString& title, bool on);
// The picture beside the front window's question (an alert's icon, a prompt's picture), at its own pixels; null when
// it shows none. Written as a PNG into the folder LW_JOURNEY_PICTURES names, when set, under the given name.
QImage questionPicture(Journey& j, const QString& name);
// The middle of the cell under the column titled `column` in the row that shows `rowText`, in the front window's
// lists: the list's viewport and the point in it, waited for.
std::pair<QPointer<QWidget>, QPoint> cellOf(Journey& j, const QString& column, const QString& rowText);

// The reconcile view's Statement Balance field, looked at without clicking into it: the text it shows, and its tooltip
// (which says why, while it holds what is no amount).
QString statementShown(Journey& j);
QString statementToolTip(Journey& j);
// The cells of a list the accessibility tree shows that hold one of the names and are narrower than the name drawn in
// bold in the font with the style's text margins (and the picture's box before it, when the cell has one): the names
// a person sees cut, each with its width and the width it needs, and the list's columns after them. With
// `selectedOnly` only the selected rows' cells.
QStringList cutNames(QAbstractItemView* list, const QStringList& names, const QFont& font, bool selectedOnly);

// The names cutNames finds on the list's selected rows where the description had room to spare (names give way to a
// readable width, about 14 letters, before the description does).
QStringList cutWithRoomToSpare(QAbstractItemView* list, const QStringList& names, const QFont& font);

// The Amount and Balance columns of a register's list that do not show whole inside it (scrolled out or past its
// right edge), each with where it lies; empty when every figure shows. On the program's thread.
QString figuresOutOfView(const QTreeView* list);

// The open accounts drawer's list, on the program's thread; none when the drawer is closed.
VELMOutlineView* drawerList();
// The text the drawer shows for an account when the pointer rests on its name; empty when it shows none.
QString drawerTip(Journey& j, const QString& account);

// The rows selected in the register's entry list on screen (its entries, reconcile or all-accounts list), -1 with none
// shown.
int selectedRegisterRows(Journey& j);

// A file written with the bytes, its folders made first; a failure to write it fails the test.
void writeFile(const QString& path, const QByteArray& bytes);
// A small volume of its own (4 MB) mounted at the folder, made first; false where the machine lets the tests mount
// none. Unmounted again with umount2 (MNT_DETACH).
bool mountVolume(const QString& folder);
// Whether the tests may mount volumes here: a volume mounted at the folder and taken away again.
bool mayMountVolumes(const QString& folder);
// Read-only from now on: a read-only view of the folder's volume laid over it (a volume cannot turn read-only while
// the program keeps one of its files open for writing); taken away again, it is writable as before.
bool makeVolumeReadOnly(const QString& folder, bool readOnly);
// From here on in this session, the folders the program opens in the file manager are noted in the list, in order,
// instead of being opened.
std::shared_ptr<QList<QUrl>> catchOpenedFolders(Journey& j);
// A file of the journey's own in its home's Downloads folder, as a bank's statement arrives; gives its path.
QString writeDownload(const Journey& j, const QString& name, const QByteArray& bytes);
// A file panel (Import, Open) with this title answered with a path typed into it and Return.
void choosePath(Journey& j, const QString& panel, const QString& path);
// File > New > New from QIF File... with the path typed into its panel, the options taken with OK and the new document
// given the name offered (the file's own); waits for the document's window, which that name titles.
void makeDocumentFromQIF(Journey& j, const QString& path, const QString& offeredName);
// File > Import > the item, the path typed into the open panel, and the format's options window waited for.
void openImport(Journey& j, const QString& item, const QString& path, const QString& optionsWindow);
// The item of the pop-up with the keys chosen with the arrows, as a person does who reads the pop-up.
void choosePopUpItem(Journey& j, const QString& field);
// openImport, and the options window confirmed with OK.
void chooseImport(Journey& j, const QString& item, const QString& path, const QString& optionsWindow);
// File > Import > the item and the path, for a file the program refuses: waits for the error window saying
// `refusal`, gives everything it shows, and closes it with Return.
QString chooseRefusedImport(Journey& j, const QString& item, const QString& path, const QString& refusal);
// The preview of the file's import confirmed with OK, and the question about the marked entries answered OK when
// there are any.
void commitImportPreview(Journey& j, const QString& fileName, bool anyMarked);

// The print dialog answered as a person prints to a file: the output file typed into its field, then Print.
void printToFile(Journey& j, const QString& pdf);
// The person goes to another program for a moment: the save that leaving brings runs, as the autosave's tick does.
void leaveForAnotherProgram(Journey& j);
// The text of a PDF as pdftotext lays it out; empty (with a failure) when it cannot be read.
QString pdfText(const QString& pdf);

// The environment of a person whose only locale setting is LANG. Where the machine lacks one of the locales, all of
// them are built from the system's locale sources (once for every journey) into a folder beside the journeys' program,
// which LOCPATH then names.
QMap<QString, QString> regionEnvironment(const Journey& j, const QString& locale, const QStringList& needed);

// The register window shown (the one with the accounts drawer), and the register's list it shows; null when none.
// Asked on the program's thread.
QMainWindow* shownRegisterWindow();
QTreeView* shownRegisterList();
// Where a person grabs the divider between the register and the drawer, in the register window (none: no drawer).
QPoint dividerGrip();
// The picture of the register window, for a person to look at, kept as "<screen>-<name>.png" in the folder
// LW_ROOM_PICTURES names when it names one; with `notes`, beside it as "<screen>-<name>.txt" what was read from it.
void keepRoomPicture(Journey& j, const QString& name, const std::function<QString()>& notes = {});

// What `look` reads on the program's thread once it has read the same for a few looks in a row and `shown` holds of
// it (a window, a drawer or columns that a window manager and the layout pass through several states to settle on).
template <typename Look>
auto settledLook(Journey& j, const QString& what, Look look, const std::function<bool(const decltype(look())&)>& shown)
{
    decltype(look()) last {};
    int same = 0;
    j.waitUntil(
        [&] {
            const auto now = j.gui(look);
            same = shown(now) && now == last ? same + 1 : 0;
            last = now;
            return same >= 4;
        },
        what);
    return last;
}

} // namespace journey
