/*
 * Shows collected errors in a dialog, one dialog at a time, with a report that can be mailed.
 * handOver copies a collector's errors on the calling thread and posts the copy to the shared
 * object, whose queue holds it while a window is up. build lays out the dialog for one request,
 * and its finished signal clears the pointers to the widgets and posts showNext for the next one.
 * install has to run first, on the application's thread, so that later calls from other threads
 * find the shared object already made.
 */
#include "interface/controls/QKErrorWindow.h"

#include "foundation/QKErrorReport.h"
#include "interface/controls/QKUserNotificationCenter.h"
#include "interface/views/QKAlert.h"
#include "interface/views/QKNSAttributedStringAdditions.h"
#include "interface/views/VELMSheetService.h"
#include "platform/LWBundle.h"

#include <QApplication>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QLabel>
#include <QPushButton>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocumentFragment>
#include <QTextDocument>
#include <QThread>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// Serves the free functions here; inside the methods of QKErrorWindow the member tr is found
// first.
QString tr(const char* text)
{
    return QCoreApplication::translate("OrlixKit", text);
}

constexpr double iconWidth = 10;

QTextCharFormat textFormat(bool bold, bool italic, const QColor& colour = QColor())
{
    QTextCharFormat format;
    QFont font = QApplication::font();
    font.setPointSizeF(10);
    font.setBold(bold);
    font.setItalic(italic);
    format.setFont(font);
    format.setForeground(colour.isValid() ? QBrush(colour) : QApplication::palette().brush(QPalette::Text));
    return format;
}

// Both distances count from the left edge, while Qt counts the text indent from the margin. For 12
// and 26 the margin is 26 and the indent -14, which hangs the first line out to the left.
QTextBlockFormat indents(double firstLine, double head)
{
    QTextBlockFormat block;
    block.setLeftMargin(head);
    block.setTextIndent(firstLine - head);
    return block;
}

// Appends one item; answers whether it wrote anything (a scope without an error writes nothing).
bool renderItem(QTextCursor& cursor, const QKErrorItem& item, double indent, bool& first)
{
    // An empty document already has one block, so the first item formats that one instead of
    // adding another; later ones insert their own.
    auto startBlock = [&](const QTextBlockFormat& block) {
        if (first)
            cursor.setBlockFormat(block);
        else
            cursor.insertBlock(block);
        first = false;
    };
    if (!item->isScope) {
        // At indent 12 the head is 10 + 12 + 4 = 26: the sign starts at 12, the message at 26 and
        // the details at 38.
        const double head = iconWidth + indent + 4;
        startBlock(indents(indent, head));
        cursor.insertText(QStringLiteral("\u26A0 "), textFormat(false, false, QColor(200, 30, 30)));
        if (!item->title().isEmpty())
            cursor.insertText(item->title(), textFormat(true, false));
        if (!item->message().isEmpty()) {
            startBlock(indents(head, head));
            cursor.insertText(item->message(), textFormat(false, false));
        }
        if (!item->details().isEmpty()) {
            startBlock(indents(head + 12, head + 12));
            cursor.insertText(item->details(), textFormat(false, true));
        }
        return true;
    }
    if (!QKErrorController::errorScopeContainsError(item))
        return false;
    // Children of an invisible scope stay at the scope's own indent, as if it were not there; a
    // visible scope at 12 puts them at 24.
    double inner = indent;
    if (!item->invisible) {
        const QString parts[3] = {item->title(), item->message(), item->details()};
        for (int i = 0; i < 3; ++i) {
            if (parts[i].isEmpty())
                continue;
            startBlock(indents(indent, indent));
            cursor.insertText(parts[i], textFormat(i == 0, i == 2));
        }
        inner = indent + 12;
    }
    // The children's answers can be dropped, as this scope is already known to contain an error.
    for (const QKErrorItem& child : item->errors)
        renderItem(cursor, child, inner, first);
    return true;
}

QString helpText()
{
    const QString name = LWBundle::bundleName();
    const QString logs = tr("Your recent log messages. These will tell us what %1 was doing and may show errors logged "
                            "in the background. To gather them, open a terminal and run this command:<br><br><b>"
                            "journalctl --user --since \"14 days ago\" | grep -i \"%1\" | gzip &gt; ~/Orlix.log.gz</b>"
                            "<br><br>A file named <b>Orlix.log.gz</b> appears in your home folder.  Attach it to your "
                            "error report.")
                             .arg(name.toHtmlEscaped());
    // Both values go in with one arg call, so a percent marker inside them is not replaced in
    // turn. The name is escaped because the text is read as HTML.
    return tr("<body><em>An unexpected error occurred. Please click the <b>Send to Orlix...</b> button below so our "
              "support team can help out.<br><br>To get a head start, would you include the following with your "
              "message?<br><br><ul><li>As much as you can remember about what you were doing in <b>%1</b> just "
              "before the error appeared.<br></li><li>A short description of your system. To make one, open a "
              "terminal and run <b>(cat /etc/os-release; uname -a; df -hT) &gt; ~/Orlix-system.txt</b>, then attach "
              "the file <b>Orlix-system.txt</b> from your home folder to your error report.<br></li><li>%2</li></ul>"
              "<br><b>Thank you</b> for sending these details. We'll have a look and get back to you soon!</em>"
              "</body>")
        .arg(name.toHtmlEscaped(), logs);
}

