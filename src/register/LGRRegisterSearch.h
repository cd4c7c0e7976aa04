#pragma once

#include "register/LGRAccountEntryOutlineViewController.h"

#include <QBrush>
#include <QDate>
#include <QObject>
#include <QPointer>
#include <functional>
#include <optional>
#include <utility>

class LGRAccount;
class LGRAccountsDocumentController;
class LGRFilter;
class LGRQuickFilterField;
class QAction;
class LGRQuickFilterLabel;
class QMenu;
class QWidget;

// The search field and filter label above the register's entries list, above its reconcile list and above the
// all-accounts register's list: the text is looked for in one field of the entries (or in a general set of them), and
// the field's menu narrows the list by date range, resolved, tax-deductible and reconciled flags. The choices live in
// the current account (and its row of the document's database), or for the all-accounts register in the document
// (and its `general` row), the list is refilled from them, the selection from before filtering comes back when the
// user cancels, and the label shows the quick filters as icons with a tool tip naming them.
//
// Every item of the menus carries its integer tag as the action's data; the tag alone says what it does.
class LGRRegisterSearch : public QObject {
    Q_OBJECT
public:
    explicit LGRRegisterSearch(LGRAccountsDocumentController& controller);
    ~LGRRegisterSearch() override;

    // The window places these (each bar holds its list's label and field).
    LGRQuickFilterField* searchField() const { return m_entryField; }
    LGRQuickFilterField* reconcileSearchField() const { return m_reconcileField; }
    LGRQuickFilterLabel* filterLabel() const { return m_entryLabel; }
    LGRQuickFilterLabel* reconcileFilterLabel() const { return m_reconcileLabel; }
    QWidget* entrySearchBar() const { return m_entryBar; }
    QWidget* reconcileSearchBar() const { return m_reconcileBar; }
    // The all-accounts register's: its text and quick filters are the document's.
    LGRQuickFilterField* allAccountsSearchField() const { return m_allAccountsField; }
    LGRQuickFilterLabel* allAccountsFilterLabel() const { return m_allAccountsLabel; }
    QWidget* allAccountsSearchBar() const { return m_allAccountsBar; }
    // The menu template of a list's field.
    QMenu* menuTemplate(LGRQuickFilterField* field) const;

    // The quick filter items (fields, dates with the two submenus tagged -2 and -3, flags), added to the menu.
    static void addQuickFilterItems(QMenu* menu);
    // The item of the tag in the menu or its submenus; null when none has it.
    static QAction* itemWithTag(QMenu* menu, int tag);
    // The mark of an item: 1 on, 0 off, -1 mixed (a submenu holding a marked item).
    static int itemState(const QAction* item);
    static void setItemState(QAction* item, int state);

    // ---- The operations ----
    void Search_Field(const QString& text);
    void Search();
    void Filter_Menu(int tag);
    void Filter_Select(int tag);
    void Search_Cancel() { _Search_Cancel(); }
    void Filter_Cancel() { _Filter_Cancel(); }
    // The cancels other parts make after an edit: the earlier selection is dropped, not restored.
    void _Search_Cancel();
    void _Filter_Cancel();
    // The user's cancels: the selection from before filtering comes back once the list is refilled.
    void search_Cancel_Button();
    void filter_Cancel_MenuItem();
    void find_MenuItem(int tag);
    void PopulateFilterInterface();
    // The same with the filter the caller has just built from the current list's settings, not built again.
    void populateFilterInterface(const LGRFilter* built);
    void syncViewSearchOptionsMenu(QMenu* menu);
    void resetSearchFields();

    // The current account's entries through its entries or reconcile filter; empty without a current account.
    LGRAccountEntryList entryFilteredEntries() const;
    LGRAccountEntryList reconcileFilteredEntries() const;

    // Asks for the custom date range (start, end); none when cancelled. Runs the kit's date range panel unless
    // replaced (tests answer it).
    std::function<std::optional<std::pair<QDate, QDate>>(const QDate& from, const QDate& to)> askDateRange;

    // What the label's text and its icons are painted with while the application is active: the blue shading at
    // the text's height and at the icons'.
    static QBrush activeTextBrush();
    static QBrush activeIconBrush();

Q_SIGNALS:
    // The all-accounts register's list was refilled through its search: its buttons and balance follow.
    void allAccountsListRefilled();

private:
    struct Settings;
    bool registerShown() const;
    bool allAccountsShown() const;
    // A list whose search this is shows: an account's entries or reconcile list, or the all-accounts register's.
    bool listShown() const { return registerShown() || allAccountsShown(); }
    Settings currentSettings() const;
    bool isEntryList(const LGRAccountEntryOutlineViewController* list) const;
    LGRQuickFilterField* fieldOf(const LGRAccountEntryOutlineViewController* list) const;
    LGRQuickFilterLabel* labelOf(const LGRAccountEntryOutlineViewController* list) const;
    void writeFilterSettings(Settings& settings);
    void searchWith(const std::shared_ptr<LGRFilter>& filter);
    LGRAccountEntryList filteredWith(const Settings& settings, const LGRFilter* filter) const;
    void keepPreFilterSelection();
    void restoreAfter(void (LGRRegisterSearch::*cancel)());
    QWidget* makeBar(LGRQuickFilterField*& field, LGRQuickFilterLabel*& label, QMenu*& menu);

    LGRAccountsDocumentController& m_controller;
    QPointer<QWidget> m_entryBar;
    QPointer<QWidget> m_reconcileBar;
    QPointer<QWidget> m_allAccountsBar;
    LGRQuickFilterField* m_entryField = nullptr;
    LGRQuickFilterField* m_reconcileField = nullptr;
    LGRQuickFilterLabel* m_entryLabel = nullptr;
    LGRQuickFilterLabel* m_reconcileLabel = nullptr;
    LGRQuickFilterField* m_allAccountsField = nullptr;
    LGRQuickFilterLabel* m_allAccountsLabel = nullptr;
    QMenu* m_entryMenu = nullptr;
    QMenu* m_reconcileMenu = nullptr;
    QMenu* m_allAccountsMenu = nullptr;
};
