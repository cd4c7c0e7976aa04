/*
 * Lets the import controllers for other programs' files make new documents through the document
 * controller. install() registers one importer per kind; running an importer builds a shell and an
 * import controller, and the controller reaches panels, options, the untitled document and errors
 * through that shell. For a QIF file the options window shows the import controller's options,
 * writes the user's choices back into them and closes on OK only when the controller accepts them.
 * The shell's only state is its reference to the document controller.
 */
#include "app/LGRNewDocumentImports.h"

#include "app/LGRDocumentController.h"
#include "foundation/QKErrorController.h"
#include "import/readers/LGRQuickenStoreImport.h"
#include "import/windows/LGRQIFImportFileChooser.h"
#include "interface/controls/LGRFilePanels.h"
#include "interface/views/QKAlert.h"
#include "interface/views/VELMAccountIconImages.h"
#include "sync/LGRDocumentSaving.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// findData() returns -1 for a tag the box doesn't hold, and setCurrentIndex(-1) then leaves the
// box with nothing selected.
void selectTag(QComboBox* box, int32_t tag) { box->setCurrentIndex(box->findData(tag)); }

// Runs one import controller of the kind over the shell.
template <typename Controller> LGRDocumentController::Importer importer()
{
    // Shell and controller live for this one run, so they carry nothing over from one import to
    // the next. The controller is given the shell's address, so the shell is declared first:
    // locals are destroyed in reverse order, and the shell outlives the controller.
    return [](LGRDocumentController& documents) {
        LGRNewDocumentImportShell shell(documents);
        Controller controller(&shell);
        controller.Run();
    };
}

} // namespace

LGRNewDocumentImportShell::LGRNewDocumentImportShell(LGRDocumentController& controller)
    : m_controller(controller)
{
}

std::optional<QString> LGRNewDocumentImportShell::chooseFile(const QString& message)
{
    // Files only, one at a time, whatever their type: the reader says whether it can read the file. A Quicken
    // document, a package folder, is one file.
    LGRFilePanels::OpenPanel panel;
    panel.title = message;
    panel.prompt = QFileDialog::tr("Open");
    panel.extensions = {};
    panel.packageExtensions = LGRQuickenStoreImport::packageExtensions();
    return LGRFilePanels::runOpenPanel(panel, m_controller.window());
}

// The message is not used: the QIF chooser is given only the import controller and the parent
// window.
std::optional<QString> LGRNewDocumentImportShell::chooseQIFFile(
    const QString&, LGRQIFImportAccountsController& controller)
{
    return LGRQIFImportFileChooser::chooseFileForNewDocument(controller, m_controller.window());
}

int LGRNewDocumentImportShell::runQIFOptions(LGRQIFImportAccountsController& controller)
{
    LGRQIFNewDocumentOptionsWindow window(controller, m_controller.window());
    return window.runModal();
}

LGRAccountsDocument* LGRNewDocumentImportShell::openUntitledDocument(const QString& defaultName)
{
    // The default name is a static setting, not an argument, so it must be in place before the
    // document is made.
    LGRDocumentController::setDefaultSavePanelFileName(defaultName);
    LGRAccountsDocument* document = m_controller.makeUntitledDocument();
    // Reset before returning; otherwise the name would stay set for untitled documents made later,
    // which have nothing to do with this file.
    LGRDocumentController::setDefaultSavePanelFileName(QString());
    return document;
}

void LGRNewDocumentImportShell::displayErrors() { QKErrors::displayErrorsForParentWindow(m_controller.window()); }

int LGRNewDocumentImportShell::offerDateFormat(
    const QString& fileName, const QStringList& doubts, const QString& pattern)
{
    return LGRImportOptionsControls::offerDateFormat(
        QCoreApplication::translate("LGRNewDocumentImportShell",
            "The dates of \u201C%1\u201D don't fit the date format you chose, so no document was made.")
            .arg(fileName),
        doubts, pattern);
}

int LGRNewDocumentImportShell::chooseDateFormat(const QString& fileName, const QStringList& doubts,
    const QList<int32_t>& codes, const QString& example, int32_t chosenCode)
{
    // The heading depends on whether the chosen format is one of the candidates. If it is, the
    // dates fit it but also fit another reading, so the user has to decide; if not, the choice
    // itself was wrong. Both texts keep their %1 until the file name is filled in below.
    const QString heading = LGRImportOptionsControls::isChosenAmong(codes, chosenCode)
        ? QCoreApplication::translate("LGRNewDocumentImportShell",
            "The dates of \u201C%1\u201D read two ways, so no document is made until you say which.")
        : QCoreApplication::translate("LGRNewDocumentImportShell",
            "The dates of \u201C%1\u201D don't fit the date format you chose, so no document was made.");
    return LGRImportOptionsControls::chooseDateFormat(heading.arg(fileName), doubts, codes, example, chosenCode);
}

