#pragma once

#include "output/contacts/QKContactsList.h"

#include <QAbstractTableModel>
#include <QDialog>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <optional>

class QFileSystemWatcher;
class QLabel;
class QLineEdit;
class QProgressBar;
class QTableView;

// The picker's rows as a table: "name" (once per person, the bold part drawn bold), "address" and "picture".
class QKContactsTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { Name, Address, Picture };
    enum Role { BoldRangeRole = Qt::UserRole + 1 };
    explicit QKContactsTableModel(QObject* parent = nullptr);
    void setRows(const QList<QKContactEntry>& rows);
    const QList<QKContactEntry>& rows() const { return m_rows; }
    void setBaseRowHeight(int height) { m_baseRowHeight = height; }
    int heightOfRow(int row) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    QList<QKContactEntry> m_rows;
    int m_baseRowHeight = 17;
};

// The contacts picker: the people of the user's address book (the vCard files of a folder, read only) with their
// postal addresses, grouped under initial letters, a search field narrowing the list as the user types and a count.
// It is a window of its own that announces each selected contact, or a modal picker answering the chosen row.
// Changes to the folder are picked up: a burst of changes rebuilds the list once, three seconds after the first.
class QKContactsController : public QWidget {
    Q_OBJECT
public:
    static const QString contactSelectedNotification;

    explicit QKContactsController(QWidget* parent = nullptr);
    ~QKContactsController() override;
    static QKContactsController* sharedContactsController();

    // The folder of vCard files; by default "contacts" in the user's data folder.
    static QString defaultContactsFolder();
    void setContactsFolder(const QString& folder);
    QString contactsFolder() const { return m_folder; }
    void setNameOrdering(QKContactsList::NameOrdering ordering) { m_ordering = ordering; }

    void preShowPrep();
    void showWindow();
    // The modal picker: the chosen person row, or none for Cancel.
    std::optional<QKContactEntry> runModal();
    // Rebuilds the full list from the folder; false (logged, the alert shown) when it cannot be read.
    bool buildContactsList();
    // Filters the shown rows by the search field's text.
    void searchFieldUpdated();
    void handleABDatabaseChanged();

    // How many times the full list was built, for those watching the work it does.
    int buildCount() const { return m_builds; }
    bool changePending() const { return m_changeTimer.isActive() || m_changeWaiting; }
    QLineEdit* searchField() const { return m_search; }
    QLabel* contactCount() const { return m_count; }
    QTableView* contactsTable() const { return m_table; }
    QKContactsTableModel* model() const { return m_model; }
    const QKContactsList::Search& search() const { return m_searchState; }
    QDialog* modalWindow() const { return m_modal; }
    // The alert shown when the folder cannot be read; tests answer it themselves.
    std::function<void(const QString& statement, const QString& message)> accessAlert;

Q_SIGNALS:
    void contactSelected(const QKContactEntry& entry);

protected:
    bool event(QEvent* event) override;

private:
    void ABDatabaseChanged();
    void watchFolder();
    void updateTableRowHeights();
    void selectionDidChange();
    void modalDoubleClicked(const QModelIndex& index);

    QString m_folder;
    QKContactsList::NameOrdering m_ordering = QKContactsList::FirstNameFirst;
    QKContactsList::Search m_searchState;
    QLineEdit* m_search;
    QLabel* m_count;
    QProgressBar* m_updating;
    QTableView* m_table;
    QKContactsTableModel* m_model;
    QFileSystemWatcher* m_watcher;
    QTimer m_changeTimer;
    bool m_changeWaiting = false;
    bool m_ignoreSelectionChange = false;
    int m_builds = 0;
    QPointer<QDialog> m_modal;
};
