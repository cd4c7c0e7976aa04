#include "interface/views/VELMSheetService.h"

#include "interface/views/QKNSWindowAdditions.h"
#include "interface/views/VELMWindow.h"
#include "platform/LWUserDefaults.h"

#include <QApplication>
#include <QDialog>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QParallelAnimationGroup>
#include <QPlainTextEdit>
#include <QPropertyAnimation>
#include <QScreen>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>

namespace {

QList<QPointer<QWidget>>& onScreen()
{
    static QList<QPointer<QWidget>> list;
    return list;
}

// One transition at a time: a begin or end asked for meanwhile waits for this to clear.
bool& transitionRunning()
{
    static bool running = false;
    return running;
}

// Begins and ends asked for while a transition runs. On the one thread they can only come from inside that
// transition's wait, so waiting for it there could never end: they run, in order, once it has.
QList<std::function<void()>>& pendingTurns()
{
    static QList<std::function<void()>> turns;
    return turns;
}

// Runs the event loop until the animation finishes, a window goes away or the bound passes; never spins.
void waitFor(QAbstractAnimation* animation, const QList<QWidget*>& windows)
{
    QEventLoop loop;
    QObject::connect(animation, &QAbstractAnimation::finished, &loop, &QEventLoop::quit);
    for (QWidget* window : windows) {
        if (window)
            QObject::connect(window, &QObject::destroyed, &loop, [&loop, animation] {
                animation->stop();
                loop.quit();
            });
    }
    QTimer bound;
    bound.setSingleShot(true);
    QObject::connect(&bound, &QTimer::timeout, &loop, [&loop, animation] {
        animation->setCurrentTime(animation->totalDuration());
        loop.quit();
    });
    bound.start(animation->totalDuration() + 1000);
    if (animation->state() == QAbstractAnimation::Running)
        loop.exec(QEventLoop::AllEvents);
}

class Transition {
public:
    Transition() { transitionRunning() = true; }
    ~Transition()
    {
        transitionRunning() = false;
        if (!pendingTurns().isEmpty()) {
            std::function<void()> next = pendingTurns().takeFirst();
            QMetaObject::invokeMethod(qApp, std::move(next), Qt::QueuedConnection);
        }
    }
    Transition(const Transition&) = delete;
    Transition& operator=(const Transition&) = delete;
};

QList<QPointer<QAction>>& sheetCommands()
{
    static QList<QPointer<QAction>> commands;
    return commands;
}

// How many sheets a menu bar waits for; it is enabled again when the last has gone.
const char* sheetsOverProperty = "lwSheetsOver";

QList<QPointer<QMenu>>& menusForSheets()
{
    static QList<QPointer<QMenu>> menus;
    return menus;
}

bool staysInReach(const QAction* title)
{
    for (const QPointer<QMenu>& menu : std::as_const(menusForSheets()))
        if (menu && title->menu() == menu)
            return true;
    return false;
}

// The menus of a bar held under the kit's sheets: each title that is not to stay in reach gives its place to a
// disabled title of the same name until the last sheet over the window has gone. The menus themselves are shared by
// every window's bar, so they are left as they are.
class HeldMenus : public QObject {
public:
    static void hold(QMenuBar* bar)
    {
        HeldMenus* held = of(bar);
        if (!held)
            held = new HeldMenus(bar);
        ++held->holds;
    }

    static void release(QMenuBar* bar)
    {
        HeldMenus* held = of(bar);
        if (held && --held->holds <= 0)
            delete held;
    }

    ~HeldMenus() override
    {
        auto* bar = static_cast<QMenuBar*>(parent());
        for (const auto& [standIn, title] : std::as_const(swapped)) {
            if (!standIn)
                continue;
            if (title && bar->actions().contains(standIn)) {
                bar->insertAction(standIn, title);
            }
            bar->removeAction(standIn);
            delete standIn;
        }
    }

private:
    static HeldMenus* of(QMenuBar* bar)
    {
        for (QObject* child : bar->children())
            if (auto* held = dynamic_cast<HeldMenus*>(child))
                return held;
        return nullptr;
    }

    explicit HeldMenus(QMenuBar* bar)
        : QObject(bar)
    {
        for (QAction* title : bar->actions()) {
            if (title->isSeparator() || staysInReach(title))
                continue;
            auto* standIn = new QAction(title->text(), this);
            standIn->setVisible(title->isVisible());
            standIn->setEnabled(false);
            bar->insertAction(title, standIn);
            bar->removeAction(title);
            swapped.append(std::pair { QPointer<QAction>(standIn), QPointer<QAction>(title) });
        }
    }