void LGRNewDocumentImportShell::updateLastModifiedDate(LGRAccountsDocument& document)
{
    // Does nothing when there is no saving object, or when the document isn't the one the
    // controller currently holds, so the date of another document is never touched.
    if (LGRDocumentSaving* saving = m_controller.saving(); saving && m_controller.document() == &document)
        saving->updateLastModifiedDate();
}

LGRImportAccountsShell::AccountIcons LGRNewDocumentImportShell::newAccountIcons()
{
    return { VELMAccountIconImages::defaultIconData(false), VELMAccountIconImages::defaultIconData(true) };
}

LGRQIFNewDocumentOptionsWindow::LGRQIFNewDocumentOptionsWindow(
    LGRQIFImportAccountsController& controller, QWidget* parent)
    : QDialog(parent)
    , m_controller(controller)
{
    setWindowTitle(tr("QIF Import Options"));
    setWindowModality(Qt::ApplicationModal);
    auto* form = new QFormLayout;
    m_amounts = LGRImportOptionsControls::addDatesAndAmounts(form, this);
    LGRImportOptionsControls::addDestinations(form, this, m_destinations, [this](int i) { destinationChanged(i); });
    m_refusal = new QLabel(this);
    m_refusal->setWordWrap(true);
    m_refusal->hide();
    QDialogButtonBox* buttons = LGRImportOptionsControls::addOKCancel(this, [this] { ok(); });
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(m_refusal);
    layout->addWidget(buttons);
    // Comes last because it writes into the controls created above.
    populate();
}

void LGRQIFNewDocumentOptionsWindow::populate()
{
    // Selecting a tag can signal a change, which would come back through destinationChanged().
    // After the first box is set the other two still show their old values, and copying all three
    // back would overwrite the very options being read here. The flag makes destinationChanged()
    // return at once.
    m_populating = true;
    const LGRQIFImportAccountsController::Options& o = m_controller.options();
    m_amounts.show(o.dateFormat, o.decimalSeparator, o.thousandsSeparator, o.zeroAmountsAsDeposits);
    selectTag(m_destinations[0], o.swapOptions_Category);
    selectTag(m_destinations[1], o.swapOptions_ToFrom);
    selectTag(m_destinations[2], o.swapOptions_Description);
    m_populating = false;
}

int LGRQIFNewDocumentOptionsWindow::runModal() { return exec() == QDialog::Accepted ? 1 : 0; }

void LGRQIFNewDocumentOptionsWindow::destinationChanged(int field)
{
    if (m_populating)
        return;
    LGRQIFImportAccountsController::Options& o = m_controller.options();
    o.swapOptions_Category = m_destinations[0]->currentData().toInt();
    o.swapOptions_ToFrom = m_destinations[1]->currentData().toInt();
    o.swapOptions_Description = m_destinations[2]->currentData().toInt();
    // The controller is told which box changed (0 category, 1 to/from, 2 description) after all
    // three values are stored, so it can work on the complete set. The boxes are then filled again
    // from whatever the options hold.
    m_controller.ImportOptions_SwapOptions(field);
    populate();
}

void LGRQIFNewDocumentOptionsWindow::ok()
{
    LGRQIFImportAccountsController::Options& o = m_controller.options();
    // The controls are copied into the options first, because ImportOptions_OK() takes no
    // arguments and works from what the options hold.
    o.dateFormat = m_amounts.dateFormat->currentData().toInt();
    o.decimalSeparator = m_amounts.decimal->currentText();
    o.thousandsSeparator = m_amounts.thousands->currentText();
    o.zeroAmountsAsDeposits = m_amounts.zeroAmounts.deposits->isChecked();
    o.swapOptions_Category = m_destinations[0]->currentData().toInt();
    o.swapOptions_ToFrom = m_destinations[1]->currentData().toInt();
    o.swapOptions_Description = m_destinations[2]->currentData().toInt();
    if (!m_controller.ImportOptions_OK()) {
        // With a point for both separators, 12.34 would lose its point as a thousands separator
        // and be read as 1234, a hundred times too much. The window stays open so that the choice
        // can be changed.
        m_refusal->setText(tr("The decimal and thousands separators must differ: amounts would be read a hundredfold."));
        m_refusal->show();
        return;
    }
    accept();
}

namespace LGRNewDocumentImports {

void install(LGRDocumentController& controller)
{
    using Kind = LGRDocumentController::ImportKind;
    controller.setImporter(Kind::QIF, importer<LGRQIFImportAccountsController>());
    controller.setImporter(Kind::QEM, importer<LGRQEMImportAccountsController>());
    controller.setImporter(Kind::Quicken, importer<LGRQuickenImportAccountsController>());
}

} // namespace LGRNewDocumentImports
