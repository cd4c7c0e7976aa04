#pragma once

#include "preferences/sheets/LGRDocumentEdits.h"

#include <QAbstractTableModel>
#include <QWidget>
#include <functional>
#include <memory>

class QComboBox;
class QPushButton;
class QTableView;
class VELMListKeys;

// The currencies of a sheet's edits as a table: code, description, rate against the base (five decimals,
// right-aligned), a check mark for a currency in use; the base currency's row in bold.
class LGREditingCurrenciesModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit LGREditingCurrenciesModel(LGRDocumentEdits& edits, QObject* parent = nullptr);
    void reload();
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    LGRDocumentEdits& m_edits;
};

// The currencies and the base-currency pop-up of a sheet's LGRDocumentEdits, with Add, Edit and Remove: the page the
// application's preferences sheet and the document options sheet both show. Return or a double click edits the
// selected currency; removing the base asks for a new one among the rest.
class LGRCurrenciesPage : public QWidget {
    Q_OBJECT
public:
    explicit LGRCurrenciesPage(LGRDocumentEdits& edits, QWidget* parent = nullptr);

    // The currency editor (1 after OK); by default the shared edit currency window.
    std::function<int(const std::shared_ptr<LGREditingCurrency>& currency)> runCurrencyEditor;
    // The index among the remaining codes of the new base when the base is removed; −1 cancels. By default a small
    // window with a pop-up of the codes.
    std::function<int(const QStringList& codes)> chooseNewBase;
    // Shows the edits' currencies again, keeping the selected rows where they still exist.
    void reload();
    void addCurrency();
    void editCurrency();
    void removeCurrencies();
    // The base pop-up's choice: conversions between any two currencies stay as they were.
    void setBaseCurrency(int index);

    QList<int> selectedRows() const;

    QTableView* table() const { return m_table; }
    LGREditingCurrenciesModel* model() const { return m_model; }
    QComboBox* baseCurrencyButton() const { return m_baseCurrency; }
    QPushButton* addButton() const { return m_add; }
    QPushButton* editButton() const { return m_edit; }
    QPushButton* removeButton() const { return m_remove; }

    // The shared currency editor, filled with the edits' currencies and labelled against the base the document had
    // when the sheet opened.
    static int runSharedEditor(const LGRDocumentEdits& edits, const std::shared_ptr<LGREditingCurrency>& currency);
    // The page's row in its window's table of list keys: Return in the table edits the selected currency.
    void answerListKeys(VELMListKeys& keys);

Q_SIGNALS:
    // After a change the sheet may show elsewhere (samples): the currency edited, or the base after a removal or a
    // new base.
    void changed(const LGREditingCurrencyPtr& currency);

private:
    void syncInterface();
    int askForNewBase(const QStringList& codes);

    LGRDocumentEdits& m_edits;
    LGREditingCurrenciesModel* m_model;
    QTableView* m_table;
    QComboBox* m_baseCurrency;
    QPushButton* m_add;
    QPushButton* m_edit;
    QPushButton* m_remove;
};
