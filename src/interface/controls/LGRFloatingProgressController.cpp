#include "interface/controls/LGRFloatingProgressController.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QScreen>
#include <QThread>
#include <QWindow>

namespace {
const QPoint parked(-10000, -10000);
}

LGRFloatingProgressController::LGRFloatingProgressController()
    : panel(new QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus))
    , message(new QLabel(panel))
    , indicator(new QProgressBar(panel))
{
    panel->setAttribute(Qt::WA_ShowWithoutActivating);
    auto* layout = new QHBoxLayout(panel);
    layout->setContentsMargins(12, 8, 12, 8);
    indicator->setRange(0, 0); // busy
    indicator->setFixedSize(24, 16);
    indicator->setTextVisible(false);
    layout->addWidget(indicator);
    message->setTextFormat(Qt::PlainText);
    message->adjustSize();
    layout->addWidget(message);
    layout->setSizeConstraint(QLayout::SetNoConstraint);
    panel->resize(panel->sizeHint());
    panel->move(parked);
}

LGRFloatingProgressController::~LGRFloatingProgressController()
{
    delete panel;
}

void LGRFloatingProgressController::setMessage(const QString& text)
{
    const int before = message->width();
    message->setText(text);
    message->adjustSize();
    panel->resize(panel->width() + message->width() - before, panel->height());
}

void LGRFloatingProgressController::setWindowOrigin(const QPoint& origin)
{
    panel->move(origin);
}

bool LGRFloatingProgressController::isPlaced() const
{
    return panel->pos() != parked;
}

void LGRFloatingProgressController::start()
{
    if (!isPlaced()) {
        QRect area;
        if (parentWindow)
            area = parentWindow->frameGeometry();
        else if (QScreen* screen = QGuiApplication::primaryScreen())
            area = screen->availableGeometry();
        QRect frame(QPoint(), panel->size());
        frame.moveCenter(area.center());
        panel->move(frame.topLeft());
    }
    if (parentWindow) {
        // A child of its window: it stays above it and goes with it.
        panel->setParent(parentWindow, panel->windowFlags());
        if (parentWindow->isVisible()) {
            panel->show();
            panel->raise();
        }
    } else {
        panel->show();
    }
    if (panel->isVisible())
        drawNow();
}

void LGRFloatingProgressController::drawNow()
{
    // Whoever starts the panel blocks this thread next with the work it announces, so the panel is drawn now or not
    // until the work is over. The display shows a window only once it has mapped it: that is waited for, within
    // reason, serving no input meanwhile, so nothing the person does runs before the work; nor what comes through a
    // socket (the session's end, a path from a second start), which would start its own work inside this one.
    constexpr QEventLoop::ProcessEventsFlags onlyTheDisplay
        = QEventLoop::ExcludeUserInputEvents | QEventLoop::ExcludeSocketNotifiers;
    QWindow* handle = panel->windowHandle();
    // Over a window the display does not show (hidden, or on its way out) nothing would be seen: no wait.
    const QWidget* over = panel->parentWidget();
    if (over && !(over->windowHandle() && over->windowHandle()->isExposed()))
        handle = nullptr;
    QElapsedTimer waited;
    waited.start();
    while (handle && !handle->isExposed() && waited.elapsed() < 1000) {
        QCoreApplication::processEvents(onlyTheDisplay, 10);
        if (!handle->isExposed())
            QThread::msleep(2);
    }
    // Drawn and handed to the display at once. No further turn of the event loop: what is posted meanwhile (a
    // quit asked for, a delayed call) must not run inside the work the panel announces.
    panel->repaint();
}

void LGRFloatingProgressController::stop()
{
    panel->hide();
    if (panel->parentWidget()) {
        const QPoint at = panel->pos();
        panel->setParent(nullptr, panel->windowFlags());
        panel->move(at);
    }
}

void LGRFloatingProgressController::startModal()
{
    // Modality is read when a window is shown, so it is set before start shows the panel.
    panel->hide();
    panel->setWindowModality(Qt::ApplicationModal);
    panel->setWindowFlag(Qt::WindowStaysOnTopHint, false);
    modal = true;
    start();
}

void LGRFloatingProgressController::runModal()
{
    if (modal)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void LGRFloatingProgressController::stopModal()
{
    if (!modal)
        return;
    modal = false;
    stop();
    panel->setWindowModality(Qt::NonModal);
}
