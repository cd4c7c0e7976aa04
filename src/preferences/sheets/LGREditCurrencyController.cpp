/*
 * Runs a modal editor for one currency object: the fields are filled from it, checked on OK, and
 * written back after the dialog was accepted, so Cancel leaves the object as it was. Callers set
 * the currency, the base and the list of currencies first, then call editCurrencyWindow_Run, which
 * goes through populate, exec and save. The two rate fields are reciprocals of each other and are
 * kept in step as either is edited, but the stored rate is read from the base-per-currency field.
 * The dialog is shared and reused, so these settings stay until they are replaced.
 */
#include "preferences/sheets/LGREditCurrencyController.h"

#include "preferences/sheets/LGRSheetAlert.h"
#include "foundation/LGRCurrency.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <cmath>

namespace {

// Editable, so the items are suggestions and other text can be typed; that is why the code reads
// and writes the text and not an index. The box gets its parent when the form joins the dialog's
// layout.
QComboBox* choices(const QStringList& items)
{
    auto* box = new QComboBox;
    box->setEditable(true);
    box->addItems(items);
    return box;
}

} // namespace

LGREditCurrencyController::LGREditCurrencyController(QWidget* parent)
    : QDialog(parent)
    , m_resize(new QVariantAnimation(this))
{
    setWindowTitle(tr("Edit Currency"));
    m_resize->setDuration(200);
    m_resize->setEasingCurve(QEasingCurve::InOutQuad);
    // Each animation step changes the height alone, so a width the user has chosen survives.
    connect(m_resize, &QVariantAnimation::valueChanged, this,
        [this](const QVariant& height) { resize(width(), height.toInt()); });
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    m_code = new QLineEdit;
    // Longer than the three characters that OK demands; the exact length is enforced in
    // editCurrencyWindow_Code_Field_Validate.
    m_code->setMaxLength(8);
    m_description = new QLineEdit;
    m_symbol = choices({ QStringLiteral("$"), QStringLiteral("€"), QStringLiteral("£"), QStringLiteral("¥"),
        QStringLiteral("Fr."), QStringLiteral("kr") });
    m_thousands = choices({ QStringLiteral(","), QStringLiteral("."), QStringLiteral(" "), QStringLiteral("'") });
    m_decimal = choices({ QStringLiteral("."), QStringLiteral(",") });
    m_symbolPrecedes = new QCheckBox(tr("Symbol precedes amounts"));
    form->addRow(tr("Code:"), m_code);
    form->addRow(tr("Description:"), m_description);
    form->addRow(tr("Symbol:"), m_symbol);
    form->addRow(QString(), m_symbolPrecedes);
    form->addRow(tr("Thousands separator:"), m_thousands);
    form->addRow(tr("Decimal separator:"), m_decimal);
    layout->addLayout(form);

    m_rateView = new QWidget;
    auto* rates = new QGridLayout(m_rateView);
    rates->setContentsMargins(0, 8, 0, 0);
    m_currencyPerBaseLabel = new QLabel;
    m_currencyPerBase = new QLineEdit;
    m_currencyPerBaseSuffix = new QLabel;
    m_basePerCurrencyLabel = new QLabel;
    m_basePerCurrency = new QLineEdit;
    m_basePerCurrencySuffix = new QLabel;
    // These labels show codes typed by the user. Plain text keeps Qt from detecting markup in them
    // and rendering it.
    for (QLabel* label : { m_currencyPerBaseLabel, m_currencyPerBaseSuffix, m_basePerCurrencyLabel, m_basePerCurrencySuffix })
        label->setTextFormat(Qt::PlainText);
    rates->addWidget(new QLabel(tr("Exchange rate:")), 0, 0, 1, 3);
    rates->addWidget(m_basePerCurrencyLabel, 1, 0);
    rates->addWidget(m_basePerCurrency, 1, 1);
    rates->addWidget(m_basePerCurrencySuffix, 1, 2);
    rates->addWidget(m_currencyPerBaseLabel, 2, 0);
    rates->addWidget(m_currencyPerBase, 2, 1);
    rates->addWidget(m_currencyPerBaseSuffix, 2, 2);
    layout->addWidget(m_rateView);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    layout->addWidget(buttons);
    // OK goes through the checks instead of straight to accept(), so a refused value keeps the
    // dialog open.
    connect(buttons, &QDialogButtonBox::accepted, this, &LGREditCurrencyController::editCurrencyWindow_OK_Button);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // textEdited fires for typing and not for setText, so populating has to set these labels
    // itself.
    connect(m_code, &QLineEdit::textEdited, this, &LGREditCurrencyController::codeChanged);
    // The other rate is worked out when editing ends, not at each key, so half-typed numbers are
    // not converted.
    connect(m_basePerCurrency, &QLineEdit::editingFinished, this, [this] { rateEdited(m_basePerCurrency); });
    connect(m_currencyPerBase, &QLineEdit::editingFinished, this, [this] { rateEdited(m_currencyPerBase); });
    setMinimumWidth(380);
}

