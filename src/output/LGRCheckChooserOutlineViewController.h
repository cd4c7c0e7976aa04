#pragma once

#include "register/LGRAccountEntryOutlineViewController.h"

#include <QHash>

// The list in which checks to print are picked: the register's entry list made flat (no split rows), with three
// columns of its own: the print mark ("print", a check mark), the print status ("printStatus") and the chosen item
// of the address menu ("address"). Whether an entry is marked, its status and its address item are the chooser's
// to keep, as the account model stores only whether a check was printed. Every other column reads as in the register.
class LGRCheckChooserOutlineViewController : public LGRAccountEntryOutlineViewController {
    Q_OBJECT
public:
    enum SortCode { SortByPrint = 550, SortByPrintStatus = 551 };

    explicit LGRCheckChooserOutlineViewController(QObject* parent = nullptr);

    bool print(const LGRAccountEntry& entry) const { return m_print.value(&entry, false); }
    void setPrint(const LGRAccountEntry& entry, bool print);
    QString printStatus(const LGRAccountEntry& entry) const { return m_printStatus.value(&entry); }
    void setPrintStatus(const LGRAccountEntry& entry, const QString& status);
    int menuItemIndex(const LGRAccountEntry& entry) const { return m_menuItem.value(&entry, 0); }
    void setMenuItemIndex(const LGRAccountEntry& entry, int index);

    // "print" and "printStatus" sort by the mark and the status (each with the date and identity to break ties);
    // every other column as the register sorts it.
    void sortByColumnIdentifierDescending(const QString& identifier, bool descending);
    void sortByDescending(int sortCode, bool descending);

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    bool hasChildren(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    QColor textColor(const LGRAccountEntry& entry) const;
    void changed(const LGRAccountEntry& entry, const QString& column);

    QHash<const LGRAccountEntry*, bool> m_print;
    QHash<const LGRAccountEntry*, QString> m_printStatus;
    QHash<const LGRAccountEntry*, int> m_menuItem;
};
