#pragma once

#include "model/LGRAccountEntry.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QFont>
#include <QHash>
#include <functional>
#include <memory>

class LGRAccount;
class LGRAccountPreferences;
class LGRCurrency;

// The reminder sheet's list: the due scheduled occurrences in the order they arrive (by date), which of them are
// marked to be committed (the skipped ones stay among the marks after leaving the list), totals in one base currency,
// and the few edits the list allows in place. Membership goes by object: every occurrence of one schedule carries
// the schedule's identity, so identities cannot tell them apart. Main thread only.
class LGRScheduleReminderDataSource : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column {
        CommitColumn,
        DateColumn,
        CheckColumn,
        TypeColumn,
        DescriptionColumn,
        ToFromColumn,
        AmountColumn,
        AccountColumn,
        ColumnCount
    };
    static QString identifierOfColumn(int column);
    static int columnOfIdentifier(const QString& identifier);

    explicit LGRScheduleReminderDataSource(QObject* parent = nullptr);
    ~LGRScheduleReminderDataSource() override;

    // The currency of the totals; none stands for the document's currency, asked of the provider.
    void setBaseCurrency(std::shared_ptr<LGRCurrency> currency) { m_baseCurrency = std::move(currency); }
    void setDocumentCurrencyProvider(std::function<std::shared_ptr<LGRCurrency>()> provider)
    {
        m_documentCurrency = std::move(provider);
    }
    std::shared_ptr<LGRCurrency> baseCurrency() const;
    void setAccountPreferences(LGRAccountPreferences* preferences) { m_preferences = preferences; }
    void setTableIdentifier(const QString& identifier) { m_tableIdentifier = identifier; }

    // Replaces the list and the marks: occurrences dated today or earlier start marked.
    void setEntries(const LGRAccountEntryList& entries);
    const LGRAccountEntryList& entries() const { return m_entries; }
    const LGRAccountEntryList& entriesToCommit() const { return m_entriesToCommit; }
    bool isEntryCommitted(const std::shared_ptr<LGRAccountEntry>& entry) const;
    void commitEntry(const std::shared_ptr<LGRAccountEntry>& entry);
    void uncommitEntry(const std::shared_ptr<LGRAccountEntry>& entry);
    // Skip: the occurrence leaves the list and ends up last among the marks.
    void removeEntry(const std::shared_ptr<LGRAccountEntry>& entry);
    // Marked occurrences still listed, each converted to the base currency (rounded to cents each).
    double entriesToCommitTotal() const;
    // Every listed occurrence, converted, and the sum rounded to cents.
    double entriesTotal() const;
    std::shared_ptr<LGRAccountEntry> rowToEntry(int row) const;
    // What the list holds that the person changes: every listed occurrence's cells as shown (an amount that is no
    // amount as typed) and the marks, the skipped occurrences among them. Two takes differ when anything was edited,
    // marked or skipped in between.
    QVariantList heldValues() const;
    // Records the row as the list's selected row in the view state.
    void recordSelectedRow(int row);
    void redraw();

    // Applies an edit the way the list's cells do; answers whether the occurrence changed. A typed amount is read as
    // every amount field reads it; text that is no amount stays in the cell as typed, in red with the reason, and the
    // occurrence keeps its amount. An emptied cell keeps it too: a bill committed as 0.00 by a slip would be worse.
    bool setValueForColumnRow(const QVariant& value, int column, int row);
    // The first row whose Amount cell holds text that is no amount; -1 when none does.
    int firstRefusedRow() const;
    // Whether the user may edit a cell, and the tip shown on a refused one.
    bool isEditableAtColumnRow(int column, int row, QString* refusal = nullptr) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // Colours of the preferences for an occurrence's cell: the debit or deposit colour (in the amount column by the
    // amount's sign while coloured totals are on), paler for dates after today when asked.
    static QColor colorForEntry(const LGRAccountEntry& entry, bool amountColumn, bool paleFuture = true);

Q_SIGNALS:
    // An amount changed: the sheet's balance field follows it.
    void amountEdited();
    void marksChanged();

private:
    double convertedAmount(const LGRAccountEntry& entry) const;
    QString cellText(const LGRAccountEntry& entry, int column) const;

    LGRAccountEntryList m_entries;
    LGRAccountEntryList m_entriesToCommit;
    // What was typed into an occurrence's Amount cell that is no amount.
    QHash<const LGRAccountEntry*, QString> m_refusedAmounts;
    std::shared_ptr<LGRCurrency> m_baseCurrency;
    std::function<std::shared_ptr<LGRCurrency>()> m_documentCurrency;
    LGRAccountPreferences* m_preferences = nullptr;
    QString m_tableIdentifier = QStringLiteral("scheduleReminder");
};

// An amount as its account's currency shows it.
QString LGRAmountTextInAccount(const LGRAccount* account, double amount);

// The drawing colour of a preferences colour.
QColor LGRColorFromRGBA(double red, double green, double blue, double alpha);
