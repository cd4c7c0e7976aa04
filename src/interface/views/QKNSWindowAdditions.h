#pragma once

#include <QWidget>

// What every window of the kit knows: the height of a standard title bar, its pixel ratio, and a key-view walk
// that stops only on views that can really take focus.
namespace QKNSWindowAdditions {

// The height of a standard title bar: measured from a shown window's frame when the window system draws one, the
// style's title bar height otherwise. Measured once.
double defaultTitlebarHeight();
// The window's device pixel ratio, never below 1.
double backingScaleFactor(const QWidget* window);
// The width a window needs for a window manager to show its whole title: the title in the bold title-bar font, with
// room for the title bar's icon and buttons on either side. A window narrower than that shows its title cut.
int widthShowingTitle(const QWidget* window);

// Brings the window onto the usable area of its screen: no larger than that area (as far as its minimum size lets it)
// and, title bar and borders included, inside it. A maximised or full-screen window is the window system's.
// On any other occasion than its opening, a window whose frame kept its size since it was last kept on its screen is
// left where it is: a window the person left hanging over an edge stays there while its content is laid out again.
enum class KeepingOnScreen { Opening, Grown };
void keepOnScreen(QWidget* window, KeepingOnScreen occasion = KeepingOnScreen::Opening);

// A window or panel hidden and shown again (a dialog run once more, a panel that comes back after an alert) shows
// where it was, title bar and borders included, unless the program placed it elsewhere meanwhile: called as it hides
// and as it shows. Menus, lists that pop up and tool tips are left alone.
void keepPlaceAsHidden(QWidget* window);
void takePlaceAsShown(QWidget* window);

// Applies a frame kept by QWidget::saveGeometry, whatever the size of the screen it was kept on: a frame that fits
// this screen is used as it stands, one that does not is brought inside the screen's usable area (moved, then shrunk),
// and a maximised or full-screen one is so again. Qt's own restore refuses a frame kept on a screen more than a quarter
// wider or narrower (and the window would keep its first frame); here the kept screen's width is not a reason to
// refuse. False, changing nothing, when the bytes hold no whole frame.
bool restoreFrame(QWidget* window, const QByteArray& kept);

// A widget qualifies when it is visible, enabled and takes focus by Tab.
bool qualifiesAsKeyView(const QWidget* widget);
// The next (previous) qualifying widget of the window's focus chain after the view; the window's first qualifying
// widget when the view is null. The walk ends at the first widget it meets twice, so a chain that loops back on
// itself anywhere never hangs; null when nothing qualifies.
QWidget* keyViewFollowingView(const QWidget* window, const QWidget* view);
QWidget* keyViewPrecedingView(const QWidget* window, const QWidget* view);
// Gives the found widget the focus; nothing changes when none is found. True when focus moved.
bool selectKeyViewFollowingView(QWidget* window, const QWidget* view);
bool selectKeyViewPrecedingView(QWidget* window, const QWidget* view);

} // namespace QKNSWindowAdditions
