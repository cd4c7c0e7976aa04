/*
 * Gives a top-level window its painted background, the placement of its attached sheet and its own
 * rules for mouse clicks, through one helper object that belongs to the window. Mouse button
 * events reach filterInput through a single filter on the application, while the window's resize,
 * move and activation events reach eventFilter, which rebuilds the background strip and puts the
 * sheet back in place. The tile the strips are cut from is shared by the windows. A sheet has to
 * go through prepareForSheetness before QKsetAttachedSheet on its parent, because the placement
 * leaves a window that is not yet a sheet where it is.
 */
#include "interface/views/VELMWindow.h"

#include "interface/views/QKNSBitmapImageRepAdditions.h"
#include "interface/views/QKPopover.h"
#include "interface/views/QKNSWindowAdditions.h"
#include "interface/views/VELMNSColorAdditions.h"
#include "platform/LWUserDefaults.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QContextMenuEvent>
#include <QLinearGradient>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <QPlainTextEdit>
#include <QSequentialAnimationGroup>
#include <QPropertyAnimation>
#include <QTextEdit>
#include <QVariantAnimation>
#include <algorithm>

namespace {

const char* const kitWindowProperty = "VELMWindow";

// Empty means the tile has to be built at the next request; the reference lets backgroundImage
// fill it and resetWindowBackgroundImage empty it.
std::optional<QImage>& sharedTile()
{
    static std::optional<QImage> tile;
    return tile;
}

// The kit's own tile: light at the top, a shade darker towards the bottom, so the slices are visible.
QImage kitTile()
{
    QImage tile(64, 200, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&tile);
    QLinearGradient gradient(0, 0, 0, 200);
    gradient.setColorAt(0, QColor(236, 236, 236));
    gradient.setColorAt(1, QColor(214, 214, 214));
    painter.fillRect(tile.rect(), gradient);
    return tile;
}

// Installed once on the application: every window's input passes its kit behaviour before the widget sees it.
class KitInputFilter : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// Qt reports the second press of a double click as MouseButtonDblClick, so without that type it
// would get through to content blocked by a sheet.
bool isMouseButtonEvent(QEvent::Type type)
{
    return type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease || type == QEvent::MouseButtonDblClick;
}

} // namespace

VELMWindow* VELMWindow::attach(QWidget* window)
{
    if (!window)
        return nullptr;
    window = window->window();
    if (VELMWindow* existing = forWindow(window))
        return existing;
    // The static initialiser runs once, so later windows add no second filter. It needs the
    // application object to exist already, which also owns the filter.
    static KitInputFilter* filter = [] {
        auto* made = new KitInputFilter;
        made->setParent(qApp);
        qApp->installEventFilter(made);
        return made;
    }();
    Q_UNUSED(filter);
    return new VELMWindow(window);
}

VELMWindow* VELMWindow::adopt(QWidget* window)
{
    if (!window || !window->isWindow())
        return nullptr;
    // Looked up before the type test: a sheet turned into a Qt::Tool would fail that test, yet its
    // existing kit behaviour is still the answer.
    if (VELMWindow* existing = forWindow(window))
        return existing;
    const Qt::WindowType kind = window->windowType();
    if (kind != Qt::Window && kind != Qt::Dialog && kind != Qt::Sheet)
        return nullptr;
    // The constructor turns on background filling, which would paint over the transparent parts of
    // such a window.
    if (window->testAttribute(Qt::WA_TranslucentBackground))
        return nullptr;
    // inherits goes by class name through the meta-object, so subclasses of these dialogs are
    // turned away too and their headers are not needed.
    for (const char* platformPanel : { "QFileDialog", "QColorDialog", "QFontDialog", "QMessageBox", "QInputDialog",
             "QProgressDialog", "QErrorMessage", "QPrintDialog", "QPageSetupDialog", "QPrintPreviewDialog" })
        if (window->inherits(platformPanel))
            return nullptr;
    return attach(window);
}

// The search goes through the whole widget tree, so bars that belong to another window are
// skipped. With several visible bars the lowest bottom edge counts: bottoms at 22 and 50 give 50.
int VELMWindow::sheetTopInset(const QWidget* window)
{
    if (!window)
        return 0;
    int inset = 0;
    for (const QMenuBar* bar : window->findChildren<QMenuBar*>()) {
        if (bar->window() != window || !bar->isVisible())
            continue;
        inset = std::max(inset, bar->mapTo(window, QPoint(0, bar->height())).y());
    }
    return inset;
}

