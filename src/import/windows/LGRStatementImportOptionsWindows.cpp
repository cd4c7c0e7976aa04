/*
 * Builds two modal dialogs that edit a controller's options in place: populate() copies the
 * options into the widgets, and ok() writes them back and closes only when ImportOptions_OK()
 * returns true. The OFX dialog does two more things in between. A 50 ms timer asks the controller
 * whether its background read is done and then fills in the statements, and each change of a field
 * pop-up passes through the controller, whose result is shown again. populate() has to run before
 * a dialog is shown, since the constructors leave the account pop-ups empty.
 */
#include "import/windows/LGRStatementImportOptionsWindows.h"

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
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QVBoxLayout>

using namespace LGRImportOptionsControls;

LGROFXImportOptionsWindow::LGROFXImportOptionsWindow(LGROFXImportController& controller, QWidget* parent)
    : QDialog(parent)
    , m_controller(controller)
{
    setWindowTitle(tr("OFX Import Options"));
    auto* form = new QFormLayout;
    m_account = new QComboBox(this);
    form->addRow(tr("Account:"), m_account);
    m_notOffered = new QLabel(this);
    m_notOffered->setWordWrap(true);
    m_notOffered->hide();
    form->addRow(m_notOffered);
    m_zero = addZeroAmounts(form, this);
    const char* names[] = { "Name goes to:", "Payee goes to:", "Memo goes to:", "Transaction type goes to:",
        "Reference number goes to:" };
    // The code is kept as the item's data, so the options hold codes and not row positions: "Type"
    // is row 4 of the pop-up but is stored as 3.
    const std::pair<const char*, int32_t> codes[] = { { "Not Imported", -100 }, { "Category", 0 }, { "To/From", 1 },
        { "Description", 2 }, { "Type", 3 }, { "Notes", 4 }, { "Check Number", 5 } };
    for (int i = 0; i < 5; ++i) {
        m_fields[i] = new QComboBox(this);
        for (const auto& [title, code] : codes)
            m_fields[i]->addItem(tr(title), code);
        form->addRow(tr(names[i]), m_fields[i]);
        // activated fires only when the person picks an item, so the setCurrentIndex calls in
        // showFields() do not lead back into fieldChanged().
        connect(m_fields[i], &QComboBox::activated, this, [this, i] { fieldChanged(i); });
    }
    m_duplicates = new LGRImportDuplicateOptionsBox(this);
    form->addRow(m_duplicates);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    QDialogButtonBox* buttons = addOKCancel(this, [this] { ok(); });
    m_okButton = buttons->button(QDialogButtonBox::Ok);
    layout->addWidget(buttons);
    m_readingCheck.setInterval(50);
    connect(&m_readingCheck, &QTimer::timeout, this, &LGROFXImportOptionsWindow::checkReading);
}

bool LGROFXImportOptionsWindow::isReadingStatements() const
{
    return m_controller.isReading();
}

void LGROFXImportOptionsWindow::populate()
{
    const LGROFXImportController::Options& o = m_controller.options();
    showStatements();
    m_zero.show(o.zeroAmountsAsDeposits);
    showFields();
    m_duplicates->setOptions(o.duplicates);
}

// Called by populate() and again by checkReading() when a background read ends, so each branch
// must leave the pop-up, the note and OK in a state that fits isReading() at that moment.
void LGROFXImportOptionsWindow::showStatements()
{
    const bool reading = m_controller.isReading();
    if (reading) {
        m_account->clear();
        // This item carries no data, so it must not be taken for a statement:
        // currentData().toInt() would give 0. Disabling the pop-up and OK prevents that, as does
        // the test in ok().
        m_account->addItem(tr("Reading the file…"));
        m_readingCheck.start();
    } else {
        const QStringList names = m_controller.accountItems();
        fillAccounts(m_account, names, m_controller.options().account);
        // A pop-up first shown while the file was read keeps the width of its word: it is widened, and the window
        // with it, to hold the longest name whole.
        int longest = 0;
        for (const QString& name : names)
            longest = std::max(longest, m_account->fontMetrics().horizontalAdvance(name));
        QStyleOptionComboBox look;
        look.initFrom(m_account);
        // The style adds the frame and arrow to the bare text size, so the minimum is the width of
        // the whole control.
        m_account->setMinimumWidth(m_account->style()
                                       ->sizeFromContents(QStyle::CT_ComboBox, &look,
                                           QSize(longest, m_account->fontMetrics().height()), m_account)
                                       .width());
    }
    const QStringList notOffered = reading ? QStringList() : m_controller.statementsNotOffered();
    m_notOffered->setText(notOffered.join(QLatin1Char('\n')));
    m_notOffered->setVisible(!notOffered.isEmpty());
    m_account->setEnabled(!reading);
    m_okButton->setEnabled(!reading);
}

void LGROFXImportOptionsWindow::checkReading()
{
    if (!m_controller.readingIsDone())
        return;
    // Stopped before the result is collected, so that no later tick collects the same read twice.
    m_readingCheck.stop();
    if (m_controller.ImportOptions_FinishReading())
        showStatements();
    else
        reject();
}

void LGROFXImportOptionsWindow::showFields()
{
    for (int i = 0; i < 5; ++i)
        m_fields[i]->setCurrentIndex(m_fields[i]->findData(m_controller.options().fields[i]));
}

// All five choices go into the options before the controller is told which one changed. It may
// change other entries in turn, so showFields() reads them all back.
void LGROFXImportOptionsWindow::fieldChanged(int field)
{
    for (int i = 0; i < 5; ++i)
        m_controller.options().fields[i] = m_fields[i]->currentData().toInt();
    m_controller.ImportOptions_SwapOptions(field);
    showFields();
}

void LGROFXImportOptionsWindow::ok()
{
    // OK is disabled while reading, but ok() is a public slot and can be called without the
    // button.
    if (m_controller.isReading())
        return;
    LGROFXImportController::Options& o = m_controller.options();
    o.account = m_account->currentData().toInt();
    o.zeroAmountsAsDeposits = m_zero.deposits->isChecked();
    for (int i = 0; i < 5; ++i)
        o.fields[i] = m_fields[i]->currentData().toInt();
    o.duplicates = m_duplicates->options();
    if (m_controller.ImportOptions_OK())
        accept();
}

LGRQuickenImportOptionsWindow::LGRQuickenImportOptionsWindow(LGRQuickenImportController& controller, QWidget* parent)
    : QDialog(parent)
    , m_controller(controller)
{
    setWindowTitle(tr("Quicken Import Options"));
    auto* form = new QFormLayout;
    m_account = new QComboBox(this);
    form->addRow(tr("Account:"), m_account);
    m_zero = addZeroAmounts(form, this);
    m_allCategories = new QCheckBox(tr("Import all categories"), this);
    form->addRow(m_allCategories);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(addOKCancel(this, [this] { ok(); }));
}

void LGRQuickenImportOptionsWindow::populate()
{
    const LGRQuickenImportController::Options& o = m_controller.options();
    fillAccounts(m_account, m_controller.accountItems(), o.account);
    m_zero.show(o.zeroAmountsAsDeposits);
    m_allCategories->setChecked(o.importAllCategories);
}

void LGRQuickenImportOptionsWindow::ok()
{
    LGRQuickenImportController::Options& o = m_controller.options();
    // The account comes from the item's data, not from its row in the pop-up.
    o.account = m_account->currentData().toInt();
    o.zeroAmountsAsDeposits = m_zero.deposits->isChecked();
    o.importAllCategories = m_allCategories->isChecked();
    if (m_controller.ImportOptions_OK())
        accept();
}