void displayHandler(QKErrorController* controller, void* parentWindow)
{
    // The cast holds only if the pointer was a QWidget pointer when it was turned into void.
    QKErrorWindow::handOver(controller, static_cast<QWidget*>(parentWindow));
}

} // namespace

QKErrorWindow::QKErrorWindow(QObject* parent) : QObject(parent) { }

QKErrorWindow* QKErrorWindow::instance()
{
    // The application owns the object; the QPointer turns null when it is deleted, and a later
    // call makes a new one.
    static QPointer<QKErrorWindow> shared;
    if (!shared)
        shared = new QKErrorWindow(qApp);
    return shared;
}

void QKErrorWindow::install()
{
    instance();
    QKErrorController::setDisplayHandler(&displayHandler);
}

void QKErrorWindow::handOver(QKErrorController* controller, QWidget* parent)
{
    // The collector belongs to the requesting thread: it is read and emptied here, and only the copy travels.
    Request request {controller->errors(), controller->masterError(), parent, controller->errorIcon()};
    // A full disk is said in a sentence above the list, whatever failed on it.
    if (QKErrorController::errorsSayTheDiskIsFull(request.errors)
        && (request.masterError.isEmpty() || request.masterError == QKErrorController::defaultMasterError()))
        request.masterError = QKErrorController::diskIsFullMasterError();
    controller->removeAllErrors();
    QKErrorWindow* target = instance();
    // The call is queued even on the same thread, so handOver returns before any window is built.
    QMetaObject::invokeMethod(target, [target, request] { target->enqueue(request); }, Qt::QueuedConnection);
}

void QKErrorWindow::enqueue(Request request)
{
    queue.enqueue(std::move(request));
    if (!window)
        showNext();
}

void QKErrorWindow::showNext()
{
    // Tested again because this call may arrive late: a request enqueued after the last window
    // closed can already have opened a new one.
    if (window || queue.isEmpty())
        return;
    build(queue.dequeue());
}

bool QKErrorWindow::isSingleErrorLayout(const Request& request)
{
    return request.errors.size() == 1 && !request.errors.first()->isScope && request.masterError.isEmpty();
}

std::unique_ptr<QTextDocument> QKErrorWindow::errorsAsAttributedString(const QKErrorItems& errors)
{
    auto document = std::make_unique<QTextDocument>();
    QTextCursor cursor(document.get());
    cursor.insertText(QStringLiteral("%1 %2 (%3)").arg(LWBundle::bundleName(), LWBundle::shortVersionString(),
                          LWBundle::buildVersion()),
        textFormat(false, false, Qt::gray));
    bool any = false;
    for (const QKErrorItem& item : errors) {
        // Skipped before the separator, or a scope that writes nothing would leave an empty line
        // behind.
        if (item->isScope && !QKErrorController::errorScopeContainsError(item))
            continue;
        // An empty line between top-level items.
        if (any)
            cursor.insertBlock(QTextBlockFormat());
        // The version line already fills the document's first block, so every item has to start a
        // new one. The first item thus lands right under that line, and the next follows after an
        // empty block.
        bool first = false;
        any = renderItem(cursor, item, 12, first) || any;
    }
    // With no error to list, the text asks the person for details instead.
    if (!any) {
        cursor.insertBlock();
        const std::unique_ptr<QTextDocument> help
            = QKComboBoxCellAdditions::attributedStringWithHTMLStringFontSize(helpText(), 10);
        if (help)
            cursor.insertFragment(QTextDocumentFragment(help.get()));
    }
    return document;
}

namespace {

// The icon the collector was given, 64 points square; the caution sign when it was given none it can show.
QPixmap errorIconPixmap(const QVariant& given, qreal ratio)
{
    const QSize side(64, 64);
    QIcon icon;
    // The stored type decides, not what the value could be converted to; a null image, a null icon
    // or another type ends at the caution sign.
    if (given.canConvert<QIcon>() && given.typeId() == QMetaType::QIcon)
        icon = given.value<QIcon>();
    else if (given.typeId() == QMetaType::QImage && !given.value<QImage>().isNull())
        icon = QIcon(QPixmap::fromImage(given.value<QImage>()));
    else if (given.typeId() == QMetaType::QPixmap && !given.value<QPixmap>().isNull())
        icon = QIcon(given.value<QPixmap>());
    if (icon.isNull())
        return QPixmap::fromImage(QKAlert::cautionIconWithApplicationIcon(side.width(), ratio));
    return icon.pixmap(side, ratio);
}

} // namespace

