#pragma once

#include "foundation/QKTextRange.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>

class LGRAmountFormatter;
class QLineEdit;

// The one editor of every amount field and amount cell: a field handed to it is edited through the amount formatter
// its owner gives for it each time editing begins. With automatic decimal entry on, gaining the focus turns the shown
// amount into its plain editing form ("$1,234.50" becomes "1234.50") and selects it all, and every edit the user makes
// (keys, paste, cut, undo) goes through the formatter's keystroke filter, so typed digits fill the amount from the
// cents up and characters an amount never holds are dropped. Leaving the field shows the amount in the formatter's
// display form again. Text starting with "=" (a calculation) and text that is no amount are left as typed. One
// instance serves the whole process; main thread only.
class LGRAmountFieldEditor : public QObject {
    Q_OBJECT
public:
    using FormatterSource = std::function<std::shared_ptr<LGRAmountFormatter>()>;

    static LGRAmountFieldEditor* sharedEditor();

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
    void beginEditing(QLineEdit* field);
    void endEditing(QLineEdit* field);
    void rememberState(QLineEdit* field);
    void filterEdit(QLineEdit* field);

    QHash<const QLineEdit*, FormatterSource> m_sources;
    QPointer<QLineEdit> m_field;
    std::shared_ptr<LGRAmountFormatter> m_formatter;
    // The text and selection before the user's latest edit, which the keystroke filter compares with.
    QString m_beforeText;
    QKTextRange m_beforeSelection;
};
