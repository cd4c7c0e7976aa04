#pragma once

#include "interface/views/QKPopover.h"

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <functional>
#include <optional>

class QVariantAnimation;
class QWidget;

// Asked before every frame change the kit makes to a window (an empty answer keeps the proposed frame).
class VELMWindowDelegate {
public:
    virtual ~VELMWindowDelegate() = default;
    virtual std::optional<QRect> windowShouldChangeFrame(QWidget* window, const QRect& frame) = 0;
};

// The kit's behaviour of a top-level window, attached to it: the background strip (a tile or the preferences'
// colour, veiled while inactive), control-click as a right-click, clicks on the content blocked while one of the
// kit's sheets is attached (hover still passes), the kit sheet placed under the parent's top edge and following
// it, a frame hook for the delegate, and the sideways shake of rejected input. Owned by its window.
class VELMWindow : public QObject {
    Q_OBJECT
public:
    enum BackgroundMode { Plain = 0, SlicedTile = 1, StretchedTopHalf = 2 };

    // The kit behaviour of a window, made on first use.
    static VELMWindow* attach(QWidget* window);
    // The window's kit behaviour, or null for a window without one.
    static VELMWindow* forWindow(const QWidget* window);
    // Makes one of the program's own windows, panels or sheets a kit window as it is first shown; the window system's
    // own panels (files, colours, fonts), menus, pop-ups, tool tips and windows that draw their own shape are left
    // as they are. The kit behaviour, or null.
    static VELMWindow* adopt(QWidget* window);
    // Where a sheet's top meets a window: the bottom of the window's menu bar, in the window's coordinates (0 for a
    // window without one), so that a sheet hangs below the menus that stay in reach.
    static int sheetTopInset(const QWidget* window);

    // The shared tile: a square of the "windowBackgroundColor" preference when it holds one, else the kit's own.
    static QImage backgroundImage();
    static void resetWindowBackgroundImage();

    QWidget* window() const { return win; }
    int backgroundMode() const { return mode; }
    void setBackgroundMode(int backgroundMode);
    // Replaces the whole background construction.
    void setBackgroundImageBlock(std::function<void(const QSize&)> block) { imageBlock = std::move(block); }
    // Builds the background strip (one tile wide, as tall as the window) for a size and sets it as the window's
    // background; a zero width or height changes nothing.
    void updateBackgroundColorForSize(const QSize& size);
    // The last strip built (null in plain mode).
    QImage backgroundStrip() const { return strip; }

    void setDelegate(VELMWindowDelegate* delegate) { windowDelegate = delegate; }
    // Sets the window's frame through the delegate's hook; a kit sheet is kept under its parent.
    void setFrame(const QRect& frame);

    // The kit sheet attached to this window, or null.
    QWidget* attachedSheet() const { return sheet; }
    void QKsetAttachedSheet(QWidget* sheet);
    bool QKisSheet() const { return isSheet; }
    // Turns the window into a kit sheet: frameless, a tool window of its parent, not movable by the user. Once.
    void prepareForSheetness(QWidget* parent);
    // A sheet's frame centred on its parent's content, its top at the bottom of the parent's menu bar.
    QRect constrainFrameToParentWindowLikeASheet(const QRect& frame) const;
    // Where the window's frame was before a sheet moved it to keep the sheet on the screen.
    QPoint preAttachedSheetOrigin() const { return preOrigin; }
    void setPreAttachedSheetOrigin(const QPoint& origin) { preOrigin = origin; }
    std::optional<QRect> postAttachedSheetFrame() const { return postFrame; }
    void setPostAttachedSheetFrame(std::optional<QRect> frame) { postFrame = frame; }

    // Shakes the window sideways (seven steps of 0.05 s); a shake while shaking is ignored.
    void shake();
    bool isShaking() const { return shaking; }

    // Shows the popover at the edge of the rect of a view of this window and keeps it as the window's popover.
    void showPopover(QKPopover* popover, const QRect& rect, QWidget* view, int preferredEdge);
    QKPopover* popover() const { return shownPopover; }
    // Gives the focus to a widget of the window. A popover held by the window is closed first when the widget lies
    // outside its content; when the popover's delegate refuses to close, the focus stays where it was and the answer
    // is false. Otherwise whether the widget took the focus.
    bool makeFirstResponder(QWidget* responder);

    // Whether the window draws itself as active (key or showing a sheet, in an active application).
    bool drawsAsActive() const;

    // The window's rules for input to one of its widgets; true when the event is dropped. The kit's application-wide
    // filter asks it for every mouse button event.
    bool filterInput(QWidget* receiver, QEvent* event);

Q_SIGNALS:
    void shakeFinished();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit VELMWindow(QWidget* window);
    void placeAttachedSheet();

    QWidget* win;
    int mode = SlicedTile;
    std::function<void(const QSize&)> imageBlock;
    QImage strip;
    VELMWindowDelegate* windowDelegate = nullptr;
    QPointer<QWidget> sheet;
    bool isSheet = false;
    QPoint preOrigin;
    std::optional<QRect> postFrame;
    bool shaking = false;
    bool swallowRelease = false;
    QPointer<QKPopover> shownPopover;
};
