#include "interface/views/QKNSWindowAdditions.h"

#include "interface/views/QKNSAttributedStringAdditions.h"

#include <QApplication>
#include <QDataStream>
#include <QFontMetrics>
#include <QScreen>
#include <QScrollArea>
#include <QSet>
#include <QStyle>
#include <QWindow>
#include <algorithm>
#include <cmath>
#include <optional>

namespace QKNSWindowAdditions {

namespace {
// The frame size the window had when it was last kept on its screen.
const char* const keptFrameSizeProperty = "QKKeptFrameSize";
} // namespace

void keepOnScreen(QWidget* window, KeepingOnScreen occasion)
{
    if (!window || !window->isWindow() || (window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)))
        return;
    const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect usable = screen->availableGeometry();
    const QRect frame = window->frameGeometry();
    const QRect inner = window->geometry();
    const QSize before = window->property(keptFrameSizeProperty).toSize();
    // What the window system draws around the content: the title bar and the borders.
    const QMargins chrome(inner.left() - frame.left(), inner.top() - frame.top(), frame.right() - inner.right(),
        frame.bottom() - inner.bottom());
    const QSize room = usable.size().shrunkBy(chrome);
    const QSize size = inner.size().boundedTo(room).expandedTo(window->minimumSize());
    QRect placed(frame.topLeft(), size.grownBy(chrome));
    window->setProperty(keptFrameSizeProperty, placed.size());
    // Nothing grew: the window stays where the person put it, hanging over an edge as well.
    if (occasion == KeepingOnScreen::Grown && before == frame.size())
        return;
    if (placed.right() > usable.right())
        placed.moveRight(usable.right());
    if (placed.left() < usable.left())
        placed.moveLeft(usable.left());
    if (placed.bottom() > usable.bottom())
        placed.moveBottom(usable.bottom());
    if (placed.top() < usable.top())
        placed.moveTop(usable.top());
    if (placed.topLeft() == frame.topLeft() && size == inner.size())
        return;
    const QRect content(placed.topLeft() + QPoint(chrome.left(), chrome.top()), size);
    // A size the program gave is the window's at once, but its window system's window takes it only once the window
    // manager answers; a move meanwhile would be sent with the size it still has and undo the new one. Until then the
    // whole frame is asked for.
    QWindow* shown = window->windowHandle();
    if (shown && shown->isVisible() && shown->geometry().size() != inner.size()) {
        shown->setGeometry(content);
        return;
    }
    window->setGeometry(content);
}

namespace {

// Where the frame was as the window hid, and where the window said it was then.
const char* const keptPlaceProperty = "QKKeptFramePlace";
const char* const keptPositionProperty = "QKKeptPosition";
const char* const keptParentPlaceProperty = "QKKeptParentPlace";

QWidget* parentWindowOf(const QWidget* window)
{
    return window->parentWidget() ? window->parentWidget()->window() : nullptr;
}

bool keepsItsPlace(const QWidget* window)
{
    if (!window || !window->isWindow())
        return false;
    const Qt::WindowType kind = window->windowType();
    return kind == Qt::Window || kind == Qt::Dialog || kind == Qt::Sheet || kind == Qt::Tool;
}

} // namespace

void keepPlaceAsHidden(QWidget* window)
{
    if (!keepsItsPlace(window) || (window->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen)))
        return;
    const QRect frame = window->frameGeometry();
    // Only a frame the window system has drawn is known: before that the frame is the content's own rectangle.
    if (frame == window->geometry())
        return;
    window->setProperty(keptPlaceProperty, frame.topLeft());
    window->setProperty(keptPositionProperty, window->pos());
    const QWidget* parent = parentWindowOf(window);
    window->setProperty(keptParentPlaceProperty, parent ? QVariant(parent->frameGeometry().topLeft()) : QVariant());
    // A dialog not marked as placed is centred over its parent again as it shows, the title bar's height lower once
    // the window system has told its frame.
    window->setAttribute(Qt::WA_Moved);
}

void takePlaceAsShown(QWidget* window)
{
    if (!keepsItsPlace(window))
        return;
    const QVariant place = window->property(keptPlaceProperty);
    const QVariant position = window->property(keptPositionProperty);
    const QVariant parentPlace = window->property(keptParentPlaceProperty);
    window->setProperty(keptPlaceProperty, QVariant());
    window->setProperty(keptPositionProperty, QVariant());
    window->setProperty(keptParentPlaceProperty, QVariant());
    // Placed by the program since it hid (a sheet, a centred alert): that place stands.
    if (!place.isValid() || position.toPoint() != window->pos())
        return;
    // Where it was beside its window: a window moved meanwhile takes its dialogs along.
    const QWidget* parent = parentWindowOf(window);
    const QPoint moved = parent && parentPlace.isValid() ? parent->frameGeometry().topLeft() - parentPlace.toPoint() : QPoint();
    window->move(place.toPoint() + moved);
}

