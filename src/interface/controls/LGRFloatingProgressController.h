#pragma once

#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QWidget>

// A small frameless panel with a busy indicator and a one-line message that floats over a window while work goes
// on elsewhere ("Saving Document").
class LGRFloatingProgressController : public QObject {
    Q_OBJECT
public:
    LGRFloatingProgressController();
    ~LGRFloatingProgressController() override;

    QWidget* window() const { return panel; }
    QLabel* messageField() const { return message; }
    // Widens or narrows the panel by the change of the message's fitted width.
    void setMessage(const QString& text);
    void setParentWindow(QWidget* parent) { parentWindow = parent; }
    void setWindowOrigin(const QPoint& origin);
    // Places the panel when it was never placed (centred on its parent, else on the screen) and shows it; it is on
    // screen and drawn when start returns, so work that blocks this thread right after leaves it in sight.
    void start();
    void stop();
    // The same panel as the application's modal window: other windows take no input until stopModal. The panel sits
    // at the normal window level meanwhile.
    void startModal();
    // One pass of the event loop; the caller repeats it while its work goes on.
    void runModal();
    void stopModal();
    bool isRunningModal() const { return modal; }
    bool isPlaced() const;

private:
    void drawNow();

    QWidget* panel;
    QLabel* message;
    QProgressBar* indicator;
    QPointer<QWidget> parentWindow;
    bool modal = false;
};
