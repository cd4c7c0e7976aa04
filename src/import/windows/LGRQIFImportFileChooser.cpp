/*
 * Puts up an open panel with an encoding pop-up built into it and returns the chosen path.
 * makeDialog assembles the panel, and both choosing functions pass it to runDialog, which runs and
 * deletes it. Each change of the pop-up goes straight to the controller through a callback, so the
 * controller holds the encoding before the panel closes. For an existing account the controller
 * then reads the file; for a new document only the path is returned.
 */
#include "import/windows/LGRQIFImportFileChooser.h"

#include "import/controllers/LGRImportAccountsController.h"
#include "import/controllers/LGRImportOptionsController.h"
#include "import/windows/LGRImportOptionsControls.h"
#include "model/LGRAccount.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFileDialog>
#include <QFormLayout>
#include <QGridLayout>

LGRQIFImportEncodingAccessory::LGRQIFImportEncodingAccessory(
    uint64_t encoding, std::function<void(uint64_t)> chosen, QWidget* parent)
    : QWidget(parent)
    , m_chosen(std::move(chosen))
    , m_encoding(new QComboBox(this))
{
    setObjectName(QStringLiteral("encodingAccessory"));
    m_encoding->setObjectName(QStringLiteral("encoding_Button"));
    auto* form = new QFormLayout(this);
    form->setContentsMargins(0, 0, 0, 0);
    form->addRow(QCoreApplication::translate("LGRQIFImportEncodingAccessory", "Encoding:"), m_encoding);
    LGRImportOptionsControls::populateEncodingMenu(m_encoding);
    // A number no item has leaves none selected, and then the owner keeps the encoding it had.
    LGRImportOptionsControls::selectEncoding(m_encoding, encoding);
    // Connected last because currentIndexChanged is also sent for changes made by code. Any
    // earlier, filling the menu would report the default encoding to the owner as if the user had
    // chosen it.
    connect(m_encoding, &QComboBox::currentIndexChanged, this,
        [this] { m_chosen(LGRImportOptionsControls::selectedEncoding(m_encoding)); });
}

QFileDialog* LGRQIFImportFileChooser::makeDialog(uint64_t encoding, std::function<void(uint64_t)> chosen, QWidget* parent)
{
    auto* dialog = new QFileDialog(parent, QCoreApplication::translate("LGRQIFImportFileChooser", "Choose a QIF or QMTF file"));
    // The platform's own panel takes no extra controls; ours shows the encoding pop-up under the file list.
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setLabelText(QFileDialog::Accept, QCoreApplication::translate("LGRQIFImportFileChooser", "Open"));
    auto* accessory = new LGRQIFImportEncodingAccessory(encoding, std::move(chosen), dialog);
    // Turning off the native panel above is what gives the dialog a layout to add to. The
    // accessory takes a new row under the existing ones, across all columns; a layout that is no
    // grid just gets it appended.
    if (auto* grid = qobject_cast<QGridLayout*>(dialog->layout()))
        grid->addWidget(accessory, grid->rowCount(), 0, 1, grid->columnCount());
    else
        dialog->layout()->addWidget(accessory);
    return dialog;
}

namespace {

// Runs the panel; the chosen file, or none.
std::optional<QString> runDialog(QFileDialog* dialog)
{
    const bool chosen = dialog->exec() == QDialog::Accepted && !dialog->selectedFiles().isEmpty();
    const QString path = chosen ? dialog->selectedFiles().constFirst() : QString();
    // The path is copied out before this, as the dialog can't be asked afterwards. Without the
    // delete, a dialog with a parent would stay alive until the parent goes, along with its
    // callback that refers to the controller.
    delete dialog;
    if (!chosen)
        return std::nullopt;
    return path;
}

} // namespace

std::optional<QString> LGRQIFImportFileChooser::chooseAndReadFile(LGRQIFImportController& controller, QWidget* parent)
{
    // Without an account the controller keeps the encoding it already has.
    if (LGRAccount* account = controller.account())
        controller.setEncoding(account->QIFImportEncoding());
    // Noted before the panel runs, since the callback overwrites the controller's encoding while
    // it is open. Only a different encoding at the end counts as a change: switching away and back
    // again does not.
    const uint64_t offered = controller.encoding();
    const std::optional<QString> path = runDialog(makeDialog(
        controller.encoding(), [&controller](uint64_t encoding) { controller.setEncoding(encoding); }, parent));
    if (!path || !controller.ImportOptions_InitWithChosenFile(*path, controller.encoding() != offered))
        return std::nullopt;
    return path;
}

std::optional<QString> LGRQIFImportFileChooser::chooseFileForNewDocument(
    LGRQIFImportAccountsController& controller, QWidget* parent)
{
    return runDialog(makeDialog(
        controller.encoding(), [&controller](uint64_t encoding) { controller.setEncoding(encoding); }, parent));
}
