#include "register/accounts/LGROptionsSheet.h"

#include "app/prefs/LGRPreferences.h"
#include "app/sheets/LGRCategoryOutlineModel.h"
#include "app/sheets/LGRDocumentEditsPages.h"
#include "app/sheets/LGREditCurrencyController.h"
#include "app/sheets/LGRRemoveCategoryController.h"
#include "document/LGRAccountsDocument.h"
#include "foundation/QKErrorController.h"
#include "interface/controls/QKSegmentedControl.h"
#include "interface/views/VELMOutlineView.h"
#include "register/LGRAccountEntryOutlineView.h"
#include "register/LGRAccountsDocumentController.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QMainWindow>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Whether an in-place rename still holds the focus inside the outline (its checks refused the name).
bool isEditingIn(QWidget* outline)
{
    QWidget* focus = QApplication::focusWidget();
    return focus && focus != outline && outline->isAncestorOf(focus);
}

} // namespace

// ---- Currencies table ---------------------------------------------------------------------------------------------

LGROptionsCurrenciesModel::LGROptionsCurrenciesModel(LGRDocumentEdits& edits, QObject* parent)
    : QAbstractTableModel(parent)
    , m_edits(edits)
{
}

void LGROptionsCurrenciesModel::reload()
{
    beginResetModel();
    endResetModel();
}

int LGROptionsCurrenciesModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_edits.currencies.size());
}

int LGROptionsCurrenciesModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 4;
}

QVariant LGROptionsCurrenciesModel::data(const QModelIndex& index, int role) const
{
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
    case Qt::FontRole:
        if (currency == m_edits.currency) {
            QFont bold;
            bold.setPointSize(11);
            bold.setBold(true);
            return bold;
        }
        return {};
    default:
        return {};
    }
}

QVariant LGROptionsCurrenciesModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    static const char* titles[] = { "Currency", "Description", "Rate", "In Use" };
    return section >= 0 && section < 4 ? tr(titles[section]) : QVariant();
}

// ---- The sheet ----------------------------------------------------------------------------------------------------

LGROptionsSheet::LGROptionsSheet(LGRAccountsDocumentController* controller)
    : QDialog(controller->window())
    , m_controller(controller)
{
    setObjectName("allAccountsOptionsSheet");
    setWindowTitle(tr("Options"));
    setWindowModality(Qt::WindowModal);
    auto* layout = new QVBoxLayout(this);
    m_mode = new QKSegmentedControl;
    m_mode->setObjectName("allAccountsOptionsSheetModeControl");
    m_mode->addSegment(tr("General"), General);
    m_mode->addSegment(tr("Categories"), Categories);
    m_mode->addSegment(tr("Currencies"), Currencies);
    auto* modeRow = new QHBoxLayout;
    modeRow->addStretch();
    modeRow->addWidget(m_mode);
    modeRow->addStretch();
    layout->addLayout(modeRow);
    m_pages = new QStackedWidget;
    m_pages->addWidget(buildGeneralPage());
    m_pages->addWidget(buildCategoriesPage());
    m_pages->addWidget(buildCurrenciesPage());
    layout->addWidget(m_pages, 1);
    auto* buttons = new QDialogButtonBox;
    m_ok = buttons->addButton(QDialogButtonBox::Ok);
    m_cancel = buttons->addButton(QDialogButtonBox::Cancel);
    layout->addWidget(buttons);
    connect(m_ok, &QPushButton::clicked, this, [this] { allAccountsOptionsSheet_OK(); });
    connect(m_cancel, &QPushButton::clicked, this, [this] { allAccountsOptionsSheet_Cancel(); });
    connect(m_mode, &QKSegmentedControl::action, this, [this](int tag) { selectPage(tag); });

    runReplacementWindow = [](LGRCategoryReplacementRequest& request) {
        return LGRRemoveCategoryController::runForCategories(request);
    };
    runCurrencyEditor = [this](const std::shared_ptr<LGREditingCurrency>& currency) {
        LGREditCurrencyController* editor = LGREditCurrencyController::sharedEditCurrencyController();
        QList<std::shared_ptr<LGRCurrency>> list;
        for (const auto& item : std::as_const(m_edits.currencies))
            list.append(item);
        editor->setCurrencies(list);
        // Rates are labelled against the base the document had when the sheet opened.
        editor->setBaseCurrency(m_edits.originalBaseCurrency);
        editor->setEditCurrency(currency);
        editor->setShowRate(true);
        return editor->editCurrencyWindow_Run();
    };
    showErrors = [this] { QKErrors::displayErrorsForParentWindow(this); };
    resize(560, 420);
}