    QList<std::pair<QPointer<QAction>, QPointer<QAction>>> swapped;
    int holds = 0;
};

// Keeps the menu bars of the window under a sheet out of reach for as long as the sheet is up. Under a window
// system's sheet the window takes no input, so its menus could not open: the bars are disabled, which says so. Under
// the kit's own sheet the menus handed to addMenuForSheets stay in reach, by a click on their title or by Alt and the
// arrows, and the others are held; once the person leaves those menus, the sheet comes forward again.
class MenuBarCover : public QObject {
public:
    static void cover(QWidget* sheet, QWidget* parent, bool kitSheet)
    {
        for (const QObject* child : sheet->children())
            if (const auto* cover = dynamic_cast<const MenuBarCover*>(child); cover && cover->covering)
                return;
        new MenuBarCover(sheet, parent, kitSheet);
    }

    ~MenuBarCover() override { uncover(); }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Hide && watched == awaited) {
            // The panel a menu item ran has been answered.
            awaited->removeEventFilter(this);
            awaited = nullptr;
            QTimer::singleShot(0, this, [this] { bringSheetForward(); });
        }
        // A sheet hidden with its minimised window comes back with it; one hidden by its answer has gone.
        if (watched == sheet && event->type() == QEvent::Hide && !event->spontaneous()) {
            uncover();
            deleteLater();
            return false;
        }
        if (kit && covering)
            watchKeys(watched, event);
        return QObject::eventFilter(watched, event);
    }

