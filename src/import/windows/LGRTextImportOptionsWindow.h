#pragma once

#include "import/windows/LGRImportOptionsControls.h"

#include <QAbstractTableModel>
#include <QDialog>
#include <QHeaderView>
#include <QList>

class LGRImportDuplicateOptionsBox;
class LGRTextImportController;
class QCheckBox;
class QComboBox;
class QLabel;
class QRadioButton;
class QSpinBox;
class QStackedWidget;
class QTableView;

// The preview table's column header: the field pop-up of each column of the file stands in it over its column, as
// wide as the column, so the two stay together however the table is scrolled sideways or a column is resized. The
// row number column, the table's first, has none.
class LGRTextImportFieldHeader : public QHeaderView {
    Q_OBJECT
public:
    explicit LGRTextImportFieldHeader(QWidget* parent = nullptr);

    // The pop-ups of columns 1, 2, ... of the table, in order; the header takes them as its own.
    void setButtons(const QList<QComboBox*>& buttons);
    // Puts every pop-up over its column again.
    void placeButtons();
    // How wide a pop-up must be to show its chosen field whole.
    static int buttonWidth(const QComboBox* button);

    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QList<QComboBox*> m_buttons;
};

// The file's rows as the preview table shows them, after the skipped ones: column 0 the row's number, then its
// fields. Each cell is read from the controller when the table asks for it, so a bank file of half a million rows
// costs the window nothing but the rows in sight.
class LGRTextImportRowsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit LGRTextImportRowsModel(const LGRTextImportController& controller, QObject* parent = nullptr);

    // Takes the controller's rows and columns again (another encoding, skip count or file).
    void reload();

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    // The pop-ups name the columns: the header shows no text of its own.
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    const LGRTextImportController& m_controller;
    int m_rows = 0;
    int m_columns = 0;
};

// The text import options window over its controller: a preview of the file's rows with a field choice above each
// column, the rows to skip, the date format, the separators, zero amounts, the entry kind rule and the duplicate
// search. OK hands everything to the controller, which stores it with the account.
class LGRTextImportOptionsWindow : public QDialog {
    Q_OBJECT
public:
    explicit LGRTextImportOptionsWindow(LGRTextImportController& controller, QWidget* parent = nullptr);

    void populate();
    int32_t runModal() { return exec() == QDialog::Accepted ? 1 : 0; }

    QComboBox* columnButton(int column) const { return m_columns.value(column); }
    int columnButtonCount() const { return int(m_columns.size()); }
    // The encoding the file was read in; choosing another reads the file again in it.
    QComboBox* encodingButton() const { return m_encoding; }
    QSpinBox* skipFirstRowsField() const { return m_skip; }
    QTableView* previewTable() const { return m_table; }
    // Shown in place of the table when the file holds no rows.
    QLabel* noDataField() const { return m_noData; }
    QCheckBox* entryKindRuleButton() const { return m_rule; }
    QComboBox* entryKindRuleFieldButton() const { return m_ruleField; }
    QComboBox* entryKindRuleValueButton() const { return m_ruleValue; }
    QComboBox* decimalSeparatorComboBox() const { return m_amounts.decimal; }
    QComboBox* thousandsSeparatorComboBox() const { return m_amounts.thousands; }

public Q_SLOTS:
    void ok();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void reloadTable();
    void fillRuleValues();
    void fillColumns(const QList<int32_t>& layout);
    // Each field column as wide as its texts and its pop-up's field, within reason; wider ones scroll.
    void sizeColumns();
    // One field column again, after its pop-up took another field.
    void sizeColumn(int index);
    // The window's first size: the whole table when the screen has room for it, never more than the screen.
    void sizeToScreen();
    // Scrolls the table sideways so that the column of a pop-up the keys reached is in sight.
    void revealColumn(int column);
    // The columns' fields and the skip count as the window shows them, into the controller's options.
    void takeColumnsAndSkip();
    void encodingChosen();

    LGRTextImportController& m_controller;
    QStackedWidget* m_layoutArea;
    QTableView* m_table;
    LGRTextImportRowsModel* m_rows;
    LGRTextImportFieldHeader* m_header;
    QLabel* m_noData;
    QList<QComboBox*> m_columns;
    QList<int> m_textWidths; // of each field column's texts, within reason
    QComboBox* m_encoding;
    QSpinBox* m_skip;
    LGRImportOptionsControls::DatesAndAmounts m_amounts;
    QCheckBox* m_rule;
    QComboBox* m_ruleField;
    QComboBox* m_ruleValue;
    LGRImportDuplicateOptionsBox* m_duplicates;
    bool m_sized = false;
};
