#pragma once

#include "foundation/UIID.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QList>
#include <QPair>
#include <memory>

class LGRAccount;
class LGRAccountPreferences;
class LGRAccountSchedule;
class LGRAccountsDocument;
class QTableView;

// The schedules tab's table: an account's schedules with their next dates, sorted by the column whose header was
// clicked, with the sort column, direction and the selected schedules' identities kept in the account's view state
// under "schedule", so the same schedules stay selected across re-sorts, reloads and account switches. Read-only:
// schedules change through the sheets, the commands and paste. Main thread only.
class LGRScheduleTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { DateColumn, DescriptionColumn, TypeColumn, AmountColumn, ToFromColumn, CategoryColumn, ColumnCount };
    static QString identifierOfColumn(int column);
    static int columnOfIdentifier(const QString& identifier);
    // The sort keys: "date" 1, "type" 2, "description" 3, "amount" 4, "toFrom" 6, "category" 8, others 0.
    static int sortKeyOfIdentifier(const QString& identifier);

    explicit LGRScheduleTableModel(QObject* parent = nullptr);
    ~LGRScheduleTableModel() override;

    void setDocument(LGRAccountsDocument* document) { m_document = document; }
    LGRAccountsDocument* document() const { return m_document; }
    void setAccount(LGRAccount* account) { m_account = account; }
    LGRAccount* account() const { return m_account; }
    // The table whose selection this model keeps; the model becomes its model.
    void setTableView(QTableView* tableView);
    QTableView* tableView() const { return m_tableView; }
    void setTableIdentifier(const QString& identifier) { m_tableIdentifier = identifier; }

    // Stores the view state (none clears it), then shows its sort order and selection.
    void setAccountPreferences(std::shared_ptr<LGRAccountPreferences> preferences);
    std::shared_ptr<LGRAccountPreferences> accountPreferences() const { return m_preferences; }
    void setSchedules(const QList<std::shared_ptr<LGRAccountSchedule>>& schedules);
    const QList<std::shared_ptr<LGRAccountSchedule>>& schedules() const { return m_schedules; }
    void removeSchedule(const std::shared_ptr<LGRAccountSchedule>& schedule);

    std::shared_ptr<LGRAccountSchedule> rowToSchedule(int row) const;
    std::shared_ptr<LGRAccountSchedule> selectedSchedule() const;
    QList<std::shared_ptr<LGRAccountSchedule>> selectedSchedules() const;
    QList<UIID> selectedSchedulesIdees() const;
    void selectRow(int row);
    void selectRows(const QList<int>& rows);
    void selectSchedule(const std::shared_ptr<LGRAccountSchedule>& schedule);
    void selectSchedules(const QList<std::shared_ptr<LGRAccountSchedule>>& schedules);

    // A header click: saves the selection, flips the direction, sorts by the column, restores the selection, and
    // stores the sort in the document's record of the account (then announces sortStored).
    void clickedTableColumn(int column);
    void sortByColumnIdentifierDescending(const QString& identifier, bool descending);
    void sortByDescending(int key, bool descending);
    void restoreSelectionFromPreferences();
    // The saved sort column, falling back to the first column (then saved).
    QString sortColumnIdentifier();
    void redraw();

    // The columns in the order the table shows them, each with the width the person gave it (-1 where the table
    // chose it).
    QList<QPair<QString, int>> shownColumns() const;
    // The selected row the table answers to (the current one when it is selected, else the first), -1 with none.
    int selectedRow() const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

Q_SIGNALS:
    // The sort chosen by a header click is in the document's record of the account, to be saved with it.
    void sortStored();
    // The person moved or sized a column, or changed the selection.
    void viewChanged();

private:
    void storeSortInDocument();
    // The columns' order and widths from the view state; the table's own order and widths where it keeps none.
    void applyColumnsFromPreferences();
    QString cellText(const LGRAccountSchedule& schedule, int column) const;
    void showSortIndicator();

    LGRAccountsDocument* m_document = nullptr;
    LGRAccount* m_account = nullptr;
    QTableView* m_tableView = nullptr;
    std::shared_ptr<LGRAccountPreferences> m_preferences;
    QList<std::shared_ptr<LGRAccountSchedule>> m_schedules;
    QString m_tableIdentifier = QStringLiteral("schedule");
    // While the program itself lays out or selects: nothing the person did.
    bool m_applying = false;
    // The widths the person gave the columns, by column, as last told.
    QHash<int, int> m_givenWidths;
};