LGROptionsSheet::~LGROptionsSheet()
{
    if (m_running)
        allAccountsOptionsSheet_Cancel();
}

QWidget* LGROptionsSheet::buildGeneralPage()
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    auto* label = new QLabel(tr("These options apply to every Account of this document."));
    label->setWordWrap(true);
    layout->addWidget(label);
    layout->addStretch();
    return page;
}

QWidget* LGROptionsSheet::buildCategoriesPage()
{
    auto* page = new QWidget;
    page->setObjectName("allAccountsOptionsSheet_Categories_View");
    auto* layout = new QVBoxLayout(page);
    m_categoryModel = new LGRCategoryOutlineModel(m_edits, this);
    m_categoriesOutline = new VELMOutlineView;
    m_categoriesOutline->setObjectName("allAccountsOptionsSheet_Categories_Outline");
    m_categoriesOutline->setModel(m_categoryModel);
    m_categoriesOutline->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_categoriesOutline->setDragDropMode(QAbstractItemView::InternalMove);
    m_categoriesOutline->setDragEnabled(true);
    m_categoriesOutline->setAcceptDrops(true);
    m_categoriesOutline->setDropIndicatorShown(true);
    m_categoriesOutline->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    m_categoriesOutline->header()->setStretchLastSection(false);
    m_categoriesOutline->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_categoriesOutline->header()->resizeSection(1, 60);
    m_categoriesOutline->installEventFilter(this);
    layout->addWidget(m_categoriesOutline, 1);
    auto* buttons = new QHBoxLayout;
    auto* add = new QPushButton(tr("Add"));
    m_removeCategory = new QPushButton(tr("Remove"));
    m_removeCategory->setObjectName("allAccountsOptionsSheet_Categories_Delete_Button");
    buttons->addWidget(add);
    buttons->addWidget(m_removeCategory);
    buttons->addStretch();
    layout->addLayout(buttons);
    connect(add, &QPushButton::clicked, this, &LGROptionsSheet::allAccountsOptionsSheet_Categories_Add);
    connect(m_removeCategory, &QPushButton::clicked, this, &LGROptionsSheet::allAccountsOptionsSheet_Categories_Remove);
    connect(m_categoryModel, &QAbstractItemModel::modelReset, m_categoriesOutline, &QTreeView::expandAll);
    connect(m_categoriesOutline->selectionModel(), &QItemSelectionModel::selectionChanged, this,
        [this] { m_removeCategory->setEnabled(!selectedCategories().isEmpty()); });
    // A renamed category takes its place in name order once the edit has ended.
    connect(m_categoryModel, &QAbstractItemModel::dataChanged, this, [this] {
        QTimer::singleShot(1, this, [this] {
            const QList<LGREditingCategoryPtr> selected = selectedCategories();
            m_edits.sortCategories();
            m_categoryModel->reload();
            selectCategories(selected);
        });
    });
    m_categoryModel->nameRefused = [](LGRDocumentEdits::NameProblem problem, const QString&, const QString& sibling) {
        LGRDocumentEditsPages::categoryNameRefused(problem, sibling);
    };
    m_categoryModel->dropRefused
        = [](LGRDocumentEdits::DropProblem, int count) { LGRDocumentEditsPages::categoryDropRefused(count); };
    m_categoryModel->moved = [this](const QList<LGREditingCategoryPtr>& moved) { selectCategories(moved); };
    return page;
}

