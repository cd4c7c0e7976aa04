/*
 * Runs the document options sheet over one shared set of edits. The constructor stacks the pages
 * and wires their questions to replaceable hooks. allAccountsOptions_Edit fills m_edits, raises
 * m_running and closes the document's save gate before the sheet shows. From then on OK stores the
 * edits or Cancel drops them; both pass through finish, which undoes that setup, and then through
 * done, which ends the sheet. Outside such a run m_running is false, and the editing commands, OK
 * and Cancel do nothing.
 */
#include "register/accounts/LGROptionsSheet.h"

#include "preferences/LGRPreferences.h"
#include "preferences/sheets/LGRCategoriesPage.h"
#include "preferences/sheets/LGRCategoryOutlineModel.h"
#include "preferences/sheets/LGRCurrenciesPage.h"
#include "interface/views/VELMListKeys.h"
#include "preferences/sheets/LGRRemoveCategoryController.h"
#include "document/LGRAccountsDocument.h"
#include "foundation/QKErrorController.h"
#include "interface/controls/QKSegmentedControl.h"
#include "interface/views/VELMOutlineView.h"
#include "interface/views/VELMSheetService.h"
#include "register/LGRAccountEntryOutlineView.h"
#include "register/LGRAccountsDocumentController.h"
#include "register/LGRRegisterControls.h"
#include "register/accounts/LGRAccountCommands.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>
#include <QVBoxLayout>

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
    // A segment's tag doubles as the page's index in the stack, so the pages below must be added
    // in the order of the Page enum: tag 2 shows the third page, the currencies.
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
    // Both editing pages are built on the sheet's own m_edits, so whoever refills or clears that
    // member must reload both pages afterwards.
    m_categoriesPage = new LGRCategoriesPage(m_edits);
    m_categoriesPage->setObjectName("allAccountsOptionsSheet_Categories_View");
    m_categoriesPage->outline()->setObjectName("allAccountsOptionsSheet_Categories_Outline");
    m_categoriesPage->removeButton()->setObjectName("allAccountsOptionsSheet_Categories_Delete_Button");
    m_pages->addWidget(m_categoriesPage);
    m_currenciesPage = new LGRCurrenciesPage(m_edits);
    m_currenciesPage->table()->setObjectName("allAccountsOptionsSheet_Currencies_Table");
    m_currenciesPage->baseCurrencyButton()->setObjectName("allAccountsOptionsSheet_Currencies_BaseCurrency_Button");
    m_currenciesPage->editButton()->setObjectName("allAccountsOptionsSheet_Currencies_Edit_Button");
    m_currenciesPage->removeButton()->setObjectName("allAccountsOptionsSheet_Currencies_Remove_Button");
    m_pages->addWidget(m_currenciesPage);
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
        return LGRCurrenciesPage::runSharedEditor(m_edits, currency);
    };
    // The pages ask through the sheet's windows, which tests answer instead of a person.
    m_categoriesPage->runReplacementWindow
        = [this](LGRCategoryReplacementRequest& request) { return runReplacementWindow && runReplacementWindow(request); };
    // The hook is looked up when the page asks, not now, so one replaced after construction still
    // takes effect. With no hook set the answer is 0.
    m_currenciesPage->runCurrencyEditor = [this](const std::shared_ptr<LGREditingCurrency>& currency) {
        return runCurrencyEditor ? runCurrencyEditor(currency) : 0;
    };
    // The capture copies the page's own chooser before this assignment replaces it. Without the
    // copy the fallback would call this same lambda again without end.
    m_currenciesPage->chooseNewBase = [this, ask = m_currenciesPage->chooseNewBase](const QStringList& codes) {
        return chooseNewBase ? chooseNewBase(codes) : ask(codes);
    };
    showErrors = [this] { QKErrors::displayErrorsForParentWindow(this); };
    // The keys of the sheet's lists: Delete in the categories, Return in the currencies.
    auto* listKeys = new VELMListKeys(this);
    m_categoriesPage->answerListKeys(*listKeys);
    m_currenciesPage->answerListKeys(*listKeys);
    resize(560, 420);
}