LGREditCurrencyController* LGREditCurrencyController::sharedEditCurrencyController()
{
    // The dialog has no parent. QPointer turns null if it is destroyed elsewhere, and the next
    // call then creates a new one instead of returning a dangling pointer.
    static QPointer<LGREditCurrencyController> shared;
    if (!shared)
        shared = new LGREditCurrencyController;
    return shared;
}

// Uses the same locale as rateValue, so text written here can be read back there, including its
// decimal and group separators.
QString LGREditCurrencyController::rateText(double rate)
{
    return QLocale::system().toString(rate, 'f', 5);
}

// Gives 0 for text that is not a number, for infinite values and for anything below 0.00001, the
// smallest step that five decimals can show. Callers treat 0 as "no usable rate"; "0.000004", for
// instance, gives 0.
double LGREditCurrencyController::rateValue(const QString& text)
{
    bool ok = false;
    const double value = QLocale::system().toDouble(text.trimmed(), &ok);
    return ok && std::isfinite(value) && value >= 0.00001 ? value : 0.0;
}

void LGREditCurrencyController::setShowRate(bool show)
{
    m_showRate = show;
    m_basePerCurrency->setEnabled(show);
    m_currencyPerBase->setEnabled(show);
    // Leaves when the view is already in the wanted state. isHidden() is used because isVisible()
    // would also be false while the dialog itself is off screen.
    if (m_rateView->isHidden() != show)
        return;
    m_rateView->setVisible(show);
    // The window grows or shrinks to its content, keeping its top edge; on screen the change is animated so the eye
    // follows the rate fields coming and going.
    layout()->activate();
    // Read after the layout was activated, since the sizes would otherwise still reflect the
    // view's former state. The larger of hint and minimum is taken so the content is not squeezed.
    const int target = std::max(layout()->totalSizeHint().height(), layout()->totalMinimumSize().height());
    // A running animation would go on resizing towards its old target.
    m_resize->stop();
    if (!isVisible()) {
        resize(width(), target);
        return;
    }
    // Starts from the present height, so a change in mid-animation continues without a jump.
    m_resize->setStartValue(height());
    m_resize->setEndValue(target);
    m_resize->start();
}

void LGREditCurrencyController::editCurrencyWindow_Populate()
{
    if (!m_edit)
        return;
    m_code->setText(m_edit->code());
    m_description->setText(m_edit->description());
    m_symbol->setEditText(m_edit->symbol());
    m_thousands->setEditText(m_edit->thousandsSeparator());
    m_decimal->setEditText(m_edit->decimalSeparator());
    m_symbolPrecedes->setChecked(m_edit->symbolPrecedesAmounts());
    m_basePerCurrency->setText(rateText(m_edit->rate()));
    // A rate of 0.8 shows as 0.80000 in the field above and 1.25000 here.
    m_currencyPerBase->setText(rateText(1.0 / m_edit->rate()));
    const QString baseCode = m_base ? m_base->code() : QString();
    m_basePerCurrencyLabel->setText(tr("1 %1 =").arg(m_edit->code()));
    m_basePerCurrencySuffix->setText(baseCode);
    m_currencyPerBaseLabel->setText(tr("1 %1 =").arg(baseCode));
    m_currencyPerBaseSuffix->setText(m_edit->code());
    // The base currency's own rate is 1 by definition.
    setShowRate(!m_base || m_edit->code() != baseCode);
    m_code->setFocus();
}