QWidget* LGROptionsSheet::buildCurrenciesPage()
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    auto* baseRow = new QHBoxLayout;
    baseRow->addWidget(new QLabel(tr("Base Currency:")));
    m_baseCurrency = new QComboBox;
    m_baseCurrency->setObjectName("allAccountsOptionsSheet_Currencies_BaseCurrency_Button");
    baseRow->addWidget(m_baseCurrency, 1);
    layout->addLayout(baseRow);
    m_currenciesModel = new LGROptionsCurrenciesModel(m_edits, this);
    m_currenciesTable = new QTableView;
    m_currenciesTable->setObjectName("allAccountsOptionsSheet_Currencies_Table");
    m_currenciesTable->setModel(m_currenciesModel);
    m_currenciesTable->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    m_currenciesTable->verticalHeader()->hide();
    m_currenciesTable->verticalHeader()->setDefaultSectionSize(m_currenciesTable->fontMetrics().height() + 6);
    m_currenciesTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_currenciesTable->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_currenciesTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_currenciesTable->installEventFilter(this);
    layout->addWidget(m_currenciesTable, 1);
    auto* buttons = new QHBoxLayout;
    auto* add = new QPushButton(tr("Add"));
    m_editCurrency = new QPushButton(tr("Edit"));
    m_editCurrency->setObjectName("allAccountsOptionsSheet_Currencies_Edit_Button");
    m_removeCurrency = new QPushButton(tr("Remove"));
    m_removeCurrency->setObjectName("allAccountsOptionsSheet_Currencies_Remove_Button");
    buttons->addWidget(add);
    buttons->addWidget(m_editCurrency);
    buttons->addWidget(m_removeCurrency);
    buttons->addStretch();
    layout->addLayout(buttons);
    connect(add, &QPushButton::clicked, this, &LGROptionsSheet::allAccountsOptionsSheet_Currencies_Add);
    connect(m_editCurrency, &QPushButton::clicked, this, &LGROptionsSheet::allAccountsOptionsSheet_Currencies_Edit);
    connect(m_removeCurrency, &QPushButton::clicked, this, &LGROptionsSheet::allAccountsOptionsSheet_Currencies_Remove);
    connect(m_currenciesTable->selectionModel(), &QItemSelectionModel::selectionChanged, this,
        &LGROptionsSheet::allAccountsOptionsSheet_Currencies_SyncInterface);
    connect(m_currenciesTable, &QTableView::doubleClicked, this, [this] { allAccountsOptionsSheet_Currencies_Edit(); });
    connect(m_baseCurrency, &QComboBox::activated, this, &LGROptionsSheet::allAccountsOptionsSheet_Currencies_BaseCurrency);
    return page;
}

// ---- Running ------------------------------------------------------------------------------------------------------

void LGROptionsSheet::allAccountsOptions_Edit()
{
    LGRAccountsDocument* document = m_controller->document();
    if (m_running || !document)
        return;
    m_running = true;
    document->setCanSaveOrSync(false);
    m_edits = LGRDocumentEdits();
    m_edits.fill(*document);
    m_categoryModel->reload();
    const QList<LGREditingCategoryPtr> rows = m_edits.flatCategories();
    if (!rows.isEmpty())
        selectCategories({ rows.first() });
    const QSizeF size = LGRPreferences::sharedPreferences()->allAccountsCategoriesSectionSize();
    if (size.width() > 0 && size.height() > 0)
        resize(std::max(width(), static_cast<int>(size.width())), std::max(height(), static_cast<int>(size.height())));
    reloadCurrencies();
    // The sheet always opens on its categories page.
    m_mode->selectSegmentWithTag(Categories);
    m_pages->setCurrentIndex(Categories);
    open();
    m_categoriesOutline->setFocus();
}

void LGROptionsSheet::selectPage(int page)
{
    if (page < General || page > Currencies)
        return;
    if (page == m_pages->currentIndex()) {
        m_mode->selectSegmentWithTag(page);
        return;
    }
    if (m_pages->currentIndex() == Categories) {
        // Leaving the page ends a rename; a refused name keeps the editor and the page.
        m_categoriesOutline->setFocus();
        if (isEditingIn(m_categoriesOutline)) {
            m_mode->selectSegmentWithTag(Categories);
            return;
        }
    }
    m_mode->selectSegmentWithTag(page);
    m_pages->setCurrentIndex(page);
    if (page == Categories)
        m_categoriesOutline->setFocus();
    else if (page == Currencies)
        m_currenciesTable->setFocus();
}

