#pragma once

#include "foundation/QKArithmeticStringEvaluator.h"
#include "foundation/QKTextRange.h"

#include <QHash>
#include <QLineEdit>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class LGRAmountFormatter;
class QLineEdit;

// The one editor of every amount field and amount cell: a field handed to it is edited through the amount formatter
// its owner gives for it each time editing begins. With automatic decimal entry on, gaining the focus turns the shown
// amount into its plain editing form ("$1,234.50" becomes "1234.50") and selects it all, and every edit the user makes
// (keys, paste, cut, undo) goes through the formatter's keystroke filter, so typed digits fill the amount from the
// cents up and characters an amount never holds are dropped. Leaving the field shows the amount in the formatter's
// display form again. Text starting with "=" is a calculation ("=12.50*3+4"): it is typed as it stands and worked out
// when the field is left, the result standing in the field in the display form; one that cannot be worked out stays as
// typed and an alert says so, as for an amount beyond the largest the program keeps to the cent. Text that is no
// amount is left as typed, in red, its tooltip saying why. The plain form is edited whatever the preference, so typed
// digits never join a currency symbol's text. One instance serves the whole process; main thread only.
class LGRAmountFieldEditor : public QObject {
    Q_OBJECT
public:
    using FormatterSource = std::function<std::shared_ptr<LGRAmountFormatter>()>;

    static LGRAmountFieldEditor* sharedEditor();

    // The one reading of what an amount field or cell holds: empty text is 0; a calculation is worked out and read as
    // the field shows its result, its numbers written as the currency writes amounts; other text in the formatter's
    // display or editing form only (without a formatter, a plain number with "."). None for text that is no amount,
    // for a calculation that cannot be worked out, and for an amount beyond QKMaximumAmount.
    static std::optional<double> amountFromText(const LGRAmountFormatter* formatter, const QString& text);
    static bool isCalculation(const QString& text);
    // Text that is no amount and no beginning of one ("-", the decimal separator): such a field shows its text in red
    // with a tooltip that says why. A calculation is said in words when the field is left, and is not refused here.
    static bool isRefusedText(const LGRAmountFormatter* formatter, const QString& text);
    // A calculation's value, its numbers written with these marks; none when it cannot be worked out or gives no
    // finite number.
    static std::optional<double> valueOfCalculation(
        const QString& text, const QKArithmeticStringEvaluator::NumberMarks& marks = {});
    // The marks of a calculation's numbers where amounts are read with the formatter (none: "." and no grouping).
    static QKArithmeticStringEvaluator::NumberMarks calculationMarks(const LGRAmountFormatter* formatter);
    // Why the text is no amount, with an amount written as the formatter's editing form writes it.
    static QString refusal(const LGRAmountFormatter* formatter, const QString& text);
    // Where OK stops at a field that holds no amount: the field is marked as refused with the reason (a lone "-"
    // too, which is no amount once the typing is over) and the reason is shown beside it.
    static void showRefusal(QLineEdit* field);

    // From now on the field is edited through this editor; the source names the field's formatter whenever editing
    // begins (none: the field is edited as plain text). A field already handed over gets the new source.
    void editField(QLineEdit* field, FormatterSource source);
    void releaseField(QLineEdit* field);
    bool editsField(const QLineEdit* field) const { return m_sources.contains(field); }

    // The field being edited and the formatter it was handed with; none while no amount field has the focus.
    QLineEdit* editedField() const { return m_field; }
    std::shared_ptr<LGRAmountFormatter> formatter() const { return m_formatter; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit LGRAmountFieldEditor(QObject* parent = nullptr);
    void beginEditing(QLineEdit* field, Qt::FocusReason reason = Qt::OtherFocusReason);
    // A calculation that cannot be worked out is reported unless told otherwise.
    void endEditing(QLineEdit* field, bool reportFailure = true);
    void rememberState(QLineEdit* field);
    void filterEdit(QLineEdit* field);
    void showWhetherRefused(QLineEdit* field);
    static void markRefused(QLineEdit* field, const LGRAmountFormatter* formatter, bool refused);
    // The reading before the limit is applied.
    static std::optional<double> readAmount(const LGRAmountFormatter* formatter, const QString& text);
    // Says, once the focus change is over, why the amount the field was left with is refused (a calculation that
    // cannot be worked out, an amount too large), and puts the user back at its end.
    void reportRefusal(QLineEdit* field, const QString& statement, const QString& message);
    void reportTooLarge(QLineEdit* field);

    QHash<const QLineEdit*, FormatterSource> m_sources;
    QPointer<QLineEdit> m_field;
    std::shared_ptr<LGRAmountFormatter> m_formatter;
    // The text and selection before the user's latest edit, which the keystroke filter compares with.
    QString m_beforeText;
    QKTextRange m_beforeSelection;
    bool m_reportPending = false;
};
