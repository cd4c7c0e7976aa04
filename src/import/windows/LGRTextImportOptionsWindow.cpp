#include "import/windows/LGRTextImportOptionsWindow.h"

#include "foundation/QKErrorController.h"
#include "import/controllers/LGRImportOptionsController.h"
#include "import/windows/LGRImportDuplicateOptionsBox.h"
#include "import/windows/LGRImportOptionsControls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QEvent>
#include <QRadioButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

const char* fieldTitle(int32_t code)
{
    switch (code) {
    case 0: return "Amount";
    case 10: return "Check #";
    case 20: return "Date";
    case 30: return "Description";
    case 40: return "Resolved";
    case 50: return "Tax-Deductible";
    case 60: return "To/From";
    case 70: return "Type";
    case 80: return "Negative Amount";
    case 90: return "Positive Amount";
    case 100: return "Category";
    case 110: return "Notes";
    case 120: return "Flipped Amount";
    case 130: return "Void";
    case -20: return "Split Entry Parent ID";
    default: return "Skip Field";
    }
}

} // namespace

LGRTextImportOptionsWindow::LGRTextImportOptionsWindow(LGRTextImportController& controller, QWidget* parent)
    : QDialog(parent)
    , m_controller(controller)
{
    setWindowTitle(tr("Text Import Options"));
    m_columnRow = new QWidget(this);
    new QHBoxLayout(m_columnRow);
    m_table = new QTableWidget(this);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->verticalHeader()->hide();
    connect(m_table->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { fillRowsInView(); });
    m_table->viewport()->installEventFilter(this);

    auto* form = new QFormLayout;
    m_encoding = new QComboBox(this);
    LGRImportOptionsControls::populateEncodingMenu(m_encoding);
    form->addRow(tr("Encoding:"), m_encoding);
    connect(m_encoding, &QComboBox::activated, this, [this] { encodingChosen(); });
    m_skip = new QSpinBox(this);
    m_skip->setRange(0, 1000000);
    form->addRow(tr("Rows to skip:"), m_skip);
    connect(m_skip, &QSpinBox::valueChanged, this, [this](int rows) {
        m_controller.options().skipFirstRows = rows;
        reloadTable();
    });
    m_amounts = LGRImportOptionsControls::addDatesAndAmounts(form, this);
    m_rule = new QCheckBox(tr("Entries are debits when the column"), this);
    m_ruleField = new QComboBox(this);
    m_ruleValue = new QComboBox(this);
    form->addRow(m_rule, m_ruleField);
    form->addRow(tr("holds:"), m_ruleValue);
    connect(m_rule, &QCheckBox::toggled, this, [this](bool on) {
        m_ruleField->setEnabled(on);
        m_ruleValue->setEnabled(on);
    });
    connect(m_ruleField, &QComboBox::activated, this, [this] { fillRuleValues(); });
    m_duplicates = new LGRImportDuplicateOptionsBox(this);
    form->addRow(m_duplicates);

    QDialogButtonBox* buttons = LGRImportOptionsControls::addOKCancel(this, [this] { ok(); });
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_columnRow);
    layout->addWidget(m_table);
    layout->addLayout(form);
    layout->addWidget(buttons);
}

void LGRTextImportOptionsWindow::fillColumns(const QList<int32_t>& layout)
{
    qDeleteAll(m_columns);
    m_columns.clear();
    for (int32_t i = 0; i < m_controller.columnCount(); ++i) {
        auto* box = new QComboBox(m_columnRow);
        for (int32_t tag : LGRTextImportController::columnMenuTags()) {
            if (tag == -1)
                box->insertSeparator(box->count());
            else
                box->addItem(tr(fieldTitle(tag)), tag);
        }
        box->setCurrentIndex(box->findData(layout.value(i, -10)));
        m_columnRow->layout()->addWidget(box);
        m_columns << box;
    }
}

void LGRTextImportOptionsWindow::encodingChosen()
{
    // The columns' fields as the person left them are kept over the new reading.
    LGRTextImportController::Options& o = m_controller.options();
    takeColumnsAndSkip();
    if (!m_controller.ImportOptions_ChangeEncoding(LGRImportOptionsControls::selectedEncoding(m_encoding)))
        QKErrors::displayErrorsForParentWindow(this);
    LGRImportOptionsControls::selectEncoding(m_encoding, m_controller.usedEncoding());
    fillColumns(o.layout);
    reloadTable();
    const int field = m_ruleField->currentIndex();
    m_ruleField->clear();
    m_ruleField->addItems(m_controller.entryKindRuleColumnTitles());
    m_ruleField->setCurrentIndex(std::min(field, m_ruleField->count() - 1));
    fillRuleValues();
}

