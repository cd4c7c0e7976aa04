#pragma once

#include "app/sheets/LGRDocumentEdits.h"

#include <QAbstractTableModel>
#include <QDialog>
#include <functional>
#include <memory>

class LGRAccountsDocumentController;
class LGRCategoryOutlineModel;
class QComboBox;
class QKSegmentedControl;
class QPushButton;
class QStackedWidget;
class QTableView;
class VELMOutlineView;

// The currencies of the options sheet's edits as a table: code, description, rate against the base (five decimals,
// right-aligned), a check mark for a currency in use; the base currency's row in bold.
class LGROptionsCurrenciesModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit LGROptionsCurrenciesModel(LGRDocumentEdits& edits, QObject* parent = nullptr);
    void reload();
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    LGRDocumentEdits& m_edits;
};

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
    void allAccountsOptionsSheet_Currencies_SyncInterface();

    LGRDocumentEdits& edits() { return m_edits; }
    QKSegmentedControl* modeControl() const { return m_mode; }
    VELMOutlineView* categoriesOutline() const { return m_categoriesOutline; }
    LGRCategoryOutlineModel* categoryModel() const { return m_categoryModel; }
    QPushButton* categoriesRemoveButton() const { return m_removeCategory; }
    QTableView* currenciesTable() const { return m_currenciesTable; }
    QComboBox* baseCurrencyButton() const { return m_baseCurrency; }
    QPushButton* currenciesEditButton() const { return m_editCurrency; }
    QPushButton* currenciesRemoveButton() const { return m_removeCurrency; }
    QPushButton* okButton() const { return m_ok; }
    QPushButton* cancelButton() const { return m_cancel; }

    // Windows the sheet asks; tests answer them instead of a person.
    std::function<bool(LGRCategoryReplacementRequest& request)> runReplacementWindow;
    std::function<int(const std::shared_ptr<LGREditingCurrency>& currency)> runCurrencyEditor;
    // The index among the remaining codes of the new base when the base is removed; −1 cancels.
    std::function<int(const QStringList& codes)> chooseNewBase;
    std::function<void()> showErrors;

    void selectCategories(const QList<LGREditingCategoryPtr>& categories);
    QList<LGREditingCategoryPtr> selectedCategories() const;
    QList<int> selectedCurrencyRows() const;

protected:
    void reject() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildGeneralPage();
    QWidget* buildCategoriesPage();
    QWidget* buildCurrenciesPage();
    void reloadCurrencies();
    void finish();
    void refreshWindow();

    LGRAccountsDocumentController* m_controller;
    LGRDocumentEdits m_edits;
    bool m_running = false;
    QKSegmentedControl* m_mode = nullptr;
    QStackedWidget* m_pages = nullptr;
    VELMOutlineView* m_categoriesOutline = nullptr;
    LGRCategoryOutlineModel* m_categoryModel = nullptr;
    QPushButton* m_removeCategory = nullptr;
    QTableView* m_currenciesTable = nullptr;
    LGROptionsCurrenciesModel* m_currenciesModel = nullptr;
    QComboBox* m_baseCurrency = nullptr;
    QPushButton* m_editCurrency = nullptr;
    QPushButton* m_removeCurrency = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
};