namespace {

// The frame kept by saveGeometry, told that it was kept on the screen it is to be placed on (the kept one when it is
// still there, else the first, as Qt places it); none when the bytes are not a whole frame of a version Qt 6 writes.
std::optional<QByteArray> retoldForThisScreen(const QByteArray& kept)
{
    // saveGeometry's layout: magic number, major and minor version, frame, normal geometry, screen number, maximised,
    // full screen, then (from version 2) the width of the screen it was kept on and (from version 3) the geometry.
    QDataStream in(kept);
    in.setVersion(QDataStream::Qt_4_0);
    quint32 magic = 0;
    quint16 major = 0;
    quint16 minor = 0;
    QRect frame;
    QRect normal;
    qint32 screenNumber = 0;
    quint8 maximised = 0;
    quint8 fullScreen = 0;
    qint32 screenWidth = 0;
    QRect geometry;
    in >> magic >> major >> minor >> frame >> normal >> screenNumber >> maximised >> fullScreen >> screenWidth;
    if (major >= 3)
        in >> geometry;
    constexpr quint32 savedGeometryMagic = 0x1D9D0CB;
    if (in.status() != QDataStream::Ok || magic != savedGeometryMagic || major < 2 || major > 3)
        return std::nullopt;
    const QList<QScreen*> screens = QGuiApplication::screens();
    const QScreen* screen = screens.value(screenNumber >= 0 && screenNumber < screens.size() ? screenNumber : 0);
    if (!screen || screenWidth == screen->geometry().width())
        return kept;
    QByteArray retold;
    QDataStream out(&retold, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_4_0);
    out << magic << major << minor << frame << normal << screenNumber << maximised << fullScreen
        << qint32(screen->geometry().width());
    if (major >= 3)
        out << geometry;
    // What a later minor version writes after it stays as it was.
    retold.append(kept.mid(in.device()->pos()));
    return retold;
}

} // namespace

bool restoreFrame(QWidget* window, const QByteArray& kept)
{
    if (!window)
        return false;
    const std::optional<QByteArray> frame = retoldForThisScreen(kept);
    if (!frame || !window->restoreGeometry(*frame))
        return false;
    keepOnScreen(window);
    return true;
}

double defaultTitlebarHeight()
{
    static double height = [] {
        double measured = QApplication::style()->pixelMetric(QStyle::PM_TitleBarHeight);
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (top->isVisible() && top->isWindow() && !(top->windowFlags() & Qt::FramelessWindowHint)) {
                const int frame = top->frameGeometry().height() - top->geometry().height();
                if (frame > 0) {
                    measured = frame;
                    break;
                }
            }
        }
        return measured;
    }();
    return height;
}

double backingScaleFactor(const QWidget* window)
{
    return window ? std::max(1.0, window->devicePixelRatioF()) : 1.0;
}

int widthShowingTitle(const QWidget* window)
{
    if (!window || window->windowTitle().isEmpty())
        return 0;
    QFont font = QKNSFontAdditions::titleBarFontOfSize(0);
    font.setBold(true);
    // The icon and the three buttons are about as wide as the bar is high, with as much again for the margins. A
    // frame measured without a window manager is only a border, so the style's bar height is the least.
    const double bar
        = std::max<double>(defaultTitlebarHeight(), QApplication::style()->pixelMetric(QStyle::PM_TitleBarHeight));
    const int controls = static_cast<int>(std::ceil(5 * bar));
    return QFontMetrics(font).horizontalAdvance(window->windowTitle()) + controls;
}

bool qualifiesAsKeyView(const QWidget* widget)
{
    return widget && widget->isVisible() && widget->isEnabled() && (widget->focusPolicy() & Qt::TabFocus);
}

namespace {

QWidget* walk(const QWidget* window, const QWidget* view, bool forward)
{
    if (!window)
        return nullptr;
    const QWidget* start = view ? view : window;
    QSet<const QWidget*> seen;
    seen.insert(start);
    const QWidget* current = start;
    for (;;) {
        current = forward ? current->nextInFocusChain() : current->previousInFocusChain();
        // A widget met twice closes the walk, wherever the chain loops back.
        if (!current || seen.contains(current))
            return nullptr;
        seen.insert(current);
        if (current->window() != window)
            continue;
        if (qualifiesAsKeyView(current))
            return const_cast<QWidget*>(current);
    }
}

} // namespace

QWidget* keyViewFollowingView(const QWidget* window, const QWidget* view)
{
    return walk(window, view, true);
}

QWidget* keyViewPrecedingView(const QWidget* window, const QWidget* view)
{
    QWidget* candidate = walk(window, view, false);
    // Going back onto a scroll area's inner view continues before the scroll area.
    if (candidate && qobject_cast<QAbstractScrollArea*>(candidate->parentWidget())
        && candidate == static_cast<QAbstractScrollArea*>(candidate->parentWidget())->viewport())
        return walk(window, candidate->parentWidget(), false);
    return candidate;
}

bool selectKeyViewFollowingView(QWidget* window, const QWidget* view)
{
    QWidget* next = keyViewFollowingView(window, view);
    if (!next || next == view)
        return false;
    next->setFocus(Qt::TabFocusReason);
    return true;
}

bool selectKeyViewPrecedingView(QWidget* window, const QWidget* view)
{
    QWidget* previous = keyViewPrecedingView(window, view);
    if (!previous || previous == view)
        return false;
    previous->setFocus(Qt::BacktabFocusReason);
    return true;
}

} // namespace QKNSWindowAdditions
