/*
 * Shows the currencies of the sheet's edits in a table, with a menu for the base currency and
 * buttons to add, edit and remove. A table row is a position in m_edits.currencies, so selected
 * row numbers index that list directly. Actions change the shared edits first and then call
 * reload(), which resets the model, restores the selection and brings the buttons and the menu up
 * to date. The currency editor and the question for a new base run through replaceable functions;
 * an editor result other than 1, or a negative choice, means the person cancelled.
 */
#include "preferences/sheets/LGRCurrenciesPage.h"

#include "interface/views/QKNSWindowAdditions.h"
#include "interface/views/LGRColumnWidths.h"
#include "interface/views/VELMListKeys.h"
#include "preferences/sheets/LGRDocumentEditsPages.h"
#include "preferences/sheets/LGREditCurrencyController.h"

#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

// ---- The table ----------------------------------------------------------------------------------------------------

LGREditingCurrenciesModel::LGREditingCurrenciesModel(LGRDocumentEdits& edits, QObject* parent)
    : QAbstractTableModel(parent)
    , m_edits(edits)
{
}

// The model holds no rows of its own, so a reset is enough after a change in the edits. It also
// clears the view's selection, which is why the page notes the selected rows beforehand.
void LGREditingCurrenciesModel::reload()
{
    beginResetModel();
    endResetModel();
}

int LGREditingCurrenciesModel::rowCount(const QModelIndex& parent) const
{
    // The table is flat: only the root has rows, and a valid parent has none.
    return parent.isValid() ? 0 : static_cast<int>(m_edits.currencies.size());
}

int LGREditingCurrenciesModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 4;
}

QVariant LGREditingCurrenciesModel::data(const QModelIndex& index, int role) const
{
    // The list can already be shorter than the view believes, between a removal and the reload
    // after it, so the row is tested against the list as it stands.
    if (!index.isValid() || index.row() >= m_edits.currencies.size())
        return {};
    const auto& currency = m_edits.currencies.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        switch (index.column()) {
        case 0:
            return currency->code();
        case 1:
            return currency->description();
        case 2:
            // Five decimals in the user's locale, so 1.5 shows as "1.50000" or "1,50000". This is
            // for display only; the stored rate keeps its precision.
            return QLocale().toString(currency->rate(), 'f', 5);
        case 3:
            return currency->inUse() ? QString(QChar(0x2713)) : QString();
        }
        return {};
    case Qt::TextAlignmentRole:
        if (index.column() == 2)
            return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
        if (index.column() == 3)
            return QVariant::fromValue(Qt::AlignCenter);
        return {};
    case Qt::ToolTipRole:
        if (index.column() == 3 && currency->inUse())
            return tr("This Currency is assigned to one or more Accounts.");
        return {};
    case Qt::FontRole:
        // The base is recognised as the same object, not by its code, so another entry with an
        // equal code would not turn bold.
        if (currency == m_edits.currency) {
            QFont bold;
            bold.setBold(true);
            return bold;
        }
        return {};
    default:
        return {};
    }
}

QVariant LGREditingCurrenciesModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    // The titles are only marked for translation here; tr() looks them up on each call, since a
    // static array filled with translated text would keep the language of its first use.
    static const char* titles[]
        = { QT_TR_NOOP("Currency"), QT_TR_NOOP("Description"), QT_TR_NOOP("Rate"), QT_TR_NOOP("In Use") };
    return section >= 0 && section < 4 ? tr(titles[section]) : QVariant();
}

// ---- The page -----------------------------------------------------------------------------------------------------