VELMWindow* VELMWindow::forWindow(const QWidget* window)
{
    if (!window)
        return nullptr;
    // A window without the property yields an invalid variant, which becomes a null pointer here.
    // Starting from window() lets a caller pass any child widget.
    return qobject_cast<VELMWindow*>(window->window()->property(kitWindowProperty).value<QObject*>());
}

VELMWindow::VELMWindow(QWidget* window)
    : QObject(window)
    , win(window)
{
    // The property is how forWindow finds this object; being a child of the window, the object is
    // deleted with it.
    win->setProperty(kitWindowProperty, QVariant::fromValue<QObject*>(this));
    win->installEventFilter(this);
    win->setAutoFillBackground(true);
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this] {
        if (win->isVisible())
            updateBackgroundColorForSize(win->size());
    });
    updateBackgroundColorForSize(win->size());
}

QImage VELMWindow::backgroundImage()
{
    std::optional<QImage>& tile = sharedTile();
    if (!tile) {
        // The preference is read only while the cache is empty, so a changed colour needs
        // resetWindowBackgroundImage first, and then a rebuild of each window's strip.
        const QString colour = LWUserDefaults::standardUserDefaults().stringForKey(QStringLiteral("windowBackgroundColor"));
        if (!colour.isEmpty()) {
            QImage plain(64, 64, QImage::Format_ARGB32_Premultiplied);
            plain.fill(VELMNSColorAdditions::colorFromCalibratedRGBString(colour));
            tile = plain;
        } else {
            tile = kitTile();
        }
    }
    return *tile;
}

void VELMWindow::resetWindowBackgroundImage()
{
    sharedTile().reset();
}

void VELMWindow::setBackgroundMode(int backgroundMode)
{
    mode = backgroundMode;
    updateBackgroundColorForSize(win->size());
    win->update();
}

// An attached sheet takes the activation away from its parent; counting it as key keeps the parent
// from being veiled while its sheet is in use.
bool VELMWindow::drawsAsActive() const
{
    const bool key = win->isActiveWindow() || attachedSheet();
    return key && QGuiApplication::applicationState() == Qt::ApplicationActive;
}

void VELMWindow::updateBackgroundColorForSize(const QSize& size)
{
    // The block takes over before the mode and the size are looked at, so it also receives empty
    // sizes, and the stored strip stays as it was.
    if (imageBlock) {
        imageBlock(size);
        return;
    }
    QPalette palette = win->palette();
    if (mode == Plain) {
        strip = QImage();
        palette.setBrush(QPalette::Window, QApplication::palette().brush(QPalette::Window));
        win->setPalette(palette);
        return;
    }
    if (size.width() <= 0 || size.height() <= 0)
        return;
    const QImage tile = backgroundImage();
    const double tw = tile.deviceIndependentSize().width(), th = tile.deviceIndependentSize().height();
    const double h = size.height();
    QImage image = QKNSBitmapImageRepAdditions::bitmapImageRepWithSize(
        QSizeF(tw, h), static_cast<float>(QKNSWindowAdditions::backingScaleFactor(win)));
    if (image.isNull())
        return;
    {
        QPainter painter(&image);
        // Source mode replaces the pixels, alpha included, so nothing the new image held before
        // can show through.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        const double k = tile.devicePixelRatio();
        // The target rectangles are in points, but drawImage takes the source in the tile's
        // pixels: at a ratio of 2, the top 64 by 100 points are 128 by 200 pixels.
        auto source = [k](double x, double y, double w, double hh) { return QRectF(x * k, y * k, w * k, hh * k); };
        // Rows are counted from the top here: the tile's top half is its first th / 2 points.
        if (mode == StretchedTopHalf) {
            // The kit's tile gives its first 100 points here, stretched or squeezed to the full
            // height of the window.
            painter.drawImage(QRectF(0, 0, tw, h), tile, source(0, 0, tw, th / 2));
        } else if (mode == SlicedTile && th >= h) {
            // The tile is tall enough, so its top is copied unscaled: a window 150 high takes the
            // first 150 of 200 points.
            painter.drawImage(QRectF(0, 0, tw, h), tile, source(0, 0, tw, h));
        } else if (mode == SlicedTile) {
            // The ends keep their scale and only the middle stretches. With a tile of 200 and a
            // window of 500, the top half fills 0 to 100, the two points around the tile's middle
            // (99 to 101) are stretched over 100 to 400, and the bottom half fills 400 to 500.
            painter.drawImage(QRectF(0, 0, tw, th / 2), tile, source(0, 0, tw, th / 2));
            painter.drawImage(QRectF(0, th / 2, tw, h - th), tile, source(0, th / 2 - 1, tw, 2));
            painter.drawImage(QRectF(0, h - th / 2, tw, th / 2), tile, source(0, th / 2, tw, th / 2));
        }
        if (!drawsAsActive()) {
            // Still in Source mode, the veil would replace the strip instead of tinting it.
            // Blended at 0.4, a grey of 214 becomes about 230.
            painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
            painter.fillRect(QRectF(0, 0, tw, h), QColor::fromRgbF(1, 1, 1, 0.4f));
        }
    }
    strip = image;
    // The brush repeats sideways, so a strip one tile wide covers any window width; being as tall
    // as the window, it has to be rebuilt when the height changes.
    palette.setBrush(QPalette::Window, QBrush(image));
    win->setPalette(palette);
}

