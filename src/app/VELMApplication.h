#pragma once

#include <QApplication>
#include <QString>
#include <functional>

class QTimer;

// The application object. On top of Qt's it watches every event (the time of the last one, notifications for user
// input and mouse-down, a click on a window with a kit sheet brings the sheet forward, clicks in the top band of a
// kit sheet are dropped), ends editing and announces itself before quitting, and forwards its sheets to the kit's
// sheet service.
class VELMApplication : public QApplication {
    Q_OBJECT
public:
    VELMApplication(int& argc, char** argv);

    static VELMApplication* sharedApplication();
    // "Version:  <short version> (<build>)".
    static QString diagnosticsStringForSupport();

    bool notify(QObject* receiver, QEvent* event) override;

    double lastEventTimestamp() const { return m_lastEventTimestamp; }
    double launchTime() const { return m_launchTime; }
    QString uniqueProcessIdentifier() const { return m_uniqueProcessIdentifier; }
    bool shortCircuitRequestUserAttention() const { return m_shortCircuitRequestUserAttention; }
    void setShortCircuitRequestUserAttention(bool value) { m_shortCircuitRequestUserAttention = value; }
    // Asks the desktop to draw attention to the window, unless the request is cut short.
    void requestUserAttention(QWidget* window);

    // The Quit path: ends editing in the document window, posts
    // "QKApplicationWillMaybeKindaSortaTerminateButYeahItsGonnaTerminate", then asks shouldTerminate; true quits after
    // announcing willTerminate.
    void terminate();
    std::function<QWidget*()> currentDocumentWindow;
    std::function<bool()> shouldTerminate;
    // The end a signal or the session asks for (SIGTERM, the desktop logging out): Quit's road, but nothing may stop
    // it and nobody is asked. saveBeforeEnding saves what can be saved; what it cannot stays in the working copy,
    // which the next start offers back.
    // Every event loop then running ends, a question's own as well as the main one, and so does each one that starts
    // after it (the main loop, when the end came while a question at the start was up): a question the end comes
    // during answers nothing, and a later signal ends the program all the same.
    void terminateWithoutAsking();
    bool isEndingWithoutAsking() const { return m_endingWithoutAsking; }
    std::function<void()> saveBeforeEnding;

    void beginSheet(QWidget* sheet, QWidget* parent);
    void endSheet(QWidget* sheet);

    // Height of the band at the top of a kit sheet in which clicks do nothing.
    static constexpr int sheetTopBand = 12;

Q_SIGNALS:
    // The application quits once the receivers have run.
    void willTerminate();

private:
    // Brings a window the program shows (opening) or sizes into its screen's usable area, on the next turn of the
    // event loop.
    static void keepWindowOnScreen(QWidget* widget, bool opening);

    double m_lastEventTimestamp = 0;
    double m_launchTime = 0;
    QString m_uniqueProcessIdentifier;
    bool m_shortCircuitRequestUserAttention = false;
    bool m_terminating = false;
    bool m_endingWithoutAsking = false;
    // Ends each loop as it runs, once the end came without asking.
    QTimer* m_endingLoops = nullptr;
    void endEditing();
    void endEveryLoop();
};
