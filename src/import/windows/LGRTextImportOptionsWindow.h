#pragma once

#include "import/windows/LGRImportOptionsControls.h"

#include <QDialog>
#include <QList>
#include <vector>

class LGRImportDuplicateOptionsBox;
class LGRTextImportController;
class QCheckBox;
class QComboBox;
class QRadioButton;
class QSpinBox;
class QTableWidget;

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
    // The encoding the file was read in; choosing another reads the file again in it.
    QComboBox* encodingButton() const { return m_encoding; }
    QSpinBox* skipFirstRowsField() const { return m_skip; }
    QTableWidget* previewTable() const { return m_table; }
    QCheckBox* entryKindRuleButton() const { return m_rule; }
    QComboBox* entryKindRuleFieldButton() const { return m_ruleField; }
    QComboBox* entryKindRuleValueButton() const { return m_ruleValue; }
    QComboBox* decimalSeparatorComboBox() const { return m_amounts.decimal; }
    QComboBox* thousandsSeparatorComboBox() const { return m_amounts.thousands; }

public Q_SLOTS:
    void ok();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void reloadTable();
    // Makes the cells of the rows in view that have none yet.
    void fillRowsInView();
    void fillRuleValues();
    void fillColumns(const QList<int32_t>& layout);
    // The columns' fields and the skip count as the window shows them, into the controller's options.
    void takeColumnsAndSkip();
    void encodingChosen();

    LGRTextImportController& m_controller;
    QTableWidget* m_table;
    QWidget* m_columnRow;
    QList<QComboBox*> m_columns;
    QComboBox* m_encoding;
    QSpinBox* m_skip;
    LGRImportOptionsControls::DatesAndAmounts m_amounts;
    QCheckBox* m_rule;
    QComboBox* m_ruleField;
    QComboBox* m_ruleValue;
    LGRImportDuplicateOptionsBox* m_duplicates;
    // Which rows of the table have their cells.
    std::vector<bool> m_filledRows;
};