void VELMWindow::setFrame(const QRect& proposed)
{
    QRect frame = proposed;
    // The delegate is asked before the sheet rule, so for a sheet its answer can change the size,
    // but the position is worked out again from the parent.
    if (windowDelegate) {
        if (std::optional<QRect> answer = windowDelegate->windowShouldChangeFrame(win, frame))
            frame = *answer;
    }
    if (isSheet && !shaking)
        frame = constrainFrameToParentWindowLikeASheet(frame);
    win->setGeometry(frame);
}

QRect VELMWindow::constrainFrameToParentWindowLikeASheet(const QRect& frame) const
{
    const QWidget* parent = win->parentWidget() ? win->parentWidget()->window() : nullptr;
    if (!isSheet || !parent)
        return frame;
    // Only the position changes. For a parent at (100, 50), 800 wide, with a menu bar 22 high, a
    // sheet 400 wide lands at x = 100 + 200 = 300 and y = 50 + 22 = 72. A sheet wider than its
    // parent sticks out equally on both sides.
    const QRect content = parent->geometry();
    return QRect(content.x() + (content.width() - frame.width()) / 2, content.y() + sheetTopInset(parent), frame.width(),
        frame.height());
}

void VELMWindow::prepareForSheetness(QWidget* parent)
{
    if (isSheet)
        return;
    const QSize content = win->size();
    const QSize minimum = win->minimumSize(), maximum = win->maximumSize();
    // Changing the parent and flags hides the window, so it has to be shown again afterwards. The
    // parent set here is the one the sheet is later centred on.
    win->setParent(parent ? parent->window() : nullptr, Qt::Tool | Qt::FramelessWindowHint);
    // The content keeps its size and its limits.
    win->resize(content);
    win->setMinimumSize(minimum);
    win->setMaximumSize(maximum);
    isSheet = true;
}

void VELMWindow::QKsetAttachedSheet(QWidget* newSheet)
{
    sheet = newSheet;
    // Whether a sheet is attached decides drawsAsActive, so the veil has to be worked out again
    // both when one comes and when one goes.
    updateBackgroundColorForSize(win->size());
    if (sheet)
        placeAttachedSheet();
}

void VELMWindow::placeAttachedSheet()
{
    VELMWindow* kitSheet = forWindow(sheet);
    if (!kitSheet)
        return;
    const QRect placed = kitSheet->constrainFrameToParentWindowLikeASheet(sheet->geometry());
    if (placed != sheet->geometry())
        sheet->setGeometry(placed);
}

void VELMWindow::shake()
{
    if (shaking)
        return;
    shaking = true;
    const QPoint origin = win->pos();
    auto* steps = new QSequentialAnimationGroup(this);
    QPoint from = origin;
    // Offsets are measured from the starting position, not from the previous step: a window at x =
    // 100 goes to 80, 118, 84, 114, 88, 110 and back to 100.
    for (int offset : { -20, 18, -16, 14, -12, 10, 0 }) {
        auto* step = new QPropertyAnimation(win, "pos", steps);
        step->setDuration(50);
        step->setStartValue(from);
        from = QPoint(origin.x() + offset, origin.y());
        step->setEndValue(from);
        steps->addAnimation(step);
    }
    connect(steps, &QAbstractAnimation::finished, this, [this, origin] {
        win->move(origin);
        // Cleared before the signal, so a slot connected to it can start another shake.
        shaking = false;
        Q_EMIT shakeFinished();
    });
    // A window closed mid-shake ends it with the window.
    connect(win, &QObject::destroyed, steps, &QAbstractAnimation::stop);
    steps->start(QAbstractAnimation::DeleteWhenStopped);
}

