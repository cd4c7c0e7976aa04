/*
 * Puts the import preview's questions, alerts and window on screen, and carries an import from
 * file to account. LGRImportCommands::run picks a controller by format and reads the file first;
 * an options window is built only if that reading succeeds. The controller's Run then gets two
 * things: a callback for the options window and a runner over the preview interface, through which
 * the alerts and the preview window are reached. The interface remembers the preview window only
 * while it runs, so that errors raised meanwhile appear over it.
 */
#include "import/previewwindows/LGRImportPreviewWindows.h"

#include "document/LGRAccountsDocument.h"
#include "foundation/QKErrorController.h"
#include "import/controllers/LGRImportOptionsController.h"
#include "import/previewwindows/LGRImportPreviewWindow.h"
#include "import/windows/LGRImportOptionsControls.h"
#include "import/windows/LGRQIFImportOptionsWindow.h"
#include "import/windows/LGRStatementImportOptionsWindows.h"
#include "import/windows/LGRTextImportOptionsWindow.h"
#include "interface/views/QKAlert.h"
#include "model/LGRAccount.h"
#include "platform/LWClock.h"

#include <QCoreApplication>

namespace {
// Looks the text up under the preview controller's translation context, so moving a string to
// another context loses its translation. The default n of -1 means no count; a count of zero or
// more fills %n and picks the plural form.
QString trPreview(const char* text, const char* disambiguation = nullptr, int n = -1)
{
    return QCoreApplication::translate("LGRImportPreviewController", text, disambiguation, n);
}
} // namespace

LGRImportPreviewWindowInterface::LGRImportPreviewWindowInterface(QWidget* parent)
    : m_parent(parent)
{
}

LGRImportPreviewWindowInterface::~LGRImportPreviewWindowInterface() = default;

// Answers 1 to go back and 0 to continue. Given doubts, the message is those sentences parted by
// blank lines, then the short question; without them it is the general text about dates before
// 1970.
int32_t LGRImportPreviewWindowInterface::runDateFormatAlert(const QStringList& doubts)
{
    const QString message = doubts.isEmpty()
        ? trPreview("Some of the dates in the Entries you're about to import are earlier than 1970, which may mean the "
                    "original "
                    "date format of the Entries is different than the one you selected.  Do you want to go back and try "
                    "another "
                    "date format?")
        : doubts.join(QStringLiteral("\n\n")) + QStringLiteral("\n\n")
            + trPreview("Do you want to go back and try another date format?");
    QKAlert alert(QString(), trPreview("Are you sure you've selected the right date format?"), message, QImage(),
        { trPreview("Continue"), trPreview("Go Back") });
    // Button indexes follow the order of the titles above: 0 is Continue, which gets the
    // count-down, and 1 is Go Back.
    alert.buttonAtIndex(0)->countdownForSeconds(earlyDateCountdownSeconds);
    // \033 is the Escape character, so Escape chooses Go Back and not Continue.
    alert.buttonAtIndex(1)->setKeyEquivalent(QStringLiteral("\033"));
    if (alertWillRun)
        alertWillRun(alert);
    // Index 1 has to stay Go Back for this test to hold; any other result counts as Continue.
    return alert.runModal() == 1 ? 1 : 0;
}

int32_t LGRImportPreviewWindowInterface::offerDateFormat(
    const QString& fileName, const QStringList& doubts, const QString& pattern)
{
    // The file name goes in after translation, because the lookup needs the text with its %1 still
    // in place. The alert hook is handed on since the alert is made elsewhere.
    return LGRImportOptionsControls::offerDateFormat(
        trPreview("The dates of \u201C%1\u201D don't fit the date format you chose, so nothing was imported.")
            .arg(fileName),
        doubts, pattern, alertWillRun);
}

int32_t LGRImportPreviewWindowInterface::chooseDateFormat(const QString& fileName, const QStringList& doubts,
    const QList<int32_t>& codes, const QString& example, int32_t chosenCode)
{
    // The heading depends on whether the chosen format is among the possible codes: if it is, the
    // dates are called ambiguous, otherwise the choice is said not to fit. Both texts keep their
    // %1 until the call below.
    const QString heading = LGRImportOptionsControls::isChosenAmong(codes, chosenCode)
        ? trPreview("The dates of \u201C%1\u201D read two ways, so nothing is imported until you say which.")
        : trPreview("The dates of \u201C%1\u201D don't fit the date format you chose, so nothing was imported.");
    return LGRImportOptionsControls::chooseDateFormat(
        heading.arg(fileName), doubts, codes, example, chosenCode, alertWillRun);
}

void LGRImportPreviewWindowInterface::showFieldsNotRead(const QString& fileName, const QString& reason)
{
    QKAlert alert(QString(),
        trPreview("The fields of \u201C%1\u201D can't be told apart, so nothing was imported.").arg(fileName), reason,
        QImage(), { trPreview("OK") });
    alert.buttonAtIndex(0)->setKeyEquivalent(QStringLiteral("\r"));
    if (alertWillRun)
        alertWillRun(alert);
    alert.runModal();
}