private:
    MenuBarCover(QWidget* sheet, QWidget* parent, bool kitSheet)
        : QObject(sheet)
        , sheet(sheet)
        , parentWindow(parent)
        , kit(kitSheet)
    {
        for (QMenuBar* bar : parent->findChildren<QMenuBar*>()) {
            if (bar->window() != parent)
                continue;
            if (kit) {
                HeldMenus::hold(bar);
            } else {
                bar->setProperty(sheetsOverProperty, bar->property(sheetsOverProperty).toInt() + 1);
                bar->setEnabled(false);
            }
            bars.append(bar);
        }
        sheet->installEventFilter(this);
        if (kit) {
            // Everything the person does while the kit's sheet is up is watched for Alt.
            qApp->installEventFilter(this);
            for (const QPointer<QMenu>& menu : std::as_const(menusForSheets()))
                if (menu)
                    connect(menu, &QMenu::aboutToHide, this, [this] {
                        QTimer::singleShot(0, this, [this] { bringSheetForward(); });
                    });
        }
    }

    // Alt pressed and let go alone in the sheet puts the menu bar of the window behind it in reach, as Alt does in
    // that window itself; once the person leaves the bar, the sheet comes forward again.
    void watchKeys(QObject* watched, QEvent* event)
    {
        const QEvent::Type type = event->type();
        if (watched == parentWindow && type == QEvent::WindowActivate) {
            if (altTapped) {
                altTapped = false;
                putBarInReach();
            }
            return;
        }
        if (type == QEvent::FocusOut && qobject_cast<QMenuBar*>(watched) && bars.contains(static_cast<QMenuBar*>(watched))
            && static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason) {
            QTimer::singleShot(0, this, [this] { bringSheetForward(); });
            return;
        }
        if (!watched->isWidgetType() || static_cast<QWidget*>(watched)->window() != sheet)
            return;
        if (type == QEvent::KeyPress || type == QEvent::KeyRelease) {
            const auto* key = static_cast<QKeyEvent*>(event);
            const bool alone = key->key() == Qt::Key_Alt
                && (key->modifiers() & ~(Qt::AltModifier | Qt::KeypadModifier)) == Qt::NoModifier;
            if (type == QEvent::KeyPress) {
                altAlone = alone && !key->isAutoRepeat();
            } else if (alone && altAlone) {
                altAlone = false;
                reachBarByKeys();
            }
        } else if (type == QEvent::MouseButtonPress) {
            altAlone = false;
        }
    }

    QMenuBar* reachableBar() const
    {
        for (const QPointer<QMenuBar>& bar : bars)
            if (bar && bar->isVisible() && bar->isEnabled())
                return bar;
        return nullptr;
    }

    void reachBarByKeys()
    {
        if (!reachableBar() || !parentWindow)
            return;
        if (parentWindow->isActiveWindow()) {
            putBarInReach();
            return;
        }
        // The window behind takes the keys once it is the active one.
        altTapped = true;
        parentWindow->activateWindow();
    }

    // Alt handed to the window behind, which its bar takes as the key that puts it in reach.
    void putBarInReach()
    {
        if (!reachableBar() || !parentWindow)
            return;
        QWidget* target = QApplication::focusWidget();
        if (!target || target->window() != parentWindow)
            target = parentWindow;
        QKeyEvent override(QEvent::ShortcutOverride, Qt::Key_Alt, Qt::AltModifier);
        QApplication::sendEvent(target, &override);
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Alt, Qt::AltModifier);
        QApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Alt, Qt::NoModifier);
        QApplication::sendEvent(target, &release);
    }

    // Once the person is out of the menus, what is typed next belongs to the sheet again.
    void bringSheetForward()
    {
        if (!covering || !sheet || !sheet->isVisible() || !parentWindow || altTapped)
            return;
        if (QApplication::activePopupWidget())
            return;
        for (const QPointer<QMenuBar>& bar : std::as_const(bars))
            if (bar && bar->hasFocus())
                return;
        if (QWidget* modal = QApplication::activeModalWidget()) {
            // A panel the menu item runs: the sheet comes forward once it has been answered.
            if (modal != awaited) {
                if (awaited)
                    awaited->removeEventFilter(this);
                awaited = modal;
                modal->installEventFilter(this);
            }
            return;
        }
        // Only from the window it covers (or from none, as a panel leaves it); another window the person went to
        // keeps the keys.
        if (QWidget* active = QApplication::activeWindow(); active && active != parentWindow)
            return;
        sheet->raise();
        sheet->activateWindow();
    }

    void uncover()
    {
        if (!covering)
            return;
        covering = false;
        if (kit)
            qApp->removeEventFilter(this);
        for (const QPointer<QMenuBar>& bar : std::as_const(bars)) {
            if (!bar)
                continue;
            if (kit) {
                HeldMenus::release(bar);
                continue;
            }
            const int over = bar->property(sheetsOverProperty).toInt() - 1;
            bar->setProperty(sheetsOverProperty, std::max(over, 0));
            if (over <= 0)
                bar->setEnabled(true);
        }
        bars.clear();
    }

    QPointer<QWidget> sheet;
    QPointer<QWidget> parentWindow;
    QList<QPointer<QMenuBar>> bars;
    QPointer<QWidget> awaited;
    bool kit = false;
    bool altAlone = false;
    bool altTapped = false;
    bool covering = true;
};

// While a window system's sheet is up, the window it covers takes no keys. A click on that window still makes it the
// active one: the sheet then comes forward again, as the kit's own sheets do, so that what is typed next lands in it.
class SheetForward : public QObject {
public:
    static void watch(QWidget* sheet, QWidget* parent)
    {
        for (QObject* child : sheet->children())
            if (auto* forward = dynamic_cast<SheetForward*>(child)) {
                if (forward->covered == parent)
                    return;
                delete forward;
                break;
            }
        new SheetForward(sheet, parent);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == covered && event->type() == QEvent::WindowActivate && sheet->isVisible() && sheet->isModal()) {
            // Once the window system has finished making the covered window active.
            QTimer::singleShot(0, sheet, [sheet = sheet] {
                if (sheet->isVisible() && !sheet->isActiveWindow() && sheet->parentWidget()
                    && sheet->parentWidget()->window()->isActiveWindow()) {
                    sheet->raise();
                    sheet->activateWindow();
                }
            });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    SheetForward(QWidget* sheet, QWidget* parent)
        : QObject(sheet)
        , sheet(sheet)
        , covered(parent)
    {
        parent->installEventFilter(this);
    }

    QWidget* sheet;
    QPointer<QWidget> covered;
};

QPropertyAnimation* animate(QObject* target, const char* property, const QVariant& end, QObject* parent)
{
    auto* animation = new QPropertyAnimation(target, property, parent);
    animation->setDuration(VELMSheetService::animationDuration);
    animation->setEasingCurve(QEasingCurve::OutCubic);
    animation->setEndValue(end);
    return animation;
}

QRect sheetTarget(const QWidget* sheet, const QWidget* parent)
{
    const QRect content = parent->geometry();
    return QRect(content.x() + (content.width() - sheet->width()) / 2, content.y(), sheet->width(), sheet->height());
}

} // namespace