bool VELMWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == win) {
        switch (event->type()) {
        case QEvent::Resize:
            updateBackgroundColorForSize(static_cast<QResizeEvent*>(event)->size());
            if (sheet)
                placeAttachedSheet();
            // A kit sheet that grows or shrinks stays centred under its window's menu bar.
            if (isSheet && !shaking && win->isVisible() && win->parentWidget()
                && forWindow(win->parentWidget()) && forWindow(win->parentWidget())->attachedSheet() == win) {
                // Placement keeps the size, so setting the geometry here does not set off another
                // round of resizing.
                const QRect placed = constrainFrameToParentWindowLikeASheet(win->geometry());
                if (placed != win->geometry())
                    win->setGeometry(placed);
            }
            break;
        case QEvent::Move:
            if (sheet)
                placeAttachedSheet();
            break;
        case QEvent::ActivationChange:
        case QEvent::WindowActivate:
        case QEvent::WindowDeactivate:
            updateBackgroundColorForSize(win->size());
            break;
        default:
            break;
        }
    }
    // The window's own events are only watched here, never held back from it.
    return QObject::eventFilter(watched, event);
}

bool VELMWindow::filterInput(QWidget* receiver, QEvent* event)
{
    const QEvent::Type type = event->type();
    // The menu bar keeps the menus the sheet service leaves in reach; it shows the others disabled.
    if (sheet && isMouseButtonEvent(type) && qobject_cast<QMenuBar*>(receiver) && receiver->isEnabled())
        return false;
    if (sheet && isMouseButtonEvent(type)) {
        // Under a kit sheet the content takes no press or release at all; hover still reaches it. A press brings
        // the sheet forward, as the user is after it.
        if (type == QEvent::MouseButtonPress && sheet->isVisible()) {
            sheet->raise();
            sheet->activateWindow();
        }
        return true;
    }
    if (type == QEvent::MouseButtonPress) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton && (mouse->modifiers() & Qt::MetaModifier)) {
            // Control-click (Meta on this keyboard mapping) is a right-click: the widget gets the right press and
            // the context menu request the window system would make of it.
            QMouseEvent right(QEvent::MouseButtonPress, mouse->position(), mouse->scenePosition(), mouse->globalPosition(),
                Qt::RightButton, Qt::RightButton, mouse->modifiers());
            // These events pass through the application filter again; the right button fails the
            // left-button test above, so the press is not converted a second time.
            QApplication::sendEvent(receiver, &right);
            QContextMenuEvent menu(QContextMenuEvent::Mouse, mouse->position().toPoint(), mouse->globalPosition().toPoint(),
                mouse->modifiers());
            QApplication::sendEvent(receiver, &menu);
            // The widget never saw the left press, so the release that follows must not reach it
            // either.
            swallowRelease = true;
            return true;
        }
    }
    if (type == QEvent::MouseButtonRelease && swallowRelease) {
        swallowRelease = false;
        return true;
    }
    return false;
}

namespace {

bool KitInputFilter::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    // The application filter sees events for objects that are not widgets too, so this test has to
    // come before the cast below.
    if (!isMouseButtonEvent(type) || !watched->isWidgetType())
        return false;
    auto* receiver = static_cast<QWidget*>(watched);
    VELMWindow* kit = VELMWindow::forWindow(receiver);
    return kit && kit->filterInput(receiver, event);
}

} // namespace

void VELMWindow::showPopover(QKPopover* popover, const QRect& rect, QWidget* view, int preferredEdge)
{
    if (!popover)
        return;
    if (shownPopover && shownPopover != popover)
        shownPopover->dismiss();
    shownPopover = popover;
    // An edge outside 0 to 3 is brought to the nearest one, so 7 becomes 3, before it is turned
    // into the enumeration.
    popover->showRelativeToRect(rect, view, static_cast<QKPopover::Edge>(std::clamp(preferredEdge, 0, 3)));
}

bool VELMWindow::makeFirstResponder(QWidget* responder)
{
    if (!responder)
        return false;
    QKPopover* popover = shownPopover;
    // isAncestorOf does not count the widget itself, hence the separate comparison with the
    // content view.
    const bool insidePopover = popover && popover->contentView()
        && (responder == popover->contentView() || popover->contentView()->isAncestorOf(responder));
    if (popover && popover->isVisible() && !insidePopover) {
        if (!popover->shouldClose())
            return false;
        popover->dismiss();
        shownPopover = nullptr;
    }
    responder->setFocus(Qt::OtherFocusReason);
    // Asks for the actual result: a widget that refuses the focus, or one in an inactive window,
    // gives false.
    return responder->hasFocus();
}
