#pragma once

#include "interface/controls/QKComboBoxCell.h"
#include "interface/controls/QKTableModeText.h"

#include <QLineEdit>
#include <QVariant>

#include <memory>

class LGRNumberFormatter;
class LGRAmountFormatter;

// What a text field shows for its value and reads back from typed text.
class QKFormatter {
public:
    virtual ~QKFormatter() = default;
    virtual QString stringForObjectValue(const QVariant& value) const = 0;
    // An invalid QVariant when the text cannot be read.
    virtual QVariant objectValueForString(const QString& text) const = 0;
};

// The number formatters of amount, rate and number fields as a field's formatter.
class QKNumberFieldFormatter : public QKFormatter {
public:
    explicit QKNumberFieldFormatter(std::shared_ptr<LGRNumberFormatter> formatter) : number(std::move(formatter)) { }
    QString stringForObjectValue(const QVariant& value) const override;
    QVariant objectValueForString(const QString& text) const override;
    std::shared_ptr<LGRNumberFormatter> numberFormatter() const { return number; }

private:
    std::shared_ptr<LGRNumberFormatter> number;
};

// The value a field had when it gained focus and the formatter it edits with; shared by the kit's text field and
// combo box. Escape puts the value back; inside a list, Escape gives the focus back to the list.
class QKFieldEditingState {
public:
    std::shared_ptr<QKFormatter> formatter;
    std::shared_ptr<QKFormatter> editingFormatter;
    std::shared_ptr<QKFormatter> savedFormatter;
    QVariant savedObjectValue;
    QString savedStringValue;
    bool editing = false;

    QVariant objectValue(const QLineEdit* field) const;
    void setObjectValue(QLineEdit* field, const QVariant& value) const;
    void setFormatter(QLineEdit* field, std::shared_ptr<QKFormatter> formatter);
    // Focus: the editing formatter takes over (none means none) and the value is remembered under it.
    void beginEditing(QLineEdit* field);
    // End of editing: the field's own formatter comes back.
    void endEditing(QLineEdit* field);
    void restoreSavedValue(QLineEdit* field);
    // Escape: the saved value back; in view mode 0 or 2 inside a list, the list takes the focus (ending the edit).
    void cancelOperation(QLineEdit* field, int viewMode);
    // Escape in a field whose text is what it was when editing began, outside a list, is the window's: it goes on to
    // the sheet or panel (which cancels) instead of restoring nothing. True when the field took the key.
    bool handleEscape(QLineEdit* field, int viewMode, bool inTableMode);
};

// A text field that edits through its editing formatter and puts its value back on Escape.
class QKTextField : public QLineEdit {
    Q_OBJECT
public:
    explicit QKTextField(QWidget* parent = nullptr);

    void setFormatter(std::shared_ptr<QKFormatter> formatter);
    std::shared_ptr<QKFormatter> formatter() const { return state.formatter; }
    void setEditingFormatter(std::shared_ptr<QKFormatter> formatter) { state.editingFormatter = std::move(formatter); }
    std::shared_ptr<QKFormatter> editingFormatter() const { return state.editingFormatter; }
    QVariant objectValue() const { return state.objectValue(this); }
    void setObjectValue(const QVariant& value) { state.setObjectValue(this, value); }
    QVariant savedObjectValue() const { return state.savedObjectValue; }
    void restoreSavedValue() { state.restoreSavedValue(this); }
    // 0: list mode whenever the field lies in a list; 2: always; other values: never.
    void setViewMode(int mode);
    int viewMode() const { return mode_; }
    bool isInTableMode() const { return QKIsInTableMode(this, mode_); }
    // How far the text sits above where it would be centred (in a list row, or in the whole field outside one).
    void setBaselineAdjustment(int points);
    int baselineAdjustment() const { return baseline; }
    // Where the text line is laid out.
    QRect titleRect() const;

    // The amount formatter whose editing form this field shows on focus, when automatic decimal entry is on.
    void setAmountFormatter(std::shared_ptr<LGRAmountFormatter> formatter) { amount = std::move(formatter); }

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void enterAmountEditingForm();
    void updateTitleLayout();

    QKFieldEditingState state;
    std::shared_ptr<LGRAmountFormatter> amount;
    int mode_ = 1;
    int baseline = 0;
};

// The combo box twin of QKTextField.
class QKComboBox : public QKComboBoxCell {
    Q_OBJECT
public:
    explicit QKComboBox(QWidget* parent = nullptr);

    void setFormatter(std::shared_ptr<QKFormatter> formatter);
    std::shared_ptr<QKFormatter> formatter() const { return state.formatter; }
    void setEditingFormatter(std::shared_ptr<QKFormatter> formatter) { state.editingFormatter = std::move(formatter); }
    QVariant objectValue() const { return state.objectValue(this); }
    void setObjectValue(const QVariant& value) { state.setObjectValue(this, value); }
    void restoreSavedValue() { state.restoreSavedValue(this); }

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QKFieldEditingState state;
};