int LGROptionsSheet::currentPage() const
{
    return m_pages->currentIndex();
}

void LGROptionsSheet::refreshWindow()
{
    m_controller->AccountsList_Redraw();
    m_controller->AccountBalance_Field_Update();
    m_controller->entryMenu_Categories_Menu_Populate();
    if (m_controller->reconcileUpdateBalances)
        m_controller->reconcileUpdateBalances();
    if (auto* list = m_controller->entryList_Outline())
        list->viewport()->update();
    if (auto* list = m_controller->reconcileList_Outline())
        list->viewport()->update();
}

bool LGROptionsSheet::allAccountsOptionsSheet_OK()
{
    if (!m_running)
        return false;
    if (m_pages->currentIndex() == Categories) {
        m_categoriesOutline->setFocus(); // ends a name being typed, which runs its checks
        if (isEditingIn(m_categoriesOutline))
            return false;
    }
    LGRAccountsDocument* document = m_controller->document();
    m_controller->cancelPendingSaveOrSync();
    QKErrorController* errors = QKErrorController::errorControllerForCurrentThread();
    const QKErrorItem scope = errors->beginErrorScopeDetails(QStringLiteral("allAccountsOptionsSheetOK"));
    const bool ok = LGRSaveDocumentEdits(*document, m_edits);
    errors->endErrorScope(scope);
    if (!ok) {
        // The document is as it was and the edits stand: OK may be pressed again once the cause is gone.
        if (showErrors)
            showErrors();
        return false;
    }
    LGRPreferences::sharedPreferences()->setAllAccountsCategoriesSectionSize(QSizeF(size()));
    finish();
    refreshWindow();
    m_controller->documentDidChange();
    accept();
    return true;
}

void LGROptionsSheet::allAccountsOptionsSheet_Cancel()
{
    if (!m_running)
        return;
    if (m_edits.isFilled())
        m_edits.cancel(*m_controller->document());
    finish();
    QDialog::reject();
}

void LGROptionsSheet::finish()
{
    m_running = false;
    m_categoriesOutline->reset();
    m_edits = LGRDocumentEdits();
    m_categoryModel->reload();
    m_currenciesModel->reload();
    m_controller->document()->setCanSaveOrSync(true);
}

void LGROptionsSheet::reject()
{
    allAccountsOptionsSheet_Cancel();
}