bool VELMSheetService::useCustomSheets()
{
    return LWUserDefaults::standardUserDefaults().boolForKey(QStringLiteral("useCustomSheets"), false);
}

bool VELMSheetService::showsKitSheet(const QWidget* sheet)
{
    return useCustomSheets() && VELMWindow::forWindow(sheet) && sheet->isWindow();
}

bool VELMSheetService::isAnimating()
{
    return transitionRunning();
}

QList<QWidget*> VELMSheetService::sheets()
{
    QList<QWidget*> list;
    for (const QPointer<QWidget>& sheet : onScreen()) {
        if (sheet)
            list.append(sheet);
    }
    return list;
}

QList<QWidget*> VELMSheetService::openSheets()
{
    const QList<QWidget*> kit = sheets();
    QList<QWidget*> list;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (!window->isVisible())
            continue;
        if (kit.contains(window) || (qobject_cast<QDialog*>(window) && window->windowModality() == Qt::WindowModal))
            list.append(window);
    }
    return list;
}

bool VELMSheetService::holdsTypedWork(const QWidget* sheet)
{
    if (!sheet)
        return false;
    // A field's text set by the program (an offer, a completion) leaves it unmodified; only typing marks it.
    for (const QLineEdit* field : sheet->findChildren<QLineEdit*>())
        if (field->isModified() && field->echoMode() == QLineEdit::Normal && !field->isReadOnly())
            return true;
    for (const QTextEdit* text : sheet->findChildren<QTextEdit*>())
        if (!text->isReadOnly() && text->document()->isModified())
            return true;
    for (const QPlainTextEdit* text : sheet->findChildren<QPlainTextEdit*>())
        if (!text->isReadOnly() && text->document()->isModified())
            return true;
    return false;
}

namespace {
const char* const takesTypedWorkAtTheEndProperty = "takesTypedWorkAtTheEnd";
}

void VELMSheetService::setTakesTypedWorkAtTheEnd(QWidget* sheet)
{
    if (sheet)
        sheet->setProperty(takesTypedWorkAtTheEndProperty, true);
}

bool VELMSheetService::takesTypedWorkAtTheEnd(const QWidget* sheet)
{
    return sheet && sheet->property(takesTypedWorkAtTheEndProperty).toBool();
}

void VELMSheetService::bringForward(QWidget* sheet)
{
    if (!sheet)
        return;
    if (QWidget* window = sheet->parentWidget() ? sheet->parentWidget()->window() : nullptr) {
        if (window->isMinimized())
            window->showNormal();
        window->raise();
    }
    sheet->raise();
    sheet->activateWindow();
    QApplication::beep();
}

void VELMSheetService::addCommandForSheets(QAction* command)
{
    if (command && !sheetCommands().contains(command))
        sheetCommands().append(command);
}

void VELMSheetService::addMenuForSheets(QMenu* menu)
{
    if (menu && !menusForSheets().contains(menu))
        menusForSheets().append(menu);
}

