#pragma once

#include "foundation/LGRNumberFormatter.h"
#include "foundation/QKTextRange.h"

#include <functional>
#include <memory>
#include <mutex>

// The formatter of amount fields in a currency. While a field is edited it shows a plain editing text through its
// editing formatter ("1234.50", no symbol or grouping) and filters every keystroke; with automatic decimal entry on,
// typed digits fill the amount from the cents up (1, 2, 3 show 0.01, 0.12, 1.23) until the user types the decimal
// separator.
class LGRAmountFormatter : public LGRNumberFormatter {
public:
    LGRAmountFormatter();
    ~LGRAmountFormatter() override;
    LGRAmountFormatter(const LGRAmountFormatter& other);
    LGRAmountFormatter& operator=(const LGRAmountFormatter& other);

    // The preference "automaticallyEnterDecimalSeparator" (on unless the application says otherwise). The
    // application installs a function that reads its preferences; an empty function restores the default.
    static void setAutomaticallyEnterDecimalSeparatorProvider(std::function<bool()> provider);
    static bool automaticallyEnterDecimalSeparator();

    // Called when an amount field gains focus: the amount already in the field is not re-read as cents.
    void beginEditing();

    QString editingStringForObjectValue(const QVariant& object) override;

    // The keystroke filter. `partialString` and `proposedSelectedRange` hold the text and selection the keystroke
    // would give; `originalString` and `originalSelectedRange` those before it. Answers true to accept the proposal;
    // false when it wrote a replacement text and selection back through the two pointers. Never sets an error.
    bool isPartialStringValidProposedSelectedRangeOriginalStringOriginalSelectedRangeErrorDescription(
        QString* partialString, QKTextRange* proposedSelectedRange, const QString& originalString,
        QKTextRange originalSelectedRange, QString* errorDescription);

    std::shared_ptr<LGRNumberFormatter> editingFormatter() const;
    void setEditingFormatter(std::shared_ptr<LGRNumberFormatter> formatter);
    std::shared_ptr<const QKCharacterSet> disallowedCharacterSet() const;
    void setDisallowedCharacterSet(std::shared_ptr<const QKCharacterSet> set);
    void setDisallowedCharacterSet(const QKCharacterSet& set);
    bool userEnteredDecimalSeparator() const { return m_userEnteredDecimalSeparator; }
    void setUserEnteredDecimalSeparator(bool entered) { m_userEnteredDecimalSeparator = entered; }

private:
    mutable std::mutex m_fieldsMutex; // the two object fields are read and written whole
    std::shared_ptr<LGRNumberFormatter> m_editingFormatter;
    std::shared_ptr<const QKCharacterSet> m_disallowedCharacterSet;
    bool m_userEnteredDecimalSeparator = false;
};
