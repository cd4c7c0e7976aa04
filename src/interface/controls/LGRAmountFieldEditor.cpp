#include "interface/controls/LGRAmountFieldEditor.h"

#include "foundation/LGRAmountFormatter.h"
#include "foundation/QKArithmeticStringEvaluator.h"
#include "foundation/QKRounding.h"
#include "interface/views/QKAlert.h"

#include <QEvent>
#include <QFocusEvent>
#include <QLineEdit>
#include <QLocale>
#include <QMouseEvent>
#include <QScopeGuard>
#include <QTimer>
#include <QToolTip>

#include <algorithm>
#include <cmath>

namespace {

// The amount a text holds, in the display form or the plain editing form.
std::optional<double> amountOf(const LGRAmountFormatter& formatter, const QString& text)
{
    if (auto number = formatter.numberFromString(text))
        return number;
    if (const auto editing = formatter.editingFormatter())
        return editing->numberFromString(text);
    return std::nullopt;
}

// A number as the program writes it where no currency is at hand: digits with "." as the decimal mark and an optional
// leading minus; no grouping and no exponent.
std::optional<double> plainNumber(const QString& text)
{
    static const LGRNumberFormatter plain = [] {
        LGRNumberFormatter formatter;
        formatter.setLocale(QLocale::c());
        formatter.setNumberStyle(LGRNumberFormatter::DecimalStyle);
        formatter.setDecimalSeparator(QStringLiteral("."));
        formatter.setGroupingSeparator(QStringLiteral(""));
        return formatter;
    }();
    return plain.numberFromString(text);
}

// 1250 as a calculation's numbers are written with the marks: "1,250.00", "1.250,00", "1’250.00", "1250.00".
QString writtenExample(const QKArithmeticStringEvaluator::NumberMarks& marks)
{
    return QStringLiteral("1") + marks.grouping + QStringLiteral("250") + marks.decimal + QStringLiteral("00");
}

} // namespace

bool LGRAmountFieldEditor::isCalculation(const QString& text)
{
    return text.trimmed().startsWith(QLatin1Char('='));
}

QKArithmeticStringEvaluator::NumberMarks LGRAmountFieldEditor::calculationMarks(const LGRAmountFormatter* formatter)
{
    // A calculation's numbers are written as the amounts are: "=12,99+4,50" where amounts read "12,99", and
    // "=1,250.00+5" or "=1'250.00+5" where the thousands are grouped so.
    return formatter ? formatter->calculationMarks() : QKArithmeticStringEvaluator::NumberMarks {};
}

std::optional<double> LGRAmountFieldEditor::valueOfCalculation(
    const QString& text, const QKArithmeticStringEvaluator::NumberMarks& marks)
{
    const QString trimmed = text.trimmed();
    const QString result = QKArithmeticStringEvaluator::sharedEvaluator().evaluateArithmeticStringAsString(trimmed, marks);
    const std::optional<double> value = QKArithmeticStringEvaluator::numberFromResultString(result);
    if (!value || !std::isfinite(*value))
        return std::nullopt;
    return value;
}

std::optional<double> LGRAmountFieldEditor::amountFromText(const LGRAmountFormatter* formatter, const QString& text)
{
    const std::optional<double> amount = readAmount(formatter, text);
    if (amount && !QKAmountIsWithinLimits(*amount))
        return std::nullopt;
    return amount;
}

std::optional<double> LGRAmountFieldEditor::readAmount(const LGRAmountFormatter* formatter, const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return 0.0;
    if (isCalculation(trimmed)) {
        const std::optional<double> value = valueOfCalculation(trimmed, calculationMarks(formatter));
        if (!value || !formatter)
            return value;
        // Read as the field shows the result once it is left, so a result with more decimals than the currency
        // shows is stored as shown.
        const QString shown = formatter->stringFromNumber(*value);
        if (const std::optional<double> read = readAmount(formatter, shown); read && !isCalculation(shown))
            return read;
        return value;
    }
    // Only the currency's own reading: text it refuses is no amount, never read again another way ("1e3", or
    // "1,650.00" where "," is the decimal mark).
    const std::optional<double> number = formatter ? amountOf(*formatter, trimmed) : plainNumber(trimmed);
    if (number && !std::isfinite(*number))
        return std::nullopt;
    return number;
}