void VELMSheetService::beginSheet(QWidget* sheet, QWidget* parent)
{
    if (!sheet || !parent)
        return;
    parent = parent->window();
    // What is typed from now on is the sheet's work (holdsTypedWork): a sheet shown again starts without any.
    for (QLineEdit* field : sheet->findChildren<QLineEdit*>())
        field->setModified(false);
    MenuBarCover::cover(sheet, parent, showsKitSheet(sheet));
    for (const QPointer<QAction>& command : std::as_const(sheetCommands()))
        if (command && !sheet->actions().contains(command))
            sheet->addAction(command);
    if (!showsKitSheet(sheet)) {
        sheet->setParent(parent, sheet->windowFlags() | Qt::Dialog);
        sheet->setWindowModality(Qt::WindowModal);
        SheetForward::watch(sheet, parent);
        if (auto* dialog = qobject_cast<QDialog*>(sheet))
            dialog->open();
        else
            sheet->show();
        return;
    }
    if (transitionRunning()) {
        pendingTurns().append([sheet = QPointer<QWidget>(sheet), parent = QPointer<QWidget>(parent)] {
            if (sheet && parent)
                beginSheet(sheet, parent);
        });
        return;
    }
    Transition turn;
    QPointer<QWidget> guardSheet(sheet), guardParent(parent);
    VELMWindow* parentKit = VELMWindow::attach(parent);
    VELMWindow* sheetKit = VELMWindow::forWindow(sheet);
    parentKit->setPreAttachedSheetOrigin(parent->geometry().topLeft());
    parentKit->setPostAttachedSheetFrame(std::nullopt);
    sheetKit->prepareForSheetness(parent);

    // Move the parent just enough to keep the sheet inside its screen's usable area.
    const QRect usable = parent->screen() ? parent->screen()->availableGeometry() : QRect();
    QRect target = sheetTarget(sheet, parent);
    QPoint shift;
    if (usable.isValid()) {
        if (target.left() < usable.left())
            shift.rx() = usable.left() - target.left();
        else if (target.right() > usable.right())
            shift.rx() = usable.right() - target.right();
        if (target.top() < usable.top())
            shift.ry() = usable.top() - target.top();
        else if (target.bottom() > usable.bottom())
            shift.ry() = usable.bottom() - target.bottom();
    }
    if (!shift.isNull()) {
        std::unique_ptr<QPropertyAnimation> move(animate(parent, "geometry", parent->geometry().translated(shift), nullptr));
        move->start();
        waitFor(move.get(), { parent, sheet });
        if (!guardParent || !guardSheet)
            return;
        target = sheetTarget(sheet, parent);
        parentKit->setPostAttachedSheetFrame(parent->geometry());
    }

    const int rise = static_cast<int>(QKNSWindowAdditions::defaultTitlebarHeight());
    sheet->setGeometry(target.translated(0, -rise));
    sheet->setWindowOpacity(0.0);
    sheet->show();
    sheet->raise();
    sheet->activateWindow();
    onScreen().append(sheet);
    QParallelAnimationGroup group;
    group.addAnimation(animate(sheet, "windowOpacity", 1.0, &group));
    group.addAnimation(animate(sheet, "geometry", target, &group));
    group.start();
    waitFor(&group, { parent, sheet });
    if (!guardParent || !guardSheet)
        return;
    sheet->setWindowOpacity(1.0);
    parentKit->QKsetAttachedSheet(sheet);
}

void VELMSheetService::endSheet(QWidget* sheet)
{
    if (!sheet)
        return;
    if (!showsKitSheet(sheet) || !VELMWindow::forWindow(sheet)->QKisSheet()) {
        if (auto* dialog = qobject_cast<QDialog*>(sheet); dialog && dialog->isVisible())
            dialog->hide();
        else
            sheet->hide();
        return;
    }
    if (transitionRunning()) {
        pendingTurns().append([sheet = QPointer<QWidget>(sheet)] {
            if (sheet)
                endSheet(sheet);
        });
        return;
    }
    Transition turn;
    QPointer<QWidget> guardSheet(sheet);
    QWidget* parent = sheet->parentWidget() ? sheet->parentWidget()->window() : nullptr;
    QPointer<QWidget> guardParent(parent);
    VELMWindow* parentKit = VELMWindow::forWindow(parent);
    if (parentKit)
        parentKit->QKsetAttachedSheet(nullptr);
    const int rise = static_cast<int>(QKNSWindowAdditions::defaultTitlebarHeight());
    QParallelAnimationGroup group;
    group.addAnimation(animate(sheet, "windowOpacity", 0.0, &group));
    group.addAnimation(animate(sheet, "geometry", sheet->geometry().translated(0, -rise), &group));
    group.start();
    waitFor(&group, { parent, sheet });
    if (guardSheet) {
        sheet->hide();
        sheet->setWindowOpacity(1.0);
    }
    onScreen().removeAll(guardSheet);
    onScreen().removeAll(QPointer<QWidget>());
    if (!guardParent || !parentKit)
        return;
    // The parent goes back to where it was unless the user moved or resized it while the sheet was up.
    if (parentKit->postAttachedSheetFrame() && *parentKit->postAttachedSheetFrame() == parent->geometry()) {
        auto* back = animate(parent, "geometry", QRect(parentKit->preAttachedSheetOrigin(), parent->size()), parent);
        back->start(QAbstractAnimation::DeleteWhenStopped);
    }
    parentKit->setPostAttachedSheetFrame(std::nullopt);
}