void LGRTextImportOptionsWindow::populate()
{
    const LGRTextImportController::Options& o = m_controller.options();
    LGRImportOptionsControls::selectEncoding(m_encoding, m_controller.usedEncoding());
    fillColumns(o.layout);
    m_skip->setValue(o.skipFirstRows);
    reloadTable();
    m_amounts.show(o.dateFormat, o.decimalSeparator, o.thousandsSeparator, o.zeroAmountsAsDeposits);
    m_ruleField->clear();
    m_ruleField->addItems(m_controller.entryKindRuleColumnTitles());
    m_ruleField->setCurrentIndex(o.entryKindRuleFieldIndex);
    fillRuleValues();
    m_ruleValue->setCurrentIndex(std::max(m_ruleValue->findText(o.entryKindRuleValue), 0));
    m_rule->setChecked(o.entryKindRuleEnabled);
    m_ruleField->setEnabled(o.entryKindRuleEnabled);
    m_ruleValue->setEnabled(o.entryKindRuleEnabled);
    m_duplicates->setOptions(o.duplicates);
}

void LGRTextImportOptionsWindow::reloadTable()
{
    // The cells of the rows in view are made now and the others as they scroll into view: a bank file of half a
    // million rows would otherwise keep the window from appearing for most of a minute and hold millions of cells.
    m_table->clearContents();
    m_table->setRowCount(m_controller.numberOfRows());
    m_table->setColumnCount(m_controller.columnCount() + 1);
    m_filledRows.assign(size_t(m_table->rowCount()), false);
    fillRowsInView();
}

void LGRTextImportOptionsWindow::fillRowsInView()
{
    const int rows = m_table->rowCount();
    if (rows == 0 || size_t(rows) != m_filledRows.size())
        return;
    // Before the window is laid out the view has no height yet; a screenful past each end keeps scrolling by a
    // page from ever showing empty cells.
    constexpr int margin = 100;
    const int first = std::max(m_table->rowAt(0), 0);
    const int shown = m_table->rowAt(std::max(m_table->viewport()->height() - 1, 0));
    const int last = shown < 0 ? rows - 1 : shown;
    for (int r = std::max(first - margin, 0); r <= std::min(last + margin, rows - 1); ++r) {
        if (m_filledRows[size_t(r)])
            continue;
        m_filledRows[size_t(r)] = true;
        for (int32_t c = 0; c <= m_controller.columnCount(); ++c)
            m_table->setItem(r, c, new QTableWidgetItem(m_controller.objectValue(c, r)));
    }
}

bool LGRTextImportOptionsWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_table->viewport() && event->type() == QEvent::Resize)
        fillRowsInView();
    return QDialog::eventFilter(watched, event);
}

void LGRTextImportOptionsWindow::fillRuleValues()
{
    m_ruleValue->clear();
    m_ruleValue->addItems(m_controller.entryKindRuleValues(m_ruleField->currentIndex()));
}

void LGRTextImportOptionsWindow::takeColumnsAndSkip()
{
    LGRTextImportController::Options& o = m_controller.options();
    o.layout.clear();
    for (QComboBox* box : std::as_const(m_columns))
        o.layout << box->currentData().toInt();
    o.skipFirstRows = m_skip->value();
}

void LGRTextImportOptionsWindow::ok()
{
    LGRTextImportController::Options& o = m_controller.options();
    takeColumnsAndSkip();
    o.dateFormat = m_amounts.dateFormat->currentData().toInt();
    o.decimalSeparator = m_amounts.decimal->currentText();
    o.thousandsSeparator = m_amounts.thousands->currentText();
    o.zeroAmountsAsDeposits = m_amounts.zeroAmounts.deposits->isChecked();
    o.entryKindRuleEnabled = m_rule->isChecked();
    o.entryKindRuleFieldIndex = m_ruleField->currentIndex();
    o.entryKindRuleValue = m_ruleValue->currentText();
    o.duplicates = m_duplicates->options();
    if (m_controller.ImportOptions_OK())
        accept();
}