void LGRImportPreviewWindowInterface::showReviewAlert()
{
    QKAlert alert(QString(), trPreview("Please review each Entry's Import checkbox."),
        trPreview(
            "To be sure you import only the Entries you want, scroll through the Import Preview and review the Import "
            "checkbox for each Entry.\n\nIf any of the Entries marked to import have been imported before and you "
            "don\u2019t want to import them again, click their Import checkbox so the checkmark disappears and they "
            "won\u2019t be imported.\n\nIf any of the Entries not marked to import have not been imported before and "
            "you want to import them, click their Import checkbox so a checkmark appears and they\u2019ll be "
            "imported."),
        QImage(), { trPreview("OK") });
    alert.buttonAtIndex(0)->setKeyEquivalent(QStringLiteral("\r"));
    if (alertWillRun)
        alertWillRun(alert);
    alert.runModal();
}

namespace {

// The text with a place to break the line in every long run without spaces (a row of a file read as one value,
// «02.01.2023;Rent;-500,00;…»): after its separators, and within any stretch still too long, so that the alert's
// lines wrap inside it instead of running past its edge.
QString breakableLongRuns(const QString& text)
{
    // A run of up to 24 characters is copied unchanged. The example above has 25, so it gets
    // breaks after "02.01.2023;", "Rent;" and "-500,"; the semicolon after "00" gets none, being
    // only the third character since the last break.
    constexpr qsizetype longest = 24;
    const QChar breakHere(0x200B); // zero width space
    QString result;
    result.reserve(text.size() + text.size() / 8);
    qsizetype at = 0;
    while (at < text.size()) {
        qsizetype end = at;
        while (end < text.size() && !text.at(end).isSpace())
            ++end;
        // The view points into text, which stays unmodified, so nothing is copied until the run is
        // appended.
        const QStringView run = QStringView(text).mid(at, end - at);
        if (run.size() <= longest) {
            result += run;
        } else {
            qsizetype since = 0;
            for (const QChar c : run) {
                result += c;
                ++since;
                // A separator breaks only from the fourth character on, which avoids tiny
                // fragments; a stretch without separators is broken at the 24th.
                if (since >= longest || (since >= 4 && (c == u';' || c == u',' || c == u'/' || c == u'|'))) {
                    result += breakHere;
                    since = 0;
                }
            }
        }
        // Whitespace is kept as it is, including the newlines that part the joined sentences. Each
        // pass consumes a run, whitespace or both, so the loop ends.
        while (end < text.size() && text.at(end).isSpace())
            result += text.at(end++);
        at = end;
    }
    return result;
}

} // namespace

void LGRImportPreviewWindowInterface::showUnreadableValuesAlert(const QStringList& sentences, const QStringList& notes)
{
    // The first few of each are named; the list's rows name the unreadable ones too.
    const auto firstFew = [](const QStringList& list) {
        // At most five are shown: of seven sentences, five appear, followed by a line counting 2
        // more.
        const qsizetype shown = std::min<qsizetype>(list.size(), 5);
        QString text = breakableLongRuns(list.mid(0, shown).join(QLatin1Char('\n')));
        if (list.size() > shown)
            text += QLatin1Char('\n') + trPreview("…and %n more.", nullptr, int(list.size() - shown));
        return text;
    };
    // What explains the reading of the file (its fields separated by semicolons, its amounts in another currency)
    // comes before the values it left unread; each stands under its own heading.
    const QString notesHeading = trPreview("Some values of the file were read in a way you should know of.");
    const QString unreadHeading = trPreview("Some Entries hold values that can't be read as the file writes them.");
    QStringList parts;
    if (!notes.isEmpty())
        parts << firstFew(notes);
    // With notes present, the alert's title is the notes' heading, so the heading for unread
    // values moves into the body here. Without notes it is already the title and isn't repeated.
    if (!sentences.isEmpty())
        parts << (notes.isEmpty() ? QString() : unreadHeading + QLatin1Char('\n')) + firstFew(sentences)
                + QStringLiteral("\n\n")
                + trPreview(
                    "They aren't marked to import. To import one, select it and click Change to give its values.");
    QKAlert alert(QString(), notes.isEmpty() ? unreadHeading : notesHeading, parts.join(QStringLiteral("\n\n")),
        QImage(), { trPreview("OK") });
    alert.buttonAtIndex(0)->setKeyEquivalent(QStringLiteral("\r"));
    if (alertWillRun)
        alertWillRun(alert);
    alert.runModal();
}