bool LGROptionsSheet::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (watched == m_categoriesOutline && (key == Qt::Key_Delete || key == Qt::Key_Backspace)
            && !isEditingIn(m_categoriesOutline)) {
            allAccountsOptionsSheet_Categories_Remove();
            return true;
        }
        if (watched == m_currenciesTable && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
            allAccountsOptionsSheet_Currencies_Edit();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// ---- Categories ---------------------------------------------------------------------------------------------------

QList<LGREditingCategoryPtr> LGROptionsSheet::selectedCategories() const
{
    // In row order: the tree is shown fully expanded, so the flat order is the row order.
    const QList<LGREditingCategoryPtr> flat = m_edits.flatCategories();
    QList<LGREditingCategoryPtr> selected;
    for (const QModelIndex& index : m_categoriesOutline->selectionModel()->selectedRows(0))
        if (auto category = m_categoryModel->categoryAt(index))
            selected.append(category);
    std::sort(selected.begin(), selected.end(),
        [&](const LGREditingCategoryPtr& a, const LGREditingCategoryPtr& b) { return flat.indexOf(a) < flat.indexOf(b); });
    return selected;
}

void LGROptionsSheet::selectCategories(const QList<LGREditingCategoryPtr>& categories)
{
    m_categoriesOutline->expandAll();
    m_categoriesOutline->selectionModel()->clearSelection();
    for (const auto& category : categories) {
        const QModelIndex index = m_categoryModel->indexOfCategory(category);
        if (!index.isValid())
            continue;
        m_categoriesOutline->selectionModel()->select(index, QItemSelectionModel::Select | QItemSelectionModel::Rows);
        m_categoriesOutline->scrollTo(index, QAbstractItemView::PositionAtCenter);
    }
    m_removeCategory->setEnabled(!selectedCategories().isEmpty());
}

void LGROptionsSheet::allAccountsOptionsSheet_Categories_Add()
{
    if (!m_running)
        return;
    const auto made = m_edits.addCategory(selectedCategories());
    m_categoryModel->reload();
    selectCategories({ made });
    const QModelIndex index = m_categoryModel->indexOfCategory(made);
    m_categoriesOutline->setCurrentIndex(index);
    m_categoriesOutline->edit(index);
}

void LGROptionsSheet::allAccountsOptionsSheet_Categories_Remove()
{
    if (!m_running)
        return;
    LGREditingCategoryPtr select;
    if (!LGRDocumentEditsPages::removeCategories(m_edits, selectedCategories(), runReplacementWindow, select))
        return;
    m_categoryModel->reload();
    selectCategories(select ? QList<LGREditingCategoryPtr> { select } : QList<LGREditingCategoryPtr>());
}

// ---- Currencies ---------------------------------------------------------------------------------------------------

QList<int> LGROptionsSheet::selectedCurrencyRows() const
{
    QList<int> rows;
    for (const QModelIndex& index : m_currenciesTable->selectionModel()->selectedRows())
        rows.append(index.row());
    std::sort(rows.begin(), rows.end());
    return rows;
}

void LGROptionsSheet::reloadCurrencies()
{
    const QList<int> selected = selectedCurrencyRows();
    m_currenciesModel->reload();
    for (int row : selected)
        if (row < m_currenciesModel->rowCount())
            m_currenciesTable->selectionModel()->select(
                m_currenciesModel->index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    allAccountsOptionsSheet_Currencies_SyncInterface();
}

void LGROptionsSheet::allAccountsOptionsSheet_Currencies_SyncInterface()
{
    const int count = static_cast<int>(selectedCurrencyRows().size());
    m_editCurrency->setEnabled(count == 1);
    m_removeCurrency->setEnabled(count >= 1);
    LGRDocumentEditsPages::fillBaseCurrencyMenu(m_baseCurrency, m_edits);
}

void LGROptionsSheet::allAccountsOptionsSheet_Currencies_Add()
{
    if (!m_running)
        return;
    auto currency = std::make_shared<LGREditingCurrency>();
    if (!runCurrencyEditor || runCurrencyEditor(currency) != 1)
        return;
    m_edits.currencies.append(currency);
    m_currenciesTable->clearSelection();
    reloadCurrencies();
    m_currenciesTable->selectRow(static_cast<int>(m_edits.currencies.size()) - 1);
    m_currenciesTable->scrollTo(m_currenciesTable->currentIndex(), QAbstractItemView::PositionAtCenter);
}

void LGROptionsSheet::allAccountsOptionsSheet_Currencies_Edit()
{
    const QList<int> rows = selectedCurrencyRows();
    if (!m_running || rows.size() != 1 || !runCurrencyEditor)
        return;
    if (runCurrencyEditor(m_edits.currencies.at(rows.first())) != 1)
        return;
    reloadCurrencies();
}

void LGROptionsSheet::allAccountsOptionsSheet_Currencies_Remove()
{
    const QList<int> rows = selectedCurrencyRows();
    if (!m_running)
        return;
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
    m_currenciesTable->clearSelection();
    reloadCurrencies();
    const int row = std::min(rows.first(), m_currenciesModel->rowCount() - 1);
    if (row >= 0)
        m_currenciesTable->selectRow(row);
}

void LGROptionsSheet::allAccountsOptionsSheet_Currencies_BaseCurrency(int index)
{
    if (!m_running || index < 0 || index >= m_edits.currencies.size())
        return;
    // Conversions between any two currencies stay as they were: every rate is divided by the new base's.
    m_edits.rebase(m_edits.currencies.at(index));
    reloadCurrencies();
}