// Renames the edited currency in both rate lines while its code is typed; the labels carrying the
// base code stay.
void LGREditCurrencyController::codeChanged()
{
    m_basePerCurrencyLabel->setText(tr("1 %1 =").arg(m_code->text()));
    m_currencyPerBaseSuffix->setText(m_code->text());
}

// Typing 4 in one field puts 0.25000 in the other. Unusable text leaves the other field alone and
// is dealt with on OK. setText does not emit editingFinished, so the two fields do not trigger
// each other in a loop.
void LGREditCurrencyController::rateEdited(QLineEdit* sender)
{
    const double value = rateValue(sender->text());
    if (value <= 0.0)
        return;
    QLineEdit* other = sender == m_basePerCurrency ? m_currencyPerBase : m_basePerCurrency;
    other->setText(rateText(1.0 / value));
}

bool LGREditCurrencyController::editCurrencyWindow_Code_Field_Validate()
{
    const QString code = m_code->text();
    if (code.size() != 3) {
        LGRSheetAlert::run(tr("The entered Currency code is not the correct length."),
            tr("Please enter a 3-character code for this Currency."));
        return false;
    }
    for (const auto& other : std::as_const(m_currencies)) {
        // The edited currency is recognised by its address, so the list must hold the very object
        // being edited; a copy would clash with its own code. Case is ignored: "eur" is refused
        // beside "EUR".
        if (other.get() != m_edit.get() && other->code().compare(code, Qt::CaseInsensitive) == 0) {
            LGRSheetAlert::run(tr("The entered Currency code is already in use."),
                tr("Please enter another code for this Currency."));
            return false;
        }
    }
    return true;
}

void LGREditCurrencyController::editCurrencyWindow_OK_Button()
{
    if (!editCurrencyWindow_Code_Field_Validate())
        return;
    // Only the field that gets saved is checked, and only while the rates are shown, as a base
    // currency's rate is not edited.
    if (m_showRate && rateValue(m_basePerCurrency->text()) <= 0.0) {
        LGRSheetAlert::run(tr("The entered exchange rate is not valid."), tr("Please enter a rate above zero."));
        return;
    }
    accept();
}

void LGREditCurrencyController::editCurrencyWindow_Save()
{
    if (!m_edit)
        return;
    m_edit->setCode(m_code->text());
    m_edit->setDescription(m_description->text());
    m_edit->setSymbol(m_symbol->currentText());
    m_edit->setSymbolPrecedesAmounts(m_symbolPrecedes->isChecked());
    m_edit->setThousandsSeparator(m_thousands->currentText());
    m_edit->setDecimalSeparator(m_decimal->currentText());
    // With the rate hidden the currency keeps the rate it had.
    if (m_showRate)
        m_edit->setRate(rateValue(m_basePerCurrency->text()));
    // Comes after both separators are set, so it works on the final pair.
    m_edit->ensureSeparatorsAreUnique();
}

int LGREditCurrencyController::editCurrencyWindow_Run()
{
    if (!m_edit)
        return 0;
    // Populating also decides whether the rate shows, so a setShowRate call made before the run is
    // overridden here.
    editCurrencyWindow_Populate();
    const int code = exec() == QDialog::Accepted ? 1 : 0;
    if (code == 1)
        editCurrencyWindow_Save();
    hide();
    return code;
}