LGRCurrenciesPage::LGRCurrenciesPage(LGRDocumentEdits& edits, QWidget* parent)
    : QWidget(parent)
    , m_edits(edits)
    , m_model(new LGREditingCurrenciesModel(edits, this))
{
    // The defaults open real windows. The actions call through these functions and test them for
    // being empty first, so either can be replaced or cleared without touching the actions.
    runCurrencyEditor
        = [this](const std::shared_ptr<LGREditingCurrency>& currency) { return runSharedEditor(m_edits, currency); };
    chooseNewBase = [this](const QStringList& codes) { return askForNewBase(codes); };

    auto* layout = new QVBoxLayout(this);
    auto* baseRow = new QHBoxLayout;
    baseRow->addWidget(new QLabel(tr("Base Currency:")));
    m_baseCurrency = new QComboBox;
    baseRow->addWidget(m_baseCurrency, 1);
    layout->addLayout(baseRow);
    m_table = new QTableView;
    m_table->setModel(m_model);
    m_table->verticalHeader()->hide();
    m_table->verticalHeader()->setDefaultSectionSize(m_table->fontMetrics().height() + 6);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Cells are not edited in place; a double click opens the currency editor through editCurrency
    // instead.
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The codes, rates and marks as wide as they are (their titles bold over a selected row); the description, bold on
    // the base currency's row, takes the rest.
    LGRColumnWidths::Rule columns;
    columns.holds = [](int column) {
        return column == 1 ? LGRColumnWidths::Holds::rest
            : column == 2  ? LGRColumnWidths::Holds::figure
                           : LGRColumnWidths::Holds::value;
    };
    LGRColumnWidths::share(m_table, m_table->horizontalHeader(), columns);
    layout->addWidget(m_table, 1);
    auto* buttons = new QHBoxLayout;
    m_add = new QPushButton(tr("Add"));
    m_edit = new QPushButton(tr("Edit"));
    m_remove = new QPushButton(tr("Remove"));
    buttons->addWidget(m_add);
    buttons->addWidget(m_edit);
    buttons->addWidget(m_remove);
    buttons->addStretch();
    layout->addLayout(buttons);
    connect(m_add, &QPushButton::clicked, this, &LGRCurrenciesPage::addCurrency);
    connect(m_edit, &QPushButton::clicked, this, &LGRCurrenciesPage::editCurrency);
    connect(m_remove, &QPushButton::clicked, this, &LGRCurrenciesPage::removeCurrencies);
    // This must come after setModel, which gives the table a new selection model; a connection
    // made earlier would listen to the old one.
    connect(m_table->selectionModel(), &QItemSelectionModel::selectionChanged, this, &LGRCurrenciesPage::syncInterface);
    connect(m_table, &QTableView::doubleClicked, this, [this] { editCurrency(); });
    // The activated signal comes only from the person's choice, not from changes made in code.
    // That matters because syncInterface refills this menu: with currentIndexChanged, a refill
    // could call setBaseCurrency, which reloads and refills again.
    connect(m_baseCurrency, &QComboBox::activated, this, &LGRCurrenciesPage::setBaseCurrency);
    syncInterface();
}

// Return does the same as the Edit button, and editCurrency itself ignores it unless exactly one
// row is selected.
void LGRCurrenciesPage::answerListKeys(VELMListKeys& keys)
{
    keys.answer({ m_table, VELMListKeys::Key::Return, VELMListKeys::taking([this] { editCurrency(); }), {},
        QStringLiteral("the currencies list") });
}

// One shared editor serves all callers, so its list, base, currency and rate setting are set
// before each run. Its result is passed on unchanged; the page takes 1 as accepted.
int LGRCurrenciesPage::runSharedEditor(
    const LGRDocumentEdits& edits, const std::shared_ptr<LGREditingCurrency>& currency)
{
    LGREditCurrencyController* editor = LGREditCurrencyController::sharedEditCurrencyController();
    // A list of derived pointers does not convert to a list of base pointers, so it is built item
    // by item. The currencies themselves remain shared with the edits.
    QList<std::shared_ptr<LGRCurrency>> list;
    for (const auto& item : std::as_const(edits.currencies))
        list.append(item);
    editor->setCurrencies(list);
    // Rates are labelled against the base the document had when the sheet opened.
    editor->setBaseCurrency(edits.originalBaseCurrency);
    editor->setEditCurrency(currency);
    editor->setShowRate(true);
    return editor->editCurrencyWindow_Run();
}

// The selection model promises no order, so rows picked as 4, 1, 2 come back as 1, 2, 4 and the
// first is the topmost.
QList<int> LGRCurrenciesPage::selectedRows() const
{
    QList<int> rows;
    for (const QModelIndex& index : m_table->selectionModel()->selectedRows())
        rows.append(index.row());
    std::sort(rows.begin(), rows.end());
    return rows;
}

