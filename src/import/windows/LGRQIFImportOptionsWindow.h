#pragma once

#include "import/windows/LGRImportOptionsControls.h"

#include <QDialog>

class LGRImportDuplicateOptionsBox;
class LGRQIFImportController;
class QCheckBox;
class QComboBox;
class QLabel;
class QRadioButton;

// The QIF import options window over its controller: the file's account, the date format, the separators, zero
// amounts, categories and split lines, where the category, payee and memo fields go, and the duplicate search. OK
// hands the choices to the controller, which stores them; the window stays up when the controller refuses them.
class LGRQIFImportOptionsWindow : public QDialog {
    Q_OBJECT
public:
    explicit LGRQIFImportOptionsWindow(LGRQIFImportController& controller, QWidget* parent = nullptr);

    // Shows the controller's options; called before every run, so Go Back shows the choices as they were left.
    void populate();
    // Runs the window modally: 1 for OK, 0 for Cancel or closing it.
    int32_t runModal();

    QComboBox* accountButton() const { return m_account; }
    QComboBox* dateFormatButton() const { return m_amounts.dateFormat; }
    QComboBox* decimalSeparatorComboBox() const { return m_amounts.decimal; }
    QComboBox* thousandsSeparatorComboBox() const { return m_amounts.thousands; }
    QComboBox* destinationButton(int field) const { return m_destinations[field]; }
    LGRImportDuplicateOptionsBox* duplicatesBox() const { return m_duplicates; }
    QRadioButton* zeroAmountsAsDepositsButton() const { return m_amounts.zeroAmounts.deposits; }
    QLabel* refusalLabel() const { return m_refusal; }

public Q_SLOTS:
    void ok();

private:
    void destinationChanged(int field);

    LGRQIFImportController& m_controller;
    QComboBox* m_account;
    LGRImportOptionsControls::DatesAndAmounts m_amounts;
    QCheckBox* m_allCategories;
    QCheckBox* m_splitLineItems;
    QComboBox* m_destinations[3];
    LGRImportDuplicateOptionsBox* m_duplicates;
    QLabel* m_refusal;
    bool m_populating = false;
};
