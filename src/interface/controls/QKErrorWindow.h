#pragma once

#include "foundation/QKErrorController.h"

#include <QDialog>
#include <QPointer>
#include <QQueue>

#include <memory>

class QTextDocument;
class QLabel;
class QPushButton;
class QTextBrowser;

// The window that shows collected errors: one error on its own, or a heading over the errors nested by scope, with
// a button that opens a pre-filled e-mail report. A request hands the requesting thread's errors over (its
// collector is emptied there, by its own thread); requests that arrive while a window is up are shown after it.
class QKErrorWindow : public QObject {
    Q_OBJECT
public:
    struct Request {
        QKErrorItems errors;
        QVariantMap masterError;
        QPointer<QWidget> parent;
        // The collector's error icon (an image, pixmap or icon); none shows the caution sign with the program's
        // picture.
        QVariant icon;
    };

    // Installs the window as the collectors' display handler (once, at start-up).
    static void install();
    static QKErrorWindow* instance();

    // Takes the controller's errors (on the controller's own thread) and queues them for the main thread.
    static void handOver(QKErrorController* controller, QWidget* parent);

    // The styled text of the errors, nested by scope; the help text when there are none.
    static std::unique_ptr<QTextDocument> errorsAsAttributedString(const QKErrorItems& errors);
    static bool isSingleErrorLayout(const Request& request);

    // The window now showing, or null.
    QDialog* errorWindow() const { return window; }
    int pendingRequests() const { return static_cast<int>(queue.size()); }
    QPushButton* okButton() const { return ok; }
    QPushButton* sendButton() const { return send; }
    QTextBrowser* errorList() const { return list; }
    QLabel* headingView() const { return heading; }
    QLabel* messageView() const { return messageLabel; }
    QLabel* iconView() const { return iconLabel; }

Q_SIGNALS:
    void windowClosed();

private:
    explicit QKErrorWindow(QObject* parent);
    void enqueue(Request request);
    void showNext();
    void build(const Request& request);

    QQueue<Request> queue;
    QPointer<QDialog> window;
    QPushButton* ok = nullptr;
    QPushButton* send = nullptr;
    QTextBrowser* list = nullptr;
    QLabel* heading = nullptr;
    QLabel* messageLabel = nullptr;
    QLabel* iconLabel = nullptr;
    QString reportText;
};