LGROptionsSheet::~LGROptionsSheet()
{
    // A sheet destroyed while it runs still has to hand back its new identities and reopen the
    // save gate, so the controller and its document must outlive it.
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

// ---- Running ------------------------------------------------------------------------------------------------------

void LGROptionsSheet::allAccountsOptions_Edit()
{
    LGRAccountsDocument* document = m_controller->document();
    // A second call during a run would refill m_edits and lose what was edited so far.
    if (m_running || !document)
        return;
    m_running = true;
    document->setCanSaveOrSync(false);
    m_edits = LGRDocumentEdits();
    m_edits.fill(*document);
    m_categoriesPage->reload();
    m_currenciesPage->reload();
    // The sheet always opens on its categories page, whose list comes back at the size it was left with.
    m_mode->selectSegmentWithTag(Categories);
    // The index is set directly because selectPage returns early when the categories page is
    // already current, and would otherwise first try to end a rename.
    m_pages->setCurrentIndex(Categories);
    VELMSheetService::beginSheet(this, m_controller->window());
    fitToPage(Categories);
    // The stored size is that of the list page, not of the sheet, so the difference between the
    // two is added back. If the sheet is 560 by 420 and the page 536 by 330, the difference is 24
    // by 90, and a stored 600 by 400 opens the sheet at 624 by 490. Sizes that are empty or beyond
    // 4000 are ignored.
    const QSizeF stored = LGRPreferences::sharedPreferences()->allAccountsCategoriesSectionSize();
    if (stored.width() > 0 && stored.height() > 0 && stored.width() <= 4000 && stored.height() <= 4000) {
        layout()->activate();
        const QSize chrome = size() - m_categoriesPage->size();
        resize((stored.toSize() + chrome).expandedTo(minimumSize()));
    }
    m_categoriesPage->outline()->setFocus();
}

void LGROptionsSheet::fitToPage(int page)
{
    // Only the categories list grows with the sheet; the other pages keep the size the sheet has.
    setMinimumSize(0, 0);
    // Lifting both limits first undoes the fixed size an earlier page may have left, which would
    // otherwise hold the categories page too.
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    if (page != Categories) {
        setFixedSize(size());
        return;
    }
    // Activating the layout brings the page's geometry up to date before it is measured against
    // the sheet.
    layout()->activate();
    const QSize chrome = size() - m_categoriesPage->size();
    // The list gets at least 452 by 252. With 24 by 90 around it the sheet's minimum is 476 by
    // 342, or more where the layout itself needs more.
    setMinimumSize((QSize(452, 252) + chrome).expandedTo(layout()->totalMinimumSize()));
    setMaximumSize(10000, 10000);
    if (width() < minimumWidth() || height() < minimumHeight())
        resize(size().expandedTo(minimumSize()));
}

void LGROptionsSheet::selectPage(int page)
{
    if (page < General || page > Currencies)
        return;
    if (page == m_pages->currentIndex()) {
        // The page stays, but the control is set again so that it agrees with the stack.
        m_mode->selectSegmentWithTag(page);
        return;
    }
    if (m_pages->currentIndex() == Categories) {
        // Leaving the page ends a rename; a refused name keeps the editor and the page.
        if (!m_categoriesPage->endEditing()) {
            m_mode->selectSegmentWithTag(Categories);
            return;
        }
    }
    m_mode->selectSegmentWithTag(page);
    m_pages->setCurrentIndex(page);
    fitToPage(page);
    if (page == Categories)
        m_categoriesPage->outline()->setFocus();
    else if (page == Currencies)
        m_currenciesPage->table()->setFocus();
}

int LGROptionsSheet::currentPage() const
{
    return m_pages->currentIndex();
}

// Called after a successful save, when views outside the sheet may still show the old categories
// and currencies. Either list may be absent, hence the checks.
void LGROptionsSheet::refreshWindow()
{
    m_controller->AccountsList_Redraw();
    m_controller->AccountBalance_Field_Update();
    m_controller->entryMenu_Categories_Menu_Populate();
    Q_EMIT m_controller->reconcileBalancesNeedUpdate();
    if (auto* list = m_controller->controls()->entryList_Outline())
        list->viewport()->update();
    if (auto* list = m_controller->controls()->reconcileList_Outline())
        list->viewport()->update();
    LGRAccountCommands::of(*m_controller).documentOptionsDidChange();
}

bool LGROptionsSheet::allAccountsOptionsSheet_OK()
{
    if (!m_running)
        return false;
    // Ends a name being typed, which runs its checks.
    if (m_pages->currentIndex() == Categories && !m_categoriesPage->endEditing())
        return false;
    LGRAccountsDocument* document = m_controller->document();
    m_controller->cancelPendingSaveOrSync();
    QKErrorController* errors = QKErrorController::errorControllerForCurrentThread();
    // The scope encloses just the save and is closed on success and failure alike, before any
    // errors are shown.
    const QKErrorItem scope = errors->beginErrorScopeDetails(QStringLiteral("allAccountsOptionsSheetOK"));
    const bool ok = LGRSaveDocumentEdits(*document, m_edits);
    errors->endErrorScope(scope);
    if (!ok) {
        // The document is as it was and the edits stand: OK may be pressed again once the cause is gone.
        if (showErrors)
            showErrors();
        return false;
    }
    // The stack gives every page the same place, so the list's size is known on any page.
    LGRPreferences::sharedPreferences()->setAllAccountsCategoriesSectionSize(QSizeF(m_categoriesPage->size()));
    // Ending the run before accept means that a Cancel reached while the sheet closes finds
    // m_running false and leaves the stored edits alone. It also reopens the save gate before
    // documentDidChange is called.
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
    // This must come before finish, which replaces m_edits with an empty set and so forgets which
    // identities to hand back.
    if (m_edits.isFilled())
        m_edits.cancel(*m_controller->document());
    finish();
    // The base class is named on purpose: this class's reject would come back here, find m_running
    // false and return with the sheet still open.
    QDialog::reject();
}

// Shared end of OK and Cancel. The edits are emptied before the pages reload, so the pages show
// nothing of the finished run.
void LGROptionsSheet::finish()
{
    m_running = false;
    m_edits = LGRDocumentEdits();
    m_categoriesPage->reload();
    m_currenciesPage->reload();
    m_controller->document()->setCanSaveOrSync(true);
}

// Escape and the window's close button arrive here in a QDialog, so they are treated like the
// Cancel button.
void LGROptionsSheet::reject()
{
    allAccountsOptionsSheet_Cancel();
}

// Both accept and QDialog::reject end in this virtual method, so it is the one place that has to
// end the sheet.
void LGROptionsSheet::done(int result)
{
    // The kit's own sheet slides away before the answer is given.
    VELMSheetService::endSheet(this);
    QDialog::done(result);
}

// ---- Categories and currencies ------------------------------------------------------------------------------------

QList<LGREditingCategoryPtr> LGROptionsSheet::selectedCategories() const
{
    return m_categoriesPage->selectedCategories();
}

void LGROptionsSheet::selectCategories(const QList<LGREditingCategoryPtr>& categories)
{
    m_categoriesPage->selectCategories(categories);
}

// Like the other editing commands below, this needs a run: before and after one, m_edits is empty
// and there is nothing to change.
void LGROptionsSheet::allAccountsOptionsSheet_Categories_Add()
{
    if (m_running)
        m_categoriesPage->addCategory();
}

void LGROptionsSheet::allAccountsOptionsSheet_Categories_Remove()
{
    if (m_running)
        m_categoriesPage->removeCategories();
}

QList<int> LGROptionsSheet::selectedCurrencyRows() const
{
    return m_currenciesPage->selectedRows();
}

void LGROptionsSheet::allAccountsOptionsSheet_Currencies_Add()
{
    if (m_running)
        m_currenciesPage->addCurrency();
}

void LGROptionsSheet::allAccountsOptionsSheet_Currencies_Edit()
{
    if (m_running)
        m_currenciesPage->editCurrency();
}

// If the base currency is among those removed, the new one is asked for through chooseNewBase.
void LGROptionsSheet::allAccountsOptionsSheet_Currencies_Remove()
{
    if (m_running)
        m_currenciesPage->removeCurrencies();
}

// The new base is set in the copies and reaches the document when OK saves them; Cancel leaves the
// document's base as it was.
void LGROptionsSheet::allAccountsOptionsSheet_Currencies_BaseCurrency(int index)
{
    if (m_running)
        m_currenciesPage->setBaseCurrency(index);
}
