/*
 * Builds the form rows, menus and alerts that import options windows share. The add functions
 * create widgets under the parent they are given, which then owns them, and hand back plain
 * pointers to them. Stored settings go into the widgets through the show and select functions, and
 * menu choices are read back from item data rather than from the visible text. The two date format
 * alerts put their message together from the caller's doubts, run modally and return a small
 * number for the caller to act on.
 */
#include "import/windows/LGRImportOptionsControls.h"

#include "model/LGRAccount.h"

#include "foundation/LGRSharedDateFormatters.h"
#include "foundation/QKNSDateAdditions.h"
#include "foundation/QKStringEncodings.h"
#include "import/readers/LGRImportTextValues.h"
#include "interface/views/QKAlert.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QRadioButton>
#include <algorithm>

namespace LGRImportOptionsControls {

namespace {

// Free functions have no QObject::tr of their own, so this one supplies a fixed translation
// context. Translations are looked up under that name, so changing it would lose them.
QString tr(const char* text)
{
    return QCoreApplication::translate("LGRImportOptionsControls", text);
}

} // namespace

void ZeroAmounts::show(bool asDeposits) const
{
    (asDeposits ? deposits : debits)->setChecked(true);
}

// Both buttons get the same parent because Qt makes sibling radio buttons exclusive by default:
// checking one clears the other, which is why show checks just one. Another radio button placed
// directly in that parent would join the same group.
ZeroAmounts addZeroAmounts(QFormLayout* form, QWidget* parent)
{
    ZeroAmounts buttons { new QRadioButton(tr("Amounts of 0 are deposits"), parent),
        new QRadioButton(tr("Amounts of 0 are debits"), parent) };
    form->addRow(buttons.deposits);
    form->addRow(buttons.debits);
    return buttons;
}

void DatesAndAmounts::show(int32_t dateFormatCode, const QString& decimalSeparator, const QString& thousandsSeparator,
    bool zeroAmountsAsDeposits) const
{
    // findData gives -1 for a code that has no item; the first format is shown then instead of an
    // empty pop-up.
    const int format = dateFormat->findData(dateFormatCode);
    dateFormat->setCurrentIndex(format < 0 ? 0 : format);
    // The separator boxes are editable, so a separator outside the offered four still appears as
    // text.
    decimal->setCurrentText(decimalSeparator);
    thousands->setCurrentText(thousandsSeparator);
    zeroAmounts.show(zeroAmountsAsDeposits);
}

DatesAndAmounts addDatesAndAmounts(QFormLayout* form, QWidget* parent)
{
    DatesAndAmounts controls;
    controls.dateFormat = new QComboBox(parent);
    // A temporary LGRImportTextValues turns each code into the pattern shown to the user. The code
    // itself travels as item data, so reading the choice back depends neither on the item's
    // position nor on its text.
    for (int32_t code : LGRImportTextValues::dateFormatCodes) {
        LGRImportTextValues values;
        values.setDateFormat(code);
        controls.dateFormat->addItem(values.dateFormat(), code);
    }
    form->addRow(tr("Date format:"), controls.dateFormat);
    controls.decimal = new QComboBox(parent);
    controls.thousands = new QComboBox(parent);
    for (QComboBox* box : { controls.decimal, controls.thousands }) {
        box->setEditable(true);
        box->addItems({ QStringLiteral("."), QStringLiteral(","), QStringLiteral(" "), QStringLiteral("'") });
    }
    form->addRow(tr("Decimal separator:"), controls.decimal);
    form->addRow(tr("Thousands separator:"), controls.thousands);
    controls.zeroAmounts = addZeroAmounts(form, parent);
    return controls;
}

void fillAccounts(QComboBox* box, const QStringList& items, int32_t selected)
{
    box->clear();
    // The index is the item's data, so two accounts with the same text stay distinct.
    for (int i = 0; i < items.size(); ++i)
        box->addItem(items.at(i), i);
    box->setCurrentIndex(std::clamp(selected, 0, int(items.size()) - 1));
}

void populateEncodingMenu(QComboBox* box)
{
    box->clear();
    const auto has = [box](QKStringEncoding encoding) {
        return box->findData(QVariant::fromValue<qulonglong>(encoding)) >= 0;
    };
    // Skips an encoding that is already in the menu. The default may itself be UTF-8 or UTF-16,
    // and the full list added below may bring up the leading ones again.
    const auto add = [&](QKStringEncoding encoding) {
        if (!has(encoding))
            box->addItem(QKStringEncodings::localizedNameOfStringEncoding(encoding), QVariant::fromValue<qulonglong>(encoding));
    };
    const QKStringEncoding defaultEncoding = LGRAccount::defaultCStringEncoding;
    add(defaultEncoding);
    add(QKUnicodeStringEncoding);
    add(QKUTF8StringEncoding);
    box->insertSeparator(box->count());
    QList<QKStringEncoding> others = QKStringEncodings::availableStringEncodings();
    // Names are compared by QString's plain character order, not by the rules of the user's
    // language. Encodings with equal names keep the order in which the list gave them.
    std::stable_sort(others.begin(), others.end(), [](QKStringEncoding a, QKStringEncoding b) {
        return QKStringEncodings::localizedNameOfStringEncoding(a) < QKStringEncodings::localizedNameOfStringEncoding(b);
    });
    for (const QKStringEncoding encoding : std::as_const(others))
        add(encoding);
    selectEncoding(box, defaultEncoding);
}

void selectEncoding(QComboBox* box, uint64_t encoding)
{
    // findData gives -1 for an encoding without an item, and index -1 clears the selection.
    // selectedEncoding then meets an invalid QVariant and answers 0.
    box->setCurrentIndex(box->findData(QVariant::fromValue<qulonglong>(encoding)));
}

uint64_t selectedEncoding(const QComboBox* box)
{
    const QVariant data = box->currentData();
    return data.isValid() ? data.value<qulonglong>() : 0;
}

void addDestinations(QFormLayout* form, QWidget* parent, QComboBox* (&boxes)[3], const std::function<void(int)>& changed)
{
    const char* fields[] = { "Categories go to:", "Payees go to:", "Memos go to:" };
    // One index ties everything together: the label, the slot in the caller's array and the number
    // passed to `changed`, so 1 is the payees' pop-up in all three.
    for (int i = 0; i < 3; ++i) {
        boxes[i] = new QComboBox(parent);
        boxes[i]->addItem(QCoreApplication::translate("LGRImportOptionsControls", "Category"), 0);
        boxes[i]->addItem(QCoreApplication::translate("LGRImportOptionsControls", "To/From"), 1);
        boxes[i]->addItem(QCoreApplication::translate("LGRImportOptionsControls", "Description"), 2);
        form->addRow(QCoreApplication::translate("LGRImportOptionsControls", fields[i]), boxes[i]);
        // activated is sent for the user's choices but not for setCurrentIndex, so the owner may
        // reset the pop-ups from within `changed` without being called again. The function is
        // captured by copy because the connection outlives this call.
        QObject::connect(boxes[i], &QComboBox::activated, parent, [changed, i] { changed(i); });
    }
}

QDialogButtonBox* addOKCancel(QDialog* dialog, const std::function<void()>& ok)
{
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    // OK does not close the dialog by itself. `ok` has to call accept, which lets it turn down the
    // input and keep the window open.
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, ok);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return buttons;
}