LGRAmountFieldEditor::LGRAmountFieldEditor(QObject* parent)
    : QObject(parent)
{
}

LGRAmountFieldEditor* LGRAmountFieldEditor::sharedEditor()
{
    // Made on first use and kept for the rest of the run, as every amount field shares it.
    static LGRAmountFieldEditor* editor = new LGRAmountFieldEditor;
    return editor;
}

void LGRAmountFieldEditor::editField(QLineEdit* field, FormatterSource source)
{
    if (!field)
        return;
    const bool known = m_sources.contains(field);
    m_sources.insert(field, std::move(source));
    if (known)
        return;
    field->installEventFilter(this);
    connect(field, &QLineEdit::textEdited, this, [this, field] { filterEdit(field); });
    // Whoever set the text, the field says when it is no amount.
    connect(field, &QLineEdit::textChanged, this, [this, field] { showWhetherRefused(field); });
    connect(field, &QObject::destroyed, this, [this, field] { m_sources.remove(field); });
    if (field->hasFocus())
        beginEditing(field);
    showWhetherRefused(field);
}

void LGRAmountFieldEditor::releaseField(QLineEdit* field)
{
    if (!m_sources.remove(field))
        return;
    field->removeEventFilter(this);
    disconnect(field, nullptr, this, nullptr);
    if (m_field == field) {
        m_field = nullptr;
        m_formatter.reset();
    }
}

