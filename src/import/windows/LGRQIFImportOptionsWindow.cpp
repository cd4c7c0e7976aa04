/*
 * Shows the settings of a QIF import in a modal dialog and writes them back to the controller's
 * options. The constructor only builds the widgets; populate puts the current options into them
 * and has to be called before runModal, which does not do it. OK copies the widgets into the
 * options and lets the controller judge them, and a refusal keeps the window open with a message.
 * The destination pop-ups alone reach the options before OK, because the controller may adjust
 * them after each choice.
 */
#include "import/windows/LGRQIFImportOptionsWindow.h"

#include "import/controllers/LGRImportOptionsController.h"
#include "import/windows/LGRImportDuplicateOptionsBox.h"
#include "import/windows/LGRImportOptionsControls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

void selectTag(QComboBox* box, int32_t tag)
{
    box->setCurrentIndex(box->findData(tag));
}

} // namespace

// The controller is kept by reference, so it must outlive the window.
LGRQIFImportOptionsWindow::LGRQIFImportOptionsWindow(LGRQIFImportController& controller, QWidget* parent)
    : QDialog(parent)
    , m_controller(controller)
{
    setWindowTitle(tr("QIF Import Options"));
    auto* form = new QFormLayout;
    m_account = new QComboBox(this);
    form->addRow(tr("Account:"), m_account);
    m_amounts = LGRImportOptionsControls::addDatesAndAmounts(form, this);
    m_allCategories = new QCheckBox(tr("Import all categories"), this);
    m_splitLineItems = new QCheckBox(tr("Import split line items"), this);
    form->addRow(m_allCategories);
    form->addRow(m_splitLineItems);
    // The order in this array is fixed: 0 for categories, 1 for payees, 2 for memos. populate,
    // destinationChanged and ok all rely on it.
    LGRImportOptionsControls::addDestinations(form, this, m_destinations, [this](int i) { destinationChanged(i); });
    m_duplicates = new LGRImportDuplicateOptionsBox(this);
    form->addRow(m_duplicates);
    m_refusal = new QLabel(this);
    m_refusal->setWordWrap(true);
    m_refusal->hide();

    QDialogButtonBox* buttons = LGRImportOptionsControls::addOKCancel(this, [this] { ok(); });
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(m_refusal);
    layout->addWidget(buttons);
}

void LGRQIFImportOptionsWindow::populate()
{
    // Keeps destinationChanged from copying half-filled pop-ups into the options. The pop-ups
    // report only the user's own choices, so the flag would matter if they were connected to a
    // signal that code also triggers.
    m_populating = true;
    const LGRQIFImportController::Options& o = m_controller.options();
    LGRImportOptionsControls::fillAccounts(m_account, m_controller.accountItems(), o.account);
    m_amounts.show(o.dateFormat, o.decimalSeparator, o.thousandsSeparator, o.zeroAmountsAsDeposits);
    m_allCategories->setChecked(o.importAllCategories);
    m_splitLineItems->setChecked(o.importSplitLineItems);
    selectTag(m_destinations[0], o.swapOptions_Category);
    selectTag(m_destinations[1], o.swapOptions_ToFrom);
    selectTag(m_destinations[2], o.swapOptions_Description);
    m_duplicates->setOptions(o.duplicates);
    // A message left from an earlier refusal must not greet the user when the window is filled
    // again.
    m_refusal->hide();
    m_populating = false;
}

int32_t LGRQIFImportOptionsWindow::runModal()
{
    return exec() == QDialog::Accepted ? 1 : 0;
}

void LGRQIFImportOptionsWindow::destinationChanged(int field)
{
    if (m_populating)
        return;
    LGRQIFImportController::Options& o = m_controller.options();
    // The controller gets the state of all three pop-ups along with the one that changed. If they
    // stood at 0, 1, 2 and the user sets categories to To/From, it sees 1, 1, 2 and field 0. Since
    // `o` refers to its own options, whatever it alters is there to be shown below.
    o.swapOptions_Category = m_destinations[0]->currentData().toInt();
    o.swapOptions_ToFrom = m_destinations[1]->currentData().toInt();
    o.swapOptions_Description = m_destinations[2]->currentData().toInt();
    m_controller.ImportOptions_SwapOptions(field);
    selectTag(m_destinations[0], o.swapOptions_Category);
    selectTag(m_destinations[1], o.swapOptions_ToFrom);
    selectTag(m_destinations[2], o.swapOptions_Description);
}

void LGRQIFImportOptionsWindow::ok()
{
    LGRQIFImportController::Options& o = m_controller.options();
    o.account = m_account->currentData().toInt();
    o.dateFormat = m_amounts.dateFormat->currentData().toInt();
    o.decimalSeparator = m_amounts.decimal->currentText();
    o.thousandsSeparator = m_amounts.thousands->currentText();
    o.zeroAmountsAsDeposits = m_amounts.zeroAmounts.deposits->isChecked();
    o.importAllCategories = m_allCategories->isChecked();
    o.importSplitLineItems = m_splitLineItems->isChecked();
    o.swapOptions_Category = m_destinations[0]->currentData().toInt();
    o.swapOptions_ToFrom = m_destinations[1]->currentData().toInt();
    o.swapOptions_Description = m_destinations[2]->currentData().toInt();
    o.duplicates = m_duplicates->options();
    // The controller checks the options just stored, so this comes after the copying. If a comma
    // served as both separators, 1,50 could be read as 150. After a refusal the options keep the
    // refused values, and the next OK overwrites them.
    if (!m_controller.ImportOptions_OK()) {
        m_refusal->setText(tr("The decimal and thousands separators must differ: amounts would be read a hundredfold."));
        m_refusal->show();
        return;
    }
    accept();
}