// The selection is restored by row number, not by currency. With rows 1 and 4 selected and three
// rows left, only row 1 is selected again. Callers that add or remove rows clear the selection
// first, so that old numbers do not select other currencies.
void LGRCurrenciesPage::reload()
{
    const QList<int> selected = selectedRows();
    m_model->reload();
    for (int row : selected)
        if (row < m_model->rowCount())
            m_table->selectionModel()->select(
                m_model->index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    syncInterface();
}

// Runs after construction, on selection changes and at the end of reload(), so it must stay cheap
// to repeat and must not change the selection itself.
void LGRCurrenciesPage::syncInterface()
{
    const int count = static_cast<int>(selectedRows().size());
    m_edit->setEnabled(count == 1);
    m_remove->setEnabled(count >= 1);
    LGRDocumentEditsPages::fillBaseCurrencyMenu(m_baseCurrency, m_edits);
}

void LGRCurrenciesPage::addCurrency()
{
    if (!m_edits.isFilled())
        return;
    // The new currency joins the list only after the editor returns 1; a cancelled one is simply
    // released.
    auto currency = std::make_shared<LGREditingCurrency>();
    if (!runCurrencyEditor || runCurrencyEditor(currency) != 1)
        return;
    m_edits.currencies.append(currency);
    m_table->clearSelection();
    reload();
    m_table->selectRow(static_cast<int>(m_edits.currencies.size()) - 1);
    m_table->scrollTo(m_table->currentIndex(), QAbstractItemView::PositionAtCenter);
}

void LGRCurrenciesPage::editCurrency()
{
    const QList<int> rows = selectedRows();
    if (!m_edits.isFilled() || rows.size() != 1 || !runCurrencyEditor)
        return;
    // The editor receives the very object the list holds, so nothing needs to be put back; the
    // reload only makes the table show what was written to it.
    const auto currency = m_edits.currencies.at(rows.first());
    if (runCurrencyEditor(currency) != 1)
        return;
    reload();
    Q_EMIT changed(currency);
}

void LGRCurrenciesPage::removeCurrencies()
{
    const QList<int> rows = selectedRows();
    if (!m_edits.isFilled())
        return;
    // Turns the chosen position in the reduced list back into a currency. With EUR, USD and GBP
    // and row 0 going, the codes offered are USD and GBP, and answer 1 means GBP, although it is
    // row 2 of the full list. Null reports a cancelled question, and value() also gives null for a
    // position out of range.
    const auto askForNewBase = [this](const QList<int>& removed) -> LGREditingCurrencyPtr {
        QList<LGREditingCurrencyPtr> remaining;
        QStringList codes;
        for (int row = 0; row < m_edits.currencies.size(); ++row)
            if (!removed.contains(row)) {
                remaining.append(m_edits.currencies.at(row));
                codes.append(m_edits.currencies.at(row)->code());
            }
        const int chosen = chooseNewBase ? chooseNewBase(codes) : -1;
        return chosen < 0 ? nullptr : remaining.value(chosen);
    };
    if (!LGRDocumentEditsPages::removeCurrencies(m_edits, rows, askForNewBase))
        return;
    m_table->clearSelection();
    reload();
    // Selects what moved into the place of the first removed row, or the last row if that place is
    // gone. Removing rows 1 and 3 of five selects row 1; removing row 4 of five gives min(4, 3),
    // so row 3. An empty table gives -1 and selects nothing.
    const int row = std::min(rows.first(), m_model->rowCount() - 1);
    if (row >= 0)
        m_table->selectRow(row);
    Q_EMIT changed(m_edits.currency);
}

void LGRCurrenciesPage::setBaseCurrency(int index)
{
    // The menu position is used directly as a list position, so fillBaseCurrencyMenu has to keep
    // the entries in the order of m_edits.currencies.
    if (!m_edits.isFilled() || index < 0 || index >= m_edits.currencies.size())
        return;
    const auto base = m_edits.currencies.at(index);
    // Conversions between any two currencies stay as they were: every rate is divided by the new base's.
    m_edits.rebase(base);
    reload();
    Q_EMIT changed(base);
}

// Returns a position in the given codes, not a table row, and -1 when cancelled. The panel lives
// on the stack and owns its widgets through the layout, so the menu can still be read after exec()
// returns and is deleted when the function ends.
int LGRCurrenciesPage::askForNewBase(const QStringList& codes)
{
    QDialog panel(window());
    panel.setWindowTitle(tr("Remove Base Currency"));
    auto* layout = new QVBoxLayout(&panel);
    auto* label = new QLabel(tr("The base currency is being removed. Choose a new base currency:"));
    label->setWordWrap(true);
    layout->addWidget(label);
    auto* menu = new QComboBox;
    menu->addItems(codes);
    layout->addWidget(menu);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, &panel, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &panel, &QDialog::reject);
    layout->addWidget(buttons);
    // The window is otherwise narrower than its title, which the window manager then cuts.
    panel.setMinimumWidth(QKNSWindowAdditions::widthShowingTitle(&panel));
    if (panel.exec() != QDialog::Accepted)
        return -1;
    return menu->currentIndex();
}
