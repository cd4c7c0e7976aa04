#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>

class QKAlert;
class QComboBox;
class QDialog;
class QDialogButtonBox;
class QFormLayout;
class QRadioButton;
class QWidget;

// Controls that several import options windows show alike.
namespace LGRImportOptionsControls {

// The choice between amounts of 0 as deposits and as debits.
struct ZeroAmounts {
    QRadioButton* deposits = nullptr;
    QRadioButton* debits = nullptr;
    void show(bool asDeposits) const;
};
ZeroAmounts addZeroAmounts(QFormLayout* form, QWidget* parent);

// The date format (one item per valid code, its data the code) and the two separators as free text.
struct DatesAndAmounts {
    QComboBox* dateFormat = nullptr;
    QComboBox* decimal = nullptr;
    QComboBox* thousands = nullptr;
    ZeroAmounts zeroAmounts;
    void show(int32_t dateFormatCode, const QString& decimalSeparator, const QString& thousandsSeparator,
        bool zeroAmountsAsDeposits) const;
};
DatesAndAmounts addDatesAndAmounts(QFormLayout* form, QWidget* parent);

// The file's accounts, each item's data its index.
void fillAccounts(QComboBox* box, const QStringList& items, int32_t selected);

// The encoding pop-up of the import file choosers, each item's data its encoding number (a qulonglong): the
// platform's default encoding (LGRAccount::defaultCStringEncoding), UTF-16 and UTF-8 first, a separator, then every
// other encoding this system converts, by name. The default ends up selected.
void populateEncodingMenu(QComboBox* box);
// Selects the item of the encoding; an encoding without an item leaves none selected.
void selectEncoding(QComboBox* box, uint64_t encoding);
// The selected item's encoding; 0 when none is selected.
uint64_t selectedEncoding(const QComboBox* box);

// The three QIF destination pop-ups (categories, payees, memos), each offering Category, To/From and Description with
// those tags as data; a choice the user makes calls `changed` with the pop-up's index.
void addDestinations(QFormLayout* form, QWidget* parent, QComboBox* (&boxes)[3], const std::function<void(int)>& changed);

// OK and Cancel: OK calls `ok`, Cancel rejects the dialog.
QDialogButtonBox* addOKCancel(QDialog* dialog, const std::function<void()>& ok);

// Says that the file's dates don't fit the chosen date format (the heading says what was not done for it, the doubts
// how they misfit) where the pattern reads every one of them, and offers to go back to the options with that format
// chosen: Go Back (Return) answers 1, Cancel (Escape) 0. `willRun` sees the alert before it runs.
int offerDateFormat(const QString& heading, const QStringList& doubts, const QString& pattern,
    const std::function<void(QKAlert&)>& willRun = {});

// Whether the code the person chose is one of the two date formats that read the file two ways (its order is).
bool isChosenAmong(const QList<int32_t>& codes, int32_t chosenCode);

// Says that the file's dates read two ways: each of the two date formats (codes, the region's order first) reads
// every one of them, the example text as different days. The chosen format is one of the two or, where it misread
// the file, neither (the doubts say how); the heading says what was not done for it. A button for each format, the
// first answering Return, asks the person which the file is written in; Cancel (Escape) ends. The index of the
// format chosen, or -1. `willRun` sees the alert before it runs.
int chooseDateFormat(const QString& heading, const QStringList& doubts, const QList<int32_t>& codes,
    const QString& example, int32_t chosenCode, const std::function<void(QKAlert&)>& willRun = {});

} // namespace LGRImportOptionsControls
