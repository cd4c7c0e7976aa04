#pragma once

#include "preferences/sheets/LGRCategoriesPage.h"
#include "preferences/sheets/LGRCurrenciesPage.h"
#include "preferences/sheets/LGRDocumentEdits.h"
#include "interface/views/VELMOutlineView.h"

#include <QDialog>
#include <QList>
#include <QSize>
#include <QVariantMap>
#include <functional>

class LGRAccountsDocument;
class LGRCategoryOutlineModel;
class LGRPreferences;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QKColorWell;
class QKSegmentedControl;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSlider;
class QTableView;
class QTreeView;
class VELMTabView;

// The preferences sheet: the application preferences on the general, date and entry tabs, and, while a document is
// open, its password, categories and currencies, edited on copies. A window of its own, run application-modally.
// While it is up the save/sync gate of every open document is held. OK writes the preferences file and saves the
// document's edits (LGRSaveDocumentEdits); a failure of either is shown and the sheet stays open. Cancel puts every
// preference back and writes nothing.
class LGRPreferencesSheet : public QDialog {
    Q_OBJECT
public:
    enum Tab { General = 0, Date = 1, Entry = 2, Security = 3, Categories = 4, Currencies = 5 };

    // The open documents in window order; the first is the one whose password, categories and currencies show.
    explicit LGRPreferencesSheet(const QList<LGRAccountsDocument*>& documents, QWidget* parent = nullptr);
    ~LGRPreferencesSheet() override;

    // The Preferences command: opens the sheet on the documents and runs it until OK or Cancel.
    static void PreferencesSheet_Open(const QList<LGRAccountsDocument*>& documents, QWidget* parent = nullptr);

    // The steps of a run, for callers that show the sheet without a modal loop (tests, the gallery).
    void begin();
    void PreferencesSheet_Populate();
    // false when the sheet stays open: the current tab refused to be left, or a write failed (errors shown).
    bool PreferencesSheet_OK();
    void PreferencesSheet_Cancel();
    bool isRunning() const { return m_running; }

    // Tab switching, as the mode control does it; false when the current tab refuses to be left (mismatched
    // passwords, a category name that cannot end its editing) or the tab cannot be chosen (no document).
    bool selectTab(Tab tab);
    Tab currentTab() const;
    bool tabIsEnabled(Tab tab) const;
    // The tab's identifier: "general", "date", "entry", "security", "categories" or "currencies".
    static QString tabIdentifier(Tab tab);
    VELMTabView* tabView() const { return m_tabs; }
    // The content a tab shows, at the size the window is fitted around.
    QWidget* tabContentView(Tab tab) const;

    // Replaced by tests: the replacement window and the currency editor.
    std::function<bool(LGRCategoryReplacementRequest& request)> runReplacementWindow;
    std::function<int(const std::shared_ptr<LGREditingCurrency>& currency)> runCurrencyEditor;
    // The remove-base window: the index among the remaining codes, or -1 for Cancel. Unset, a small window asks.
    std::function<int(const QStringList& codes)> chooseNewBase;
    // Where errors are shown; the error window unless a test collects them.
    std::function<void()> showErrors;

    LGRDocumentEdits& edits() { return m_edits; }
    LGRCategoriesPage* categoriesPage() const { return m_categoriesPage; }
    LGRCurrenciesPage* currenciesPage() const { return m_currenciesPage; }
    LGRCategoryOutlineModel* categoryModel() const { return m_categoriesPage->model(); }
    QTreeView* categoryOutline() const { return m_categoriesPage->outline(); }
    QTableView* currenciesTable() const { return m_currenciesPage->table(); }
    QComboBox* baseCurrencyButton() const { return m_currenciesPage->baseCurrencyButton(); }
    QLineEdit* passwordField() const { return m_password; }
    QLineEdit* confirmPasswordField() const { return m_confirmPassword; }
    QLabel* passwordAlertField() const { return m_passwordAlert; }
    QPushButton* okButton() const { return m_ok; }
    QPushButton* cancelButton() const { return m_cancel; }
    QCheckBox* checkForUpdatesButton() const { return m_checkForUpdates; }
    QKColorWell* debitsColorWell() const { return m_debitsColor; }
    QLabel* debitsSampleField() const { return m_debitsSample; }
    QLabel* dateSampleField(bool longFormat) const { return longFormat ? m_dateLongSample : m_dateShortSample; }
    QKSegmentedControl* modeControl() const { return m_mode; }

