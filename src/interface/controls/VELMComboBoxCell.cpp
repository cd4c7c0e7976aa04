#include "interface/controls/VELMComboBoxCell.h"

#include "interface/controls/QKComboBoxCell.h"

#include <QAbstractItemView>
#include <QKeyEvent>
#include <QLineEdit>

VELMComboBoxCell::VELMComboBoxCell(QWidget* parent) : QComboBox(parent)
{
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    // Qt's completer would give the item's capitalisation to what was typed; the kit's rule keeps the user's.
    setCompleter(nullptr);
    connect(lineEdit(), &QLineEdit::textEdited, this, &VELMComboBoxCell::textEdited);
    lineEdit()->installEventFilter(this);
    connect(lineEdit(), &QLineEdit::editingFinished, this, &VELMComboBoxCell::endEditing);
}

QString VELMComboBoxCell::completedString(const QString& typed) const
{
    return QKCompletionInItems(typed, count(), [this](int i) { return itemText(i); });
}

int VELMComboBoxCell::indexOfItemWithStringValue(const QString& text) const
{
    if (text.isEmpty())
        return -1;
    for (int i = 0; i < count(); ++i)
        if (itemText(i).compare(text, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

void VELMComboBoxCell::textEdited(const QString& text)
{
    QLineEdit* editor = lineEdit();
    // Only a character typed at the end completes: deleting back to a prefix must not bring the rest back.
    if (!completes || !keyInserts || editor->cursorPosition() != text.size())
        return;
    const QString completion = completedString(text);
    if (completion.isNull() || completion.size() <= text.size())
        return;
    editor->setText(completion);
    editor->setSelection(static_cast<int>(text.size()), static_cast<int>(completion.size() - text.size()));
}

bool VELMComboBoxCell::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == lineEdit() && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const QString typed = key->text();
        keyInserts = !typed.isEmpty() && typed.at(0).isPrint()
            && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    } else if (watched == lineEdit() && event->type() == QEvent::KeyRelease) {
        keyInserts = false;
    }
    return QComboBox::eventFilter(watched, event);
}

void VELMComboBoxCell::endEditing()
{
    const QString text = currentText();
    if (text.isEmpty())
        return;
    const QString spelling = QKItemSpelling(text, count(), [this](int i) { return itemText(i); });
    if (!spelling.isNull() && spelling != text)
        setEditText(spelling);
}

void VELMComboBoxCell::setStringValue(const QString& text)
{
    setEditText(text);
    scrollItemOfTextToTop(text);
}

void VELMComboBoxCell::scrollItemOfTextToTop(const QString& text)
{
    const int index = indexOfItemWithStringValue(text);
    if (index >= 0)
        view()->scrollTo(model()->index(index, modelColumn(), rootModelIndex()), QAbstractItemView::PositionAtTop);
}

int VELMComboBoxCell::topItemIndex() const
{
    return view()->indexAt(QPoint(2, 2)).row();
}

void VELMComboBoxCell::showPopup()
{
    QComboBox::showPopup();
    // Qt scrolls its current item into view; the item of the text goes to the top, as it does when the text is set.
    scrollItemOfTextToTop(currentText());
}