void QKErrorWindow::build(const Request& request)
{
    const bool single = isSingleErrorLayout(request);
    const QVariantMap master = single ? QVariantMap()
        : request.masterError.isEmpty() ? QKErrorController::defaultMasterError()
                                        : request.masterError;
    QWidget* parent = request.parent;
    auto* dialog = new QDialog(parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(LWBundle::bundleName());
    // Set before the dialog shows, so a request that arrives while it is up waits in the queue.
    window = dialog;
    auto* outer = new QHBoxLayout(dialog);
    auto* icon = new QLabel(dialog);
    iconLabel = icon;
    icon->setPixmap(errorIconPixmap(request.icon, dialog->devicePixelRatioF()));
    icon->setAlignment(Qt::AlignTop);
    outer->addWidget(icon);
    auto* column = new QVBoxLayout;
    outer->addLayout(column);

    QString title, text;
    if (single) {
        const QKErrorItem& error = request.errors.first();
        title = error->title();
        text = error->message();
        // The single layout has no list, so the details follow the message after an empty line.
        if (!error->details().isEmpty())
            text += (text.isEmpty() ? QString() : QStringLiteral("\n\n")) + error->details();
    } else {
        title = master.value(QStringLiteral("title")).toString();
        text = master.value(QStringLiteral("message")).toString();
    }
    heading = new QLabel(title, dialog);
    QFont bold = heading->font();
    bold.setBold(true);
    bold.setPointSize(13);
    heading->setFont(bold);
    heading->setTextFormat(Qt::PlainText);
    heading->setWordWrap(true);
    heading->setFixedWidth(351);
    column->addWidget(heading);
    messageLabel = nullptr;
    if (!text.isEmpty()) {
        messageLabel = new QLabel(text, dialog);
        messageLabel->setTextFormat(Qt::PlainText);
        messageLabel->setWordWrap(true);
        messageLabel->setFixedWidth(351);
        column->addWidget(messageLabel);
    }
    // Built for the single layout too, because the Send button mails its plain text.
    const std::unique_ptr<QTextDocument> errors = errorsAsAttributedString(request.errors);
    reportText = errors->toPlainText();
    list = nullptr;
    if (!single) {
        list = new QTextBrowser(dialog);
        // The clone belongs to the browser; the original is freed when build returns.
        list->setDocument(errors->clone(list));
        list->setOpenLinks(false);
        list->setFixedWidth(345);
        // Content 200 high gives a minimum of 208; content of 600 is held to 480 and scrolls if
        // the window is no taller.
        list->setMinimumHeight(std::min(480, int(list->document()->size().height()) + 8));
        column->addWidget(list);
    }
    // The same words reach the person through the desktop's notifications while the program is in the background.
    QString notified = text;
    // In the single layout the title and text already say it all, so the report is added only
    // beside a list.
    if (list)
        notified += (notified.isEmpty() ? QString() : QStringLiteral("\n\n")) + reportText;
    QKUserNotificationCenter::defaultUserNotificationCenter().deliverNotification(title, notified);
    auto* buttons = new QHBoxLayout;
    send = new QPushButton(tr("Send to Orlix..."), dialog);
    // Buttons in a dialog are auto-default and would take over Return when focused; this leaves
    // Return to OK there.
    send->setAutoDefault(false);
    ok = new QPushButton(tr("OK"), dialog);
    ok->setDefault(true);
    buttons->addWidget(send);
    buttons->addStretch();
    buttons->addWidget(ok);
    column->addLayout(buttons);
    connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
    connect(send, &QPushButton::clicked, dialog, [this, dialog] {
        // reportText is shared by all windows, but only one is up at a time, so it is still this
        // one's.
        QDesktopServices::openUrl(QUrl(QKErrorReportMailURL(reportText)));
        dialog->accept();
    });
    // OK, Send and Escape all end here, so the queue moves on however the dialog was closed.
    connect(dialog, &QDialog::finished, this, [this] {
        // The window goes once it has closed: nothing of it is handed out after.
        window = nullptr;
        ok = send = nullptr;
        list = nullptr;
        heading = messageLabel = iconLabel = nullptr;
        // Sent after the pointers are cleared, so a slot that asks for the window finds none.
        Q_EMIT windowClosed();
        // Errors that were requested while this window was up come next.
        QMetaObject::invokeMethod(this, &QKErrorWindow::showNext, Qt::QueuedConnection);
    });
    // A sheet of the window the errors are for; a window already showing a sheet is not used, and the errors then
    // come in a window of their own in front of every window.
    if (parent && parent->isVisible() && !VELMSheetService::sheetOver(parent)) {
        VELMSheetService::beginSheet(dialog, parent->window());
    } else {
        dialog->setWindowModality(Qt::ApplicationModal);
        dialog->show();
    }
    // The finished handler nulls ok, so it is tested in case the dialog has closed by now.
    if (ok)
        ok->setFocus();
}
