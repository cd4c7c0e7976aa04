#pragma once

#include <QMenu>
#include <QObject>
#include <QPointer>
#include <QString>

class LGRAccountsDocumentController;
class LGRAccountEntryOutlineView;
class LGRRegisterSearch;
class QAction;
class QKAlert;

// The View menu of the register window: the tabs, the list's columns shown and hidden, sorting by a column, fitting
// and resetting the columns, expanding and collapsing every split entry, the search options and the hidden accounts.
// Items carry their tags as the actions' data; the Columns and Sort By submenus are marked when they open.
class LGRRegisterViewMenu : public QObject {
    Q_OBJECT
public:
    LGRRegisterViewMenu(LGRAccountsDocumentController& controller, LGRRegisterSearch* search);

    // Adds the items to the menu (the window's own View menu).
    void populate(QMenu* menu);
    QMenu* menu() const { return m_menu; }
    QMenu* columnsMenu() const { return m_columns; }
    QMenu* sortByMenu() const { return m_sortBy; }
    QMenu* searchOptionsMenu() const { return m_searchOptions; }
    QMenu* accountsListMenu() const { return m_accountsList; }

    // The column identifier of a Columns or Sort By tag (0-14); empty for any other tag.
    static QString identifierOfTag(int tag);

    void viewMenu(int tag);
    void viewMenu_Columns(int tag);
    void viewMenu_SortBy(int tag);
    void menuNeedsUpdate(QMenu* menu);
    void ViewMenu_Columns_Populate();
    void ViewMenu_SortBy_Populate();
    void ViewMenu_ResetColumns();
    void ViewMenu_GatherColumns();
    void setExpandedForEntries(bool expand);
    void toggleHiddenAccounts();

    // The confirmation now waiting for an answer (tests answer it), or null.
    QKAlert* presentedAlert() const { return m_alert; }

private:
    // 0 entries, 1 reconcile, 2 schedules, 3 summary; -1 while the all-accounts register is shown.
    int modeTag() const;
    void retitleHiddenAccountsItem();

    LGRAccountsDocumentController& m_controller;
    LGRRegisterSearch* m_search;
    QPointer<QMenu> m_menu;
    QPointer<QMenu> m_columns;
    QPointer<QMenu> m_sortBy;
    QPointer<QMenu> m_searchOptions;
    QPointer<QMenu> m_accountsList;
    QPointer<QKAlert> m_alert;
};