int offerDateFormat(const QString& heading, const QStringList& doubts, const QString& pattern,
    const std::function<void(QKAlert&)>& willRun)
{
    QStringList message = doubts;
    message
        << tr("The date format %1 reads every date of the file. Go back to the options with it chosen?").arg(pattern);
    QKAlert alert(QString(), heading, message.join(QStringLiteral("\n\n")), QImage(), { tr("Go Back"), tr("Cancel") });
    alert.buttonAtIndex(0)->setKeyEquivalent(QStringLiteral("\r"));
    alert.buttonAtIndex(1)->setKeyEquivalent(QStringLiteral("\033"));
    if (willRun)
        willRun(alert);
    // Go Back is button 0, so the answer 0 becomes 1 and every other answer counts as Cancel.
    return alert.runModal() == 0 ? 1 : 0;
}

// Only the last decimal digit of a code is compared: a chosen code 12 matches a code 2, since both
// leave 2. A negative chosen code matches nothing.
bool isChosenAmong(const QList<int32_t>& codes, int32_t chosenCode)
{
    return chosenCode >= 0
        && std::any_of(codes.begin(), codes.end(), [chosenCode](int32_t code) { return code % 10 == chosenCode % 10; });
}

int chooseDateFormat(const QString& heading, const QStringList& doubts, const QList<int32_t>& codes,
    const QString& example, int32_t chosenCode, const std::function<void(QKAlert&)>& willRun)
{
    // The question needs exactly two formats. With any other number no alert appears, and the
    // caller gets the same -1 as for Cancel.
    if (codes.size() != 2)
        return -1;
    QStringList patterns;
    QStringList days;
    // Reads the same example text once under each code, so that the message can set the two days
    // side by side: 03/04 is 3 April with the day first and 4 March with the month first. Both
    // lists keep the order of the codes.
    for (const int32_t code : codes) {
        LGRImportTextValues values;
        values.setDateFormat(code);
        patterns << values.dateFormat();
        days << QKNSDateAdditions::descriptionWithFormat(
            QKNSDateAdditions::dateWithDateNumber(values.dateStringToDateNumber(example)), LGRLongDateFormat());
    }
    QStringList message = doubts;
    // All five texts go into a single arg call, which replaces them in one pass. With chained
    // calls, a percent sign and digit inside the example could be taken for a placeholder.
    message << tr("The date formats %1 and %2 both read every date of the file, but as different days: \"%3\" is %4 "
                  "in %1 and %5 in %2.")
                   .arg(patterns.at(0), patterns.at(1), example.trimmed(), days.at(0), days.at(1));
    if (isChosenAmong(codes, chosenCode)) {
        // With codes ending in 1 and 2 and a chosen code ending in 2, this is 1, and 1 - chosen is
        // 0, the other format. It affects the wording only; the buttons keep the order of the
        // codes.
        const qsizetype chosen = codes.at(0) % 10 == chosenCode % 10 ? 0 : 1;
        message << tr("Which one is the file written in? %1, the one you chose, shows the Entries; %2 goes back to "
                      "the options with it chosen.")
                       .arg(patterns.at(chosen), patterns.at(1 - chosen));
    } else {
        message << tr("Which one is the file written in? The options open again with the one you choose.");
    }
    QKAlert alert(QString(), heading, message.join(QStringLiteral("\n\n")), QImage(),
        { patterns.at(0), patterns.at(1), tr("Cancel") });
    alert.buttonAtIndex(0)->setKeyEquivalent(QStringLiteral("\r"));
    alert.buttonAtIndex(1)->setKeyEquivalent(QString());
    alert.buttonAtIndex(2)->setKeyEquivalent(QStringLiteral("\033"));
    if (willRun)
        willRun(alert);
    const int answer = alert.runModal();
    // The format buttons stand in the order of the codes, so 0 and 1 are already indexes into
    // them. Cancel, button 2, becomes -1.
    return answer == 0 || answer == 1 ? answer : -1;
}

} // namespace LGRImportOptionsControls
