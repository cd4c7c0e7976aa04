#pragma once

#include "import/windows/LGRImportOptionsControls.h"

#include <QDialog>
#include <QTimer>

class LGRImportDuplicateOptionsBox;
class LGROFXImportController;
class LGRQuickenImportController;
class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;

// The OFX import options window over its controller: the statement, zero amounts, where five OFX fields go (each
// change keeps the others on distinct fields) and the duplicate search. While the controller reads a large file in
// the background the statement pop-up says so and OK waits; a file that then cannot be imported closes the window
// as Cancel does, its errors collected by the controller.
class LGROFXImportOptionsWindow : public QDialog {
    Q_OBJECT
public:
    explicit LGROFXImportOptionsWindow(LGROFXImportController& controller, QWidget* parent = nullptr);

    void populate();
    int32_t runModal() { return exec() == QDialog::Accepted ? 1 : 0; }

    QComboBox* accountButton() const { return m_account; }
    // What the file holds that the pop-up does not offer; hidden when it offers every statement.
    QLabel* notOfferedText() const { return m_notOffered; }
    QPushButton* okButton() const { return m_okButton; }
    // The file's statements are still being read.
    bool isReadingStatements() const;
    // 0 name, 1 payee, 2 memo, 3 transaction type, 4 reference number.
    QComboBox* fieldButton(int field) const { return m_fields[field]; }
    QRadioButton* zeroAmountsAsDepositsButton() const { return m_zero.deposits; }
    LGRImportDuplicateOptionsBox* duplicatesBox() const { return m_duplicates; }

public Q_SLOTS:
    void ok();

private:
    void fieldChanged(int field);
    void showFields();
    void showStatements();
    void checkReading();

    LGROFXImportController& m_controller;
    QComboBox* m_account;
    QLabel* m_notOffered;
    QPushButton* m_okButton;
    QTimer m_readingCheck;
    LGRImportOptionsControls::ZeroAmounts m_zero;
    QComboBox* m_fields[5];
    LGRImportDuplicateOptionsBox* m_duplicates;
};

// The Quicken for Mac and Quicken Essentials import options window: the account, zero amounts and all categories.
class LGRQuickenImportOptionsWindow : public QDialog {
    Q_OBJECT
public:
    explicit LGRQuickenImportOptionsWindow(LGRQuickenImportController& controller, QWidget* parent = nullptr);

    void populate();
    int32_t runModal() { return exec() == QDialog::Accepted ? 1 : 0; }

    QComboBox* accountButton() const { return m_account; }
    QRadioButton* zeroAmountsAsDepositsButton() const { return m_zero.deposits; }
    QCheckBox* importAllCategoriesButton() const { return m_allCategories; }

public Q_SLOTS:
    void ok();

private:
    LGRQuickenImportController& m_controller;
    QComboBox* m_account;
    LGRImportOptionsControls::ZeroAmounts m_zero;
    QCheckBox* m_allCategories;
};
