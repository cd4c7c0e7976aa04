#include "app/VELMApplication.h"

#include <utility>

#include "foundation/QKLog.h"
#include "interface/views/QKNSWindowAdditions.h"
#include "interface/views/VELMSheetService.h"
#include "interface/views/VELMWindow.h"
#include "platform/LWBundle.h"
#include "platform/LWClock.h"
#include "platform/LWNotificationCenter.h"

#include <QMenuBar>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>
#include <QUuid>
#include <QWidget>

VELMApplication::VELMApplication(int& argc, char** argv)
    : QApplication(argc, argv)
    , m_launchTime(LWClock::timeIntervalSinceReferenceDate())
    , m_uniqueProcessIdentifier(QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper())
{
    QKLog(QStringLiteral("%1").arg(diagnosticsStringForSupport()));
}

VELMApplication* VELMApplication::sharedApplication()
{
    return qobject_cast<VELMApplication*>(QCoreApplication::instance());
}

QString VELMApplication::diagnosticsStringForSupport()
{
    return QStringLiteral("Version:  %1 (%2)").arg(LWBundle::shortVersionString(), LWBundle::buildVersion());
}

bool VELMApplication::notify(QObject* receiver, QEvent* event)
{
    const QEvent::Type type = event->type();
    const bool mouseDown = type == QEvent::MouseButtonPress;
    if (mouseDown || type == QEvent::Enter || type == QEvent::Leave) {
        QWidget* widget = receiver->isWidgetType() ? static_cast<QWidget*>(receiver) : nullptr;
        QWidget* window = widget ? widget->window() : nullptr;
        const bool leftDown = mouseDown && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton;
        if (leftDown && window) {
            LWNotificationCenter::defaultCenter().postNotificationName(
                QStringLiteral("VELMApplicationMouseDownNotification"), this);
            // A click on a window whose kit sheet is behind others brings the sheet forward; one on its menu bar is
            // for the menus still in reach there.
            if (const VELMWindow* kit = VELMWindow::forWindow(window); kit && kit->attachedSheet()
                && !qobject_cast<QMenuBar*>(widget)
                && !kit->attachedSheet()->isActiveWindow() && VELMSheetService::useCustomSheets()) {
                window->activateWindow();
                kit->attachedSheet()->raise();
                kit->attachedSheet()->activateWindow();
            }
        }
        // The top band of a kit sheet sits under the parent's title bar: clicks there do nothing and are not input.
        if (mouseDown && window && widget && VELMSheetService::sheets().contains(window)) {
            const QPoint inWindow = widget->mapTo(window, static_cast<QMouseEvent*>(event)->position().toPoint());
            if (inWindow.y() < sheetTopBand)
                return true;
        }
    }
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::KeyPress:
    case QEvent::Wheel:
        // Moves count only while a button is held (a drag), as they did on the other platform. The platform's window
        // hands each event on to the widget it is for (a field, a button, a list): that delivery is the person's input,
        // once per event; the window's own copy is not counted.
        if (type != QEvent::MouseMove || static_cast<QMouseEvent*>(event)->buttons() != Qt::NoButton) {
            if (receiver->isWidgetType())
                LWNotificationCenter::defaultCenter().postNotificationName(
                    QStringLiteral("VELMApplicationUserInputNotification"), this);
        }
        m_lastEventTimestamp = LWClock::timeIntervalSinceReferenceDate();
        break;
    case QEvent::KeyRelease:
    case QEvent::Enter:
    case QEvent::Leave:
        m_lastEventTimestamp = LWClock::timeIntervalSinceReferenceDate();
        break;
    default:
        break;
    }
    // Every window, panel and sheet of the program is a kit window from the moment it first shows.
    if (type == QEvent::Show && receiver->isWidgetType() && static_cast<QWidget*>(receiver)->isWindow()) {
        VELMWindow::adopt(static_cast<QWidget*>(receiver));
        QKNSWindowAdditions::takePlaceAsShown(static_cast<QWidget*>(receiver));
    }
    // A window the program hides (not one the person minimises) comes back where it was.
    if (type == QEvent::Hide && !event->spontaneous() && receiver->isWidgetType()
        && static_cast<QWidget*>(receiver)->isWindow())
        QKNSWindowAdditions::keepPlaceAsHidden(static_cast<QWidget*>(receiver));
    const bool handled = QApplication::notify(receiver, event);
    if ((type == QEvent::Show || (type == QEvent::Resize && !event->spontaneous())) && receiver->isWidgetType())
        keepWindowOnScreen(static_cast<QWidget*>(receiver), type == QEvent::Show);
    return handled;
}