bool LGRAmountFieldEditor::eventFilter(QObject* watched, QEvent* event)
{
    auto* field = qobject_cast<QLineEdit*>(watched);
    if (!field || !m_sources.contains(field))
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::FocusIn:
        // The window coming back to the front (after a click behind a sheet, say) finds the field as it left it: the
        // amount being typed goes on with the next key.
        if (static_cast<QFocusEvent*>(event)->reason() != Qt::ActiveWindowFocusReason || field != m_field)
            beginEditing(field, static_cast<QFocusEvent*>(event)->reason());
        break;
    case QEvent::FocusOut:
        // A completion list or a menu taking the keys for a moment does not end the editing, nor does the window
        // going to the back.
        if (const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason)
            endEditing(field);
        break;
    case QEvent::MouseButtonDblClick:
        // An amount is one word: a double-click in the field being edited selects all of it, so that what is typed
        // next replaces it (a double-click on "0,00" would otherwise select the "0" alone).
        if (field->hasFocus() && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            field->selectAll();
            rememberState(field);
            return true;
        }
        break;
    case QEvent::KeyPress:
    case QEvent::InputMethod:
    case QEvent::MouseButtonPress:
    case QEvent::ContextMenu:
    case QEvent::Drop:
        // Every edit the user makes starts with one of these: what the field holds now is what the edit changes.
        rememberState(field);
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void LGRAmountFieldEditor::beginEditing(QLineEdit* field, Qt::FocusReason reason)
{
    m_field = field;
    const FormatterSource source = m_sources.value(field);
    m_formatter = source ? source() : nullptr;
    if (m_formatter) {
        const bool automatic = LGRAmountFormatter::automaticallyEnterDecimalSeparator();
        // The amount already in the field is not read again as cents.
        if (automatic)
            m_formatter->beginEditing();
        const QString text = field->text();
        // An amount too large to keep stays as typed, never shown with other digits.
        if (!isCalculation(text)) {
            if (const auto number = amountOf(*m_formatter, text); number && QKAmountIsWithinLimits(*number)) {
                // The plain number whatever the preference: digits typed into "$ 0.00" would join the symbol's text.
                const auto plain = m_formatter->editingFormatter();
                const QString editing
                    = plain ? plain->stringForObjectValue(*number) : m_formatter->editingStringForObjectValue(*number);
                // Setting the same text again would drop a selection the field already made.
                if (editing != text)
                    field->setText(editing);
                // Selected once focusing has finished (a click would otherwise place the caret), unless the user
                // already typed into it. Typing by hand, only a click into an amount puts the caret where it lands,
                // and not into a zero amount: digits typed there replace it rather than join its zeros. A field
                // reached any other way (a sheet opening on it, Tab) is selected whole.
                if (automatic || *number == 0 || reason != Qt::MouseFocusReason)
                    QTimer::singleShot(0, field, [field, editing] {
                        if (field->hasFocus() && field->text() == editing)
                            field->selectAll();
                    });
            }
        }
    }
    rememberState(field);
}

bool LGRAmountFieldEditor::isRefusedText(const LGRAmountFormatter* formatter, const QString& text)
{
    const QString trimmed = text.trimmed();
    // A calculation that cannot be worked out is said in words when the field is left; what is begun is not refused.
    if (trimmed.isEmpty() || isCalculation(trimmed) || amountFromText(formatter, trimmed))
        return false;
    const auto editing = formatter ? formatter->editingFormatter() : nullptr;
    const QString decimal = editing ? editing->decimalSeparator() : QStringLiteral(".");
    const QString begun[] = { QStringLiteral("-"), decimal, QStringLiteral("-") + decimal };
    return std::find(std::begin(begun), std::end(begun), trimmed) == std::end(begun);
}

void LGRAmountFieldEditor::showWhetherRefused(QLineEdit* field)
{
    const FormatterSource source = m_sources.value(field);
    const std::shared_ptr<LGRAmountFormatter> formatter = field == m_field ? m_formatter : source ? source() : nullptr;
    markRefused(field, formatter.get(), isRefusedText(formatter.get(), field->text()));
}

void LGRAmountFieldEditor::showRefusal(QLineEdit* field)
{
    LGRAmountFieldEditor* editor = sharedEditor();
    if (!field || !editor->m_sources.contains(field))
        return;
    const FormatterSource source = editor->m_sources.value(field);
    const std::shared_ptr<LGRAmountFormatter> formatter
        = field == editor->m_field ? editor->m_formatter : source ? source() : nullptr;
    // A beginning of an amount ("-") is no amount once OK is asked for: it is marked too. An amount too large to
    // keep, or a calculation, is said in words as it is left.
    const QString text = field->text();
    if (!text.trimmed().isEmpty() && !isCalculation(text) && !readAmount(formatter.get(), text))
        markRefused(field, formatter.get(), true);
    if (!field->toolTip().isEmpty())
        QToolTip::showText(field->mapToGlobal(QPoint(0, field->height())), field->toolTip(), field);
}

void LGRAmountFieldEditor::markRefused(QLineEdit* field, const LGRAmountFormatter* formatter, bool refused)
{
    const char* const marked = "LGRAmountRefused";
    if (refused == field->property(marked).toBool()) {
        if (refused)
            field->setToolTip(refusal(formatter, field->text()));
        return;
    }
    // The field's own look and tooltip are set aside while it holds what is no amount, and come back after.
    const char* const ownStyle = "LGRAmountOwnStyleSheet";
    const char* const ownToolTip = "LGRAmountOwnToolTip";
    field->setProperty(marked, refused);
    if (refused) {
        field->setProperty(ownStyle, field->styleSheet());
        field->setProperty(ownToolTip, field->toolTip());
        field->setStyleSheet(QStringLiteral("QLineEdit { color: rgb(200, 0, 0); }"));
        field->setToolTip(refusal(formatter, field->text()));
    } else {
        field->setStyleSheet(field->property(ownStyle).toString());
        field->setToolTip(field->property(ownToolTip).toString());
    }
}

QString LGRAmountFieldEditor::refusal(const LGRAmountFormatter* formatter, const QString& text)
{
    const auto editing = formatter ? formatter->editingFormatter() : nullptr;
    const QString example = editing ? editing->stringFromNumber(1650) : QStringLiteral("1650.00");
    return tr("\u201C%1\u201D is not an amount. Type the amount as a number, such as %2.").arg(text.trimmed(), example);
}

void LGRAmountFieldEditor::endEditing(QLineEdit* field, bool reportFailure)
{
    if (field != m_field)
        return;
    const QString text = field->text();
    if (isCalculation(text)) {
        const QKArithmeticStringEvaluator::NumberMarks marks = calculationMarks(m_formatter.get());
        if (const std::optional<double> value = valueOfCalculation(text, marks);
            value && QKAmountIsWithinLimits(*value)) {
            const QString shown = m_formatter ? m_formatter->stringFromNumber(*value) : QString();
            field->setText(shown.isEmpty() ? QLocale::c().toString(*value, 'f', 2) : shown);
        } else if (reportFailure) {
            if (value)
                reportTooLarge(field);
            else
                reportRefusal(field, tr("The calculation \u201C%1\u201D can't be worked out.").arg(text.trimmed()),
                    tr("A calculation starts with \u201C=\u201D and uses numbers written as amounts are here, such "
                       "as %1, with + - * / and parentheses, as in =%1+5. Correct it, or type the amount.")
                        .arg(writtenExample(marks)));
        }
    } else if (m_formatter) {
        if (const auto number = amountOf(*m_formatter, text)) {
            // An amount too large to keep is left as typed, not shown with other cents than the ones typed.
            if (!QKAmountIsWithinLimits(*number)) {
                if (reportFailure)
                    reportTooLarge(field);
            } else if (const QString shown = m_formatter->stringFromNumber(*number); !shown.isEmpty()) {
                field->setText(shown);
            }
        }
    }
    m_field = nullptr;
    m_formatter.reset();
}

void LGRAmountFieldEditor::reportTooLarge(QLineEdit* field)
{
    const QString largest = m_formatter ? m_formatter->stringFromNumber(QKMaximumAmount)
                                        : QLocale::c().toString(QKMaximumAmount, 'f', 2);
    reportRefusal(field, tr("The amount \u201C%1\u201D is too large.").arg(field->text().trimmed()),
        tr("Amounts are kept to the cent up to %1, either way. Correct it, or type a smaller amount.").arg(largest));
}

void LGRAmountFieldEditor::reportRefusal(QLineEdit* field, const QString& statement, const QString& message)
{
    // Not from inside the focus change: a modal alert run there could delete the editor under its own event (a table
    // cell's editor closes as the focus leaves it).
    // One alert at a time: the alert taking the focus from the field ends its editing again.
    if (m_reportPending)
        return;
    m_reportPending = true;
    const QString text = field->text().trimmed();
    QTimer::singleShot(0, this,
        [this, text, statement, message, field = QPointer<QLineEdit>(field), window = QPointer<QWidget>(field->window())] {
            const auto done = qScopeGuard([this] { m_reportPending = false; });
            // Nothing to say once the field is gone with its window (a sheet cancelled), or when it changed meanwhile.
            if (!window || !window->isVisible() || (field && (!field->isVisible() || field->text().trimmed() != text)))
                return;
            auto alert = QKAlert::alertWithTitle(QString(), statement, message, QImage(), tr("OK"));
            if (QKAlertButton* button = alert->buttonAtIndex(0))
                button->setKeyEquivalent(QStringLiteral("\r"));
            alert->runModal();
            if (field && field->isVisible()) {
                field->activateWindow();
                field->setFocus(Qt::OtherFocusReason);
                field->deselect();
                field->end(false);
            }
        });
}

void LGRAmountFieldEditor::rememberState(QLineEdit* field)
{
    m_beforeText = field->text();
    m_beforeSelection = field->hasSelectedText() ? QKTextRange { field->selectionStart(), field->selectedText().size() }
                                                 : QKTextRange { field->cursorPosition(), 0 };
}

void LGRAmountFieldEditor::filterEdit(QLineEdit* field)
{
    if (field != m_field || !m_formatter) {
        rememberState(field);
        return;
    }
    QString text = field->text();
    QKTextRange selection = field->hasSelectedText()
        ? QKTextRange { field->selectionStart(), field->selectedText().size() }
        : QKTextRange { field->cursorPosition(), 0 };
    if (!m_formatter->isPartialStringValidProposedSelectedRangeOriginalStringOriginalSelectedRangeErrorDescription(
            &text, &selection, m_beforeText, m_beforeSelection, nullptr)) {
        // The filter wrote the text and selection the edit gives instead.
        field->setText(text);
        const qsizetype at = qBound<qsizetype>(0, selection.location, text.size());
        const qsizetype length = qBound<qsizetype>(0, selection.length, text.size() - at);
        if (length > 0)
            field->setSelection(static_cast<int>(at), static_cast<int>(length));
        else
            field->setCursorPosition(static_cast<int>(at));
    }
    rememberState(field);
}
