#include "interface/views/VELMSheetService.h"

#include "interface/views/QKNSWindowAdditions.h"
#include "interface/views/VELMWindow.h"
#include "platform/LWUserDefaults.h"

#include <QApplication>
#include <QDialog>
#include <QEventLoop>
#include <QHash>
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

// The kit sheet is no longer over its window: the window takes clicks again and the sheet is off the list.
void letGoOfWindow(QWidget* sheet, QWidget* parent)
{
    if (VELMWindow* parentKit = VELMWindow::forWindow(parent); parentKit && parentKit->attachedSheet() == sheet)
        parentKit->QKsetAttachedSheet(nullptr);
    onScreen().removeAll(QPointer<QWidget>(sheet));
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
        // A sheet hidden with its minimised window comes back with it; one hidden by its answer has gone. A kit
        // sheet closed by its own buttons or keys without endSheet lets go of its window all the same.
        if (watched == sheet && event->type() == QEvent::Hide && !event->spontaneous()) {
            // Once the hide is over: a sheet hidden because it or its window is being destroyed is gone by then.
            if (kit)
                QTimer::singleShot(0, qApp, [sheet = sheet, parent = parentWindow] {
                    if (sheet && parent && !sheet->isVisible())
                        letGoOfWindow(sheet, parent);
                });
            uncover();
            deleteLater();
            return false;
        }
        // The window behind made active (a panel a Help item ran has gone and the window manager handed the
        // keyboard back to the window): once the person is out of the menus, the sheet takes the keys again.
        if (kit && covering && watched == parentWindow && event->type() == QEvent::WindowActivate)
            QTimer::singleShot(0, this, [this] { bringSheetForward(); });
        if (kit && covering && watchKeys(watched, event))
            return true;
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
    // that window itself. The sheet keeps the keyboard (a window manager need not hand it to the window behind): the
    // keys typed in it go to the bar until the person opens a menu, chooses, leaves the bar with Escape or clicks.
    // True when the event was the bar's.
    bool watchKeys(QObject* watched, QEvent* event)
    {
        const QEvent::Type type = event->type();
        const bool key = type == QEvent::KeyPress || type == QEvent::KeyRelease || type == QEvent::ShortcutOverride;
        if (type == QEvent::MouseButtonPress) {
            altAlone = false;
            barByKeys = nullptr;
            return false;
        }
        // The person left the bar of the window behind (Escape there, a click elsewhere): the sheet comes forward.
        if (type == QEvent::FocusOut && qobject_cast<QMenuBar*>(watched) && bars.contains(static_cast<QMenuBar*>(watched))
            && static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason) {
            QTimer::singleShot(0, this, [this] { bringSheetForward(); });
            return false;
        }
        if (!key || !watched->isWidgetType())
            return false;
        const bool inSheet = static_cast<QWidget*>(watched)->window() == sheet;
        const auto* keyEvent = static_cast<QKeyEvent*>(event);
        if (!inSheet) {
            // Another key on the way (a shortcut, a menu's) means Alt was not pressed alone.
            if (type == QEvent::KeyPress && keyEvent->key() != Qt::Key_Alt)
                altAlone = false;
            return false;
        }
        if (barByKeys && (!barByKeys->activeAction() || QApplication::activePopupWidget()))
            barByKeys = nullptr;
        if (barByKeys) {
            // Each key once, as the bar would have had it with the keyboard.
            if (watched == sheet->focusWidget() || (!sheet->focusWidget() && watched == sheet)) {
                if (type == QEvent::KeyPress) {
                    QKeyEvent copy(QEvent::KeyPress, keyEvent->key(), keyEvent->modifiers(), keyEvent->text(),
                        keyEvent->isAutoRepeat(), static_cast<ushort>(keyEvent->count()));
                    QApplication::sendEvent(barByKeys, &copy);
                }
            }
            event->accept();
            return true;
        }
        const bool alone = keyEvent->key() == Qt::Key_Alt
            && (keyEvent->modifiers() & ~(Qt::AltModifier | Qt::KeypadModifier)) == Qt::NoModifier;
        if (type == QEvent::KeyPress) {
            altAlone = alone && !keyEvent->isAutoRepeat();
        } else if (type == QEvent::KeyRelease && alone && altAlone) {
            altAlone = false;
            reachBarByKeys();
        }
        return false;
    }

    QMenuBar* reachableBar() const
    {
        for (const QPointer<QMenuBar>& bar : bars)
            if (bar && bar->isVisible() && bar->isEnabled())
                return bar;
        return nullptr;
    }

    // Alt handed to the window behind, which its bar takes as the key that puts it in reach.
    void reachBarByKeys()
    {
        QMenuBar* bar = reachableBar();
        if (!bar || !parentWindow)
            return;
        if (parentWindow->focusWidget() != bar)
            focusBeforeBar = parentWindow->focusWidget();
        QKeyEvent override(QEvent::ShortcutOverride, Qt::Key_Alt, Qt::AltModifier);
        QApplication::sendEvent(parentWindow, &override);
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Alt, Qt::AltModifier);
        QApplication::sendEvent(parentWindow, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Alt, Qt::NoModifier);
        QApplication::sendEvent(parentWindow, &release);
        if (bar->activeAction())
            barByKeys = bar;
    }

    // Once the person is out of the menus, what is typed next belongs to the sheet again.
    void bringSheetForward()
    {
        if (!covering || !sheet || !sheet->isVisible() || !parentWindow)
            return;
        if (QApplication::activePopupWidget())
            return;
        // A bar the person is walking by keys keeps them; one left with the focus after a menu item has done its
        // work gives it back to what had it in the window.
        for (const QPointer<QMenuBar>& bar : std::as_const(bars)) {
            if (!bar || bar->window()->focusWidget() != bar)
                continue;
            if (bar->activeAction())
                return;
            if (focusBeforeBar && focusBeforeBar->window() == bar->window())
                focusBeforeBar->setFocus(Qt::OtherFocusReason);
            else
                bar->clearFocus();
        }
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
    // The bar the sheet's keys go to, while it is in reach by keys.
    QPointer<QMenuBar> barByKeys;
    // What had the focus in the window behind before its bar was put in reach by keys.
    QPointer<QWidget> focusBeforeBar;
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
    return QRect(content.x() + (content.width() - sheet->width()) / 2, content.y() + VELMWindow::sheetTopInset(parent),
        sheet->width(), sheet->height());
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

namespace {

const char* const textAtOpeningProperty = "VELMSheetTextAtOpening";
const char* const typedSinceOpeningProperty = "VELMSheetTypedSinceOpening";

using SheetFunctions = QHash<const QWidget*, std::function<bool()>>;

SheetFunctions& workMeasures()
{
    static SheetFunctions measures;
    return measures;
}

SheetFunctions& workKeepers()
{
    static SheetFunctions keepers;
    return keepers;
}

// Each sheet's function in the table for as long as the sheet lives.
void setSheetFunction(SheetFunctions& table, QWidget* sheet, std::function<bool()> function)
{
    if (!sheet)
        return;
    if (!table.contains(sheet))
        QObject::connect(sheet, &QObject::destroyed, [&table, sheet] { table.remove(sheet); });
    table.insert(sheet, std::move(function));
}

bool takesWork(const QLineEdit* field)
{
    return field->echoMode() == QLineEdit::Normal && !field->isReadOnly();
}

// The sheet begins: its fields hold what it opens with, and nothing is typed into them yet.
void noteFieldsAtOpening(QWidget* sheet)
{
    for (QLineEdit* field : sheet->findChildren<QLineEdit*>()) {
        field->setModified(false);
        field->setProperty(textAtOpeningProperty, field->text());
        if (!field->property(typedSinceOpeningProperty).isValid())
            QObject::connect(
                field, &QLineEdit::textEdited, field, [field] { field->setProperty(typedSinceOpeningProperty, true); });
        field->setProperty(typedSinceOpeningProperty, false);
    }
}

// A field or a list cell's editor being typed into now, its keys not yet taken.
bool editInProgress(const QWidget* sheet)
{
    for (const QLineEdit* field : sheet->findChildren<QLineEdit*>())
        if (field->isModified() && takesWork(field))
            return true;
    for (const QTextEdit* text : sheet->findChildren<QTextEdit*>())
        if (!text->isReadOnly() && text->document()->isModified())
            return true;
    for (const QPlainTextEdit* text : sheet->findChildren<QPlainTextEdit*>())
        if (!text->isReadOnly() && text->document()->isModified())
            return true;
    return false;
}

// A field typed into since the sheet began that no longer shows what it began with. The program's own rewriting of
// what was typed (setText) clears the field's edit mark, never this.
bool fieldsDifferFromOpening(const QWidget* sheet)
{
    for (const QLineEdit* field : sheet->findChildren<QLineEdit*>()) {
        const QVariant opened = field->property(textAtOpeningProperty);
        if (takesWork(field) && opened.isValid() && field->property(typedSinceOpeningProperty).toBool()
            && field->text() != opened.toString())
            return true;
    }
    return false;
}

} // namespace

bool VELMSheetService::holdsTypedWork(const QWidget* sheet)
{
    if (!sheet)
        return false;
    if (editInProgress(sheet))
        return true;
    if (const auto measure = workMeasures().constFind(sheet); measure != workMeasures().constEnd())
        return (*measure)();
    return fieldsDifferFromOpening(sheet);
}

void VELMSheetService::setHoldsWorkMeasure(QWidget* sheet, std::function<bool()> measure)
{
    setSheetFunction(workMeasures(), sheet, std::move(measure));
}

void VELMSheetService::setKeepsWorkAtTheEnd(QWidget* sheet, std::function<bool()> keeper)
{
    setSheetFunction(workKeepers(), sheet, std::move(keeper));
}

bool VELMSheetService::keepWorkAtTheEnd(const QWidget* sheet)
{
    const auto keeper = workKeepers().constFind(sheet);
    return keeper != workKeepers().constEnd() && (*keeper)();
}

QWidget* VELMSheetService::sheetHoldingTypedWork(const QWidget* window)
{
    // Every sheet on screen, a window system's sheet that is no dialog among them (the Scheduled Entries sheet).
    QList<QWidget*> shown = openSheets();
    for (QWidget* other : QApplication::topLevelWidgets())
        if (other->isVisible() && other->windowModality() == Qt::WindowModal && !shown.contains(other))
            shown.append(other);
    for (QWidget* sheet : std::as_const(shown)) {
        const QWidget* parent = sheet->parentWidget() ? sheet->parentWidget()->window() : nullptr;
        if ((!window || parent == window) && holdsTypedWork(sheet))
            return sheet;
    }
    return nullptr;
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

QWidget* VELMSheetService::sheetOver(const QWidget* window)
{
    if (!window)
        return nullptr;
    window = window->window();
    if (const VELMWindow* kit = VELMWindow::forWindow(window); kit && kit->attachedSheet() && kit->attachedSheet()->isVisible())
        return kit->attachedSheet();
    for (QWidget* child : window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (child->isWindow() && child->isVisible() && child->windowModality() == Qt::WindowModal)
            return child;
    return nullptr;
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
    noteFieldsAtOpening(sheet);
    // Every sheet is a kit window: it takes the windows' background and, when they are chosen, the kit's own sheets.
    if (sheet->isWindow() && !VELMWindow::forWindow(sheet))
        VELMWindow::attach(sheet)->setBackgroundMode(VELMWindow::StretchedTopHalf);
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
    parentKit->setPreAttachedSheetOrigin(parent->pos());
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
        // The window moves by its position alone: steps of a whole frame would round its two edges apart, and a window
        // manager takes a window that widens by a pixel at one edge as growing there and pulls it wholly onto the
        // screen.
        std::unique_ptr<QPropertyAnimation> move(animate(parent, "pos", parent->pos() + shift, nullptr));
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

int VELMSheetService::runSheet(QDialog* sheet, QWidget* parent)
{
    if (!sheet)
        return QDialog::Rejected;
    QPointer<QDialog> guard(sheet);
    int answer = QDialog::Rejected;
    QEventLoop loop;
    QObject::connect(sheet, &QDialog::finished, &loop, [&](int code) {
        answer = code;
        loop.quit();
    });
    QObject::connect(sheet, &QObject::destroyed, &loop, &QEventLoop::quit);
    beginSheet(sheet, parent);
    if (guard && sheet->isVisible())
        loop.exec(QEventLoop::DialogExec);
    if (guard)
        endSheet(sheet);
    return answer;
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
    QWidget* parent = sheet->parentWidget() ? sheet->parentWidget()->window() : nullptr;
    if (!sheet->isVisible()) {
        // Closed already (Escape answered the dialog): nothing left to slide away.
        letGoOfWindow(sheet, parent);
        return;
    }
    Transition turn;
    QPointer<QWidget> guardSheet(sheet);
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
        auto* back = animate(parent, "pos", parentKit->preAttachedSheetOrigin(), parent);
        back->start(QAbstractAnimation::DeleteWhenStopped);
    }
    parentKit->setPostAttachedSheetFrame(std::nullopt);
}