int32_t LGRImportPreviewWindowInterface::runModal(LGRImportPreviewController& preview)
{
    LGRImportPreviewWindow window(preview, this, m_parent);
    // Set before the window is filled and shown, so that window() and displayErrors find it from
    // then on. The window lives on this stack frame, hence the reset after the run.
    m_window = &window;
    window.showPreview();
    // The hook gets a window already filled by showPreview but not yet running.
    if (windowWillRun)
        windowWillRun(window);
    const int code = window.runModal();
    m_window = nullptr;
    // Only 1 (committed) and 2 (go back) pass through; any other code is reported as cancelled.
    return code == 1 || code == 2 ? code : 0;
}

void LGRImportPreviewWindowInterface::displayErrors()
{
    // The casts give both branches the same pointer type. Outside a preview run the parent window
    // is used.
    QKErrors::displayErrorsForParentWindow(m_window ? static_cast<QWidget*>(m_window.data()) : m_parent.data());
}

void LGRImportPreviewWindowInterface::updateLastModifiedDate(LGRAccountsDocument& document)
{
    // A hook replaces the default, so the date stays untouched here unless the hook sets it.
    if (documentDidChange)
        documentDidChange(document);
    else
        document.setLastModifiedDate(LWClock::timeIntervalSinceReferenceDate());
}

namespace LGRImportCommands {

namespace {

template <typename Window>
int32_t runOptions(Window& window, const Request& request)
{
    // Populating on every call means that a return from the preview shows the options afresh from
    // the controller, in the same window.
    window.populate();
    return request.runOptionsWindow ? request.runOptionsWindow(window) : window.runModal();
}

bool runController(LGRImportOptionsController& controller, const Request& request,
    const std::function<int32_t()>& optionsWindow)
{
    // This interface and the runner live only until the function returns, so the controller must
    // be done with them when Run ends.
    LGRImportPreviewWindowInterface windowInterface(request.parent);
    LGRImportPreviewRunner runner(request.interface ? request.interface : &windowInterface);
    controller.setDocument(request.document);
    controller.setAccount(request.account);
    controller.setPreview(&runner);
    controller.setOptionsWindow(optionsWindow);
    // The result rests on the number of entries alone: 40 before and 43 after answers true, while
    // equal counts answer false.
    const qsizetype before = request.account->entries().size();
    controller.Run();
    return request.account->entries().size() != before;
}

bool unreadable(const Request& request)
{
    // Errors go through the caller's interface if there is one. The result is always false, so
    // callers can return this call directly.
    if (request.interface)
        request.interface->displayErrors();
    else
        QKErrors::displayErrorsForParentWindow(request.parent);
    return false;
}

// Reads the file with the controller's own reading step, then runs the options window of the format over it.
template <typename Window, typename Controller>
bool runFormat(Controller& controller, const Request& request, const std::function<bool()>& read)
{
    // Document and account are set before reading, so the reading step can already use them.
    controller.setDocument(request.document);
    controller.setAccount(request.account);
    if (!read())
        return unreadable(request);
    // The window is declared here, outside the callback, so it outlives Run and keeps its state
    // between calls.
    Window window(controller, request.parent);
    return runController(controller, request, [&] { return runOptions(window, request); });
}

} // namespace

bool run(const Request& request)
{
    if (!request.document || !request.account)
        return false;
    // Clears what an earlier import left, so that only this one's errors are shown.
    QKErrors::removeAllErrors();
    switch (request.format) {
    case QIF: {
        LGRQIFImportController controller;
        return runFormat<LGRQIFImportOptionsWindow>(controller, request,
            [&] { return controller.ImportOptions_InitWithFileEncoding(request.path, request.encoding); });
    }
    case OFX: {
        LGROFXImportController controller;
        const bool changed = runFormat<LGROFXImportOptionsWindow>(controller, request, [&] {
            return controller.ImportOptions_StartWithFile(request.path) != LGROFXImportController::Start::Failed;
        });
        // Asked after the run, as a start that didn't fail can still end in a failed reading.
        // Errors are then shown and the answer is false, whatever the entry count said.
        return controller.readingFailed() ? unreadable(request) : changed;
    }
    case Text: {
        LGRTextImportController controller;
        return runFormat<LGRTextImportOptionsWindow>(controller, request, [&] {
            return controller.ImportOptions_InitWithFileDataFormatEncoding(
                request.path, request.dataFormat, request.encoding);
        });
    }
    case Quicken:
    case QuickenEssentials: {
        // Both formats share one controller class and one options window; the constructor argument
        // tells them apart.
        LGRQuickenImportController controller(
            request.format == Quicken ? LGRQuickenImportController::Quicken : LGRQuickenImportController::QuickenEssentials);
        return runFormat<LGRQuickenImportOptionsWindow>(controller, request, [&] {
            if (!controller.importOptions_InitWithFile(request.path))
                return false;
            // Runs only once the file has been opened successfully, and before the options window
            // is built.
            controller.importOptions_Populate();
            return true;
        });
    }
    }
    // Reached only by a format value outside the enum, since each case above returns.
    return false;
}

} // namespace LGRImportCommands