void VELMApplication::keepWindowOnScreen(QWidget* widget, bool opening)
{
    // Every window and sheet opens inside its screen's usable area, and a window the program widens stays there;
    // menus, lists that pop up and tool tips place themselves.
    if (!widget->isWindow() || !widget->isVisible())
        return;
    const Qt::WindowType kind = widget->windowType();
    if (kind == Qt::Popup || kind == Qt::ToolTip || kind == Qt::Desktop || kind == Qt::SplashScreen)
        return;
    const auto occasion
        = opening ? QKNSWindowAdditions::KeepingOnScreen::Opening : QKNSWindowAdditions::KeepingOnScreen::Grown;
    QTimer::singleShot(0, widget,
        [window = QPointer<QWidget>(widget), occasion] { QKNSWindowAdditions::keepOnScreen(window, occasion); });
}

void VELMApplication::requestUserAttention(QWidget* window)
{
    if (m_shortCircuitRequestUserAttention)
        return;
    QApplication::alert(window);
}

void VELMApplication::terminate()
{
    if (m_terminating)
        return;
    m_terminating = true;
    endEditing();
    LWNotificationCenter::defaultCenter().postNotificationName(
        QStringLiteral("QKApplicationWillMaybeKindaSortaTerminateButYeahItsGonnaTerminate"), this);
    const bool may = shouldTerminate ? shouldTerminate() : true;
    m_terminating = false;
    if (!may)
        return;
    Q_EMIT willTerminate();
    // Qt's quit closes the windows first and gives up at one that stays open (the first account's sheet of an empty
    // document takes only OK). The document has agreed and the end is announced, so the program ends all the same.
    quit();
    exit(0);
}

void VELMApplication::endEditing()
{
    // A value being typed is taken before the document is asked to close.
    if (QWidget* window = currentDocumentWindow ? currentDocumentWindow() : nullptr) {
        if (QWidget* focus = window->focusWidget())
            focus->clearFocus();
        window->setFocus();
    }
}

void VELMApplication::terminateWithoutAsking()
{
    // A signal come while the end is under way (a question's loop ran it) ends the loops again.
    if (m_endingWithoutAsking) {
        endEveryLoop();
        return;
    }
    m_endingWithoutAsking = true;
    endEditing();
    LWNotificationCenter::defaultCenter().postNotificationName(
        QStringLiteral("QKApplicationWillMaybeKindaSortaTerminateButYeahItsGonnaTerminate"), this);
    if (saveBeforeEnding)
        saveBeforeEnding();
    Q_EMIT willTerminate();
    // Not Qt's quit, which would ask each window to close and so the document to save again, with its questions.
    endEveryLoop();
}

void VELMApplication::endEveryLoop()
{
    // Every loop running now ends; one that starts later (the main loop, when the end came during a question at the
    // start, before it ran) ends at its first turn, and a question's loop that starts in between returns unanswered.
    exit(0);
    if (m_endingLoops)
        return;
    m_endingLoops = new QTimer(this);
    m_endingLoops->setInterval(0);
    connect(m_endingLoops, &QTimer::timeout, this, [] { QCoreApplication::exit(0); });
    m_endingLoops->start();
}

void VELMApplication::beginSheet(QWidget* sheet, QWidget* parent) { VELMSheetService::beginSheet(sheet, parent); }

void VELMApplication::endSheet(QWidget* sheet)
{
    VELMSheetService::endSheet(sheet);
}