    void preferencesSheet_Categories_Add();
    void preferencesSheet_Categories_Remove();
    void preferencesSheet_Currencies_Add();
    void preferencesSheet_Currencies_Edit();
    void preferencesSheet_Currencies_Remove();
    void preferencesSheet_Currencies_BaseCurrency(int index);
    void preferencesSheet_PasswordValidate();

    // The smallest window of a list tab (categories, currencies), measured when the sheet opens with a document, with
    // room for 400 and 350 points of list; the other tabs fix the window to their content.
    QSize minimumWindowSize(Tab tab) const;
    QPushButton* internationalButton() const { return m_internationalButton; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    QWidget* buildGeneralTab();
    QWidget* buildDateTab();
    QWidget* buildEntryTab();
    QWidget* buildSecurityTab();
    QWidget* buildCategoriesTab();
    QWidget* buildCurrenciesTab();
    void storeValues();
    // Gives every tab's content its size before the window is fitted to the first one: the settings tabs the size
    // their layout asks for at one common width, the list tabs the size they were last left at (at least their
    // measured minimum, which becomes the preference's lower bound).
    void sizeTabContents();
    bool tabCanExit(Tab tab);
    // What entering a tab asks of the window once the tab view has put the tab in: fixed to the settings tabs' frame,
    // resizable above the measured minimum on the list tabs.
    void tabEntered(Tab tab);
    void storeSectionSize(Tab tab);
    void finish();
    void setGates(bool canSaveOrSync);
    void updateSamples(const std::shared_ptr<LGRCurrency>& currency);
    void fillFontMenu(QComboBox* menu, const QString& stored);

    QList<LGRAccountsDocument*> m_documents;
    LGRAccountsDocument* m_document = nullptr;
    LGRDocumentEdits m_edits;
    QVariantMap m_savedPreferences;
    bool m_running = false;

    QKSegmentedControl* m_mode;
    VELMTabView* m_tabs;
    QPushButton* m_ok;
    QPushButton* m_cancel;
    // General
    QRadioButton* m_dateShort;
    QRadioButton* m_dateLong;
    QLabel* m_dateShortSample;
    QLabel* m_dateLongSample;
    QCheckBox* m_saveFilterSettings;
    QCheckBox* m_quitWhenDocumentIsClosed;
    QCheckBox* m_checkForUpdates;
    // Colours and fonts
    QKColorWell* m_debitsColor;
    QKColorWell* m_depositsColor;
    QLabel* m_debitsSample;
    QLabel* m_depositsSample;
    QCheckBox* m_useColorsForBalances;
    QCheckBox* m_useColorsForSummaryBalances;
    QKColorWell* m_gridColor;
    QKColorWell* m_rowColor1;
    QKColorWell* m_rowColor2;
    QSlider* m_futureAlpha;
    QComboBox* m_entryFont;
    QComboBox* m_entryFontSize;
    QComboBox* m_accountsFont;
    QComboBox* m_accountsFontSize;
    // Entry
    QCheckBox* m_automaticallyEnterDecimalSeparator;
    QCheckBox* m_showMatchingItems;
    QCheckBox* m_automaticallyPopUp;
    QCheckBox* m_expandAfterSplitting;
    QCheckBox* m_entryRemoveConfirm;
    QCheckBox* m_numberChecks;
    QCheckBox* m_autofillCategories;
    QCheckBox* m_askToChangeCase;
    QButtonGroup* m_whenAdding;
    QButtonGroup* m_whenChanging;
    QButtonGroup* m_filterBehavior;
    QButtonGroup* m_defaultDate;
    QCheckBox* m_speakEntries;
    QButtonGroup* m_speakStyle;
    QDoubleSpinBox* m_pauseBetweenSpokenEntries;
    QCheckBox* m_speakAmounts;
    // Security
    QLineEdit* m_password;
    QLineEdit* m_confirmPassword;
    QLabel* m_passwordAlert;
    // Date
    QLabel* m_internationalLabel;
    QPushButton* m_internationalButton;
    // Window sizes of the list tabs
    QSize m_categoriesMinimumWindowSize;
    QSize m_currenciesMinimumWindowSize;
    // Categories and currencies
    LGRCategoriesPage* m_categoriesPage;
    LGRCurrenciesPage* m_currenciesPage;
};
