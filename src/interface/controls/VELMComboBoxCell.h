#pragma once

#include <QComboBox>

// The plain editable combo box of the application: it completes typed text against its items by the kit's rule
// (the typed part keeps its capitalisation, the rest comes from the first item it starts), takes the item's
// spelling when editing ends ('groceries' becomes 'Groceries', 'gro' stays), and scrolls the item of its text to the
// top of the list when the text is set and when the list opens. Its items come from its model.
class VELMComboBoxCell : public QComboBox {
    Q_OBJECT
public:
    explicit VELMComboBoxCell(QWidget* parent = nullptr);

    // A null string for none.
    QString completedString(const QString& typed) const;
    // −1 when no item has the text (ignoring case).
    int indexOfItemWithStringValue(const QString& text) const;
    // The edit text, then the matching item scrolled to the top of the list.
    void setStringValue(const QString& text);
    QString stringValue() const { return currentText(); }
    // The item's spelling for the edited text (the last item equal to it ignoring case).
    void endEditing();
    void setCompletes(bool flag) { completes = flag; }
    bool completesText() const { return completes; }
    // The row at the top of the list.
    int topItemIndex() const;

    void showPopup() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void scrollItemOfTextToTop(const QString& text);
    void textEdited(const QString& text);

    bool completes = true;
    // The key being typed adds a character (not Backspace, Delete or a shortcut).
    bool keyInserts = false;
};
