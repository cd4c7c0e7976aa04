#pragma once

#include "preferences/sheets/LGRCategoriesPage.h"
#include "preferences/sheets/LGRCurrenciesPage.h"
#include "preferences/sheets/LGRDocumentEdits.h"
#include "interface/views/VELMOutlineView.h"

#include <QDialog>
#include <functional>
#include <memory>

class LGRAccountsDocumentController;
class LGRCategoryOutlineModel;
class QKSegmentedControl;
class QPushButton;
class QStackedWidget;
class QTableView;

// The register window's sheet for what belongs to the whole document: the category tree and the currencies with the
// base currency. It edits copies (LGRDocumentEdits); OK saves them through the same save as the application's
// preferences sheet, in one savepoint, and stays open showing the errors when that fails; Cancel hands back the
// identities given to new categories. The document's save/sync gate is held while the sheet is up.
class LGROptionsSheet : public QDialog {
    Q_OBJECT
public:
    enum Page { General = 0, Categories = 1, Currencies = 2 };

    explicit LGROptionsSheet(LGRAccountsDocumentController* controller);
    ~LGROptionsSheet() override;

    // Entry point of the Account menu: fills the copies, opens on the categories page.
    void allAccountsOptions_Edit();
    bool allAccountsOptionsSheet_OK();
    void allAccountsOptionsSheet_Cancel();
    bool isRunning() const { return m_running; }

    void selectPage(int page);
    int currentPage() const;

    void allAccountsOptionsSheet_Categories_Add();
    void allAccountsOptionsSheet_Categories_Remove();
    void allAccountsOptionsSheet_Currencies_Add();
    void allAccountsOptionsSheet_Currencies_Edit();
    void allAccountsOptionsSheet_Currencies_Remove();
    void allAccountsOptionsSheet_Currencies_BaseCurrency(int index);

    LGRDocumentEdits& edits() { return m_edits; }
    QKSegmentedControl* modeControl() const { return m_mode; }
    LGRCategoriesPage* categoriesPage() const { return m_categoriesPage; }
    LGRCurrenciesPage* currenciesPage() const { return m_currenciesPage; }
    VELMOutlineView* categoriesOutline() const { return m_categoriesPage->outline(); }
    LGRCategoryOutlineModel* categoryModel() const { return m_categoriesPage->model(); }
    QTableView* currenciesTable() const { return m_currenciesPage->table(); }
    QPushButton* okButton() const { return m_ok; }
    QPushButton* cancelButton() const { return m_cancel; }

    // Windows the sheet asks; tests answer them instead of a person.
    std::function<bool(LGRCategoryReplacementRequest& request)> runReplacementWindow;
    std::function<int(const std::shared_ptr<LGREditingCurrency>& currency)> runCurrencyEditor;
    // The index among the remaining codes of the new base when the base is removed; −1 cancels. Unset, a small
    // window asks.
    std::function<int(const QStringList& codes)> chooseNewBase;
    std::function<void()> showErrors;

    void selectCategories(const QList<LGREditingCategoryPtr>& categories);
    QList<LGREditingCategoryPtr> selectedCategories() const;
    QList<int> selectedCurrencyRows() const;

protected:
    void reject() override;
    void done(int result) override;

private:
    QWidget* buildGeneralPage();
    // The categories page lets the sheet grow above a least size for its list; the others fix it where it is.
    void fitToPage(int page);
    void finish();
    void refreshWindow();

    LGRAccountsDocumentController* m_controller;
    LGRDocumentEdits m_edits;
    bool m_running = false;
    QKSegmentedControl* m_mode = nullptr;
    QStackedWidget* m_pages = nullptr;
    LGRCategoriesPage* m_categoriesPage = nullptr;
    LGRCurrenciesPage* m_currenciesPage = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
};
