/*
 * Lets a text field and a combo box show a value in one form at rest and in another while it is
 * edited. On gaining focus, QKFieldEditingState swaps in the editing formatter, rewrites the text
 * and takes a snapshot; on losing it, the resting formatter comes back and the text is converted
 * again. Escape puts the snapshot back. Focus lost to a popup does not end the editing, so the
 * state outlives a context menu. QKTextField also redoes its title layout when its size, font,
 * parent, mode or baseline changes.
 */
#include "interface/controls/QKTextField.h"

#include "foundation/LGRAmountFormatter.h"

#include <QAbstractItemView>
#include <QKeyEvent>
#include <QPointer>
#include <QTimer>

QString QKNumberFieldFormatter::stringForObjectValue(const QVariant& value) const
{
    return number ? number->stringForObjectValue(value) : value.toString();
}

QVariant QKNumberFieldFormatter::objectValueForString(const QString& text) const
{
    if (!number)
        return text;
    QVariant value;
    // An invalid variant stands for unreadable text; switchFormatter and setFormatter test for it
    // and then leave the text alone.
    if (!number->getObjectValueForStringErrorDescription(&value, text, nullptr))
        return {};
    return value;
}

QVariant QKFieldEditingState::objectValue(const QLineEdit* field) const
{
    return formatter ? formatter->objectValueForString(field->text()) : QVariant(field->text());
}

void QKFieldEditingState::setObjectValue(QLineEdit* field, const QVariant& value) const
{
    field->setText(formatter ? formatter->stringForObjectValue(value) : value.toString());
}

namespace {

// Moves the field's value from one formatter to the other. Plain text (no formatter on one side) is read by the
// formatter of the other side; text that cannot be read stays as typed rather than turning into nothing.
void switchFormatter(QLineEdit* field, const std::shared_ptr<QKFormatter>& from, const std::shared_ptr<QKFormatter>& to)
{
    if (from == to)
        return;
    const QString text = field->text();
    if (!to) {
        // The from pointer is set here: two empty pointers are equal and have returned above.
        const QVariant value = from->objectValueForString(text);
        field->setText(value.isValid() ? value.toString() : text);
        return;
    }
    const QVariant value = from ? from->objectValueForString(text) : to->objectValueForString(text);
    if (!value.isValid())
        return;
    const QString shown = to->stringForObjectValue(value);
    if (!shown.isNull())
        field->setText(shown);
}

} // namespace

void QKFieldEditingState::beginEditing(QLineEdit* field)
{
    // Focus coming back from a popup finds editing still on, and the snapshot from the real start
    // must survive.
    if (editing)
        return;
    editing = true;
    savedFormatter = formatter;
    formatter = editingFormatter;
    switchFormatter(field, savedFormatter, formatter);
    // Taken after the switch, so the snapshot has the editing form that handleEscape compares with
    // the field's text.
    savedObjectValue = objectValue(field);
    savedStringValue = field->text();
}

void QKFieldEditingState::endEditing(QLineEdit* field)
{
    if (!editing)
        return;
    editing = false;
    // This local pointer hides the member flag of the same name, cleared just above.
    const std::shared_ptr<QKFormatter> editing = formatter;
    formatter = savedFormatter;
    savedFormatter.reset();
    switchFormatter(field, editing, formatter);
}

void QKFieldEditingState::setFormatter(QLineEdit* field, std::shared_ptr<QKFormatter> newFormatter)
{
    // The value stays; only how it is shown changes.
    const QVariant value = objectValue(field);
    // The value had to be read before this, while the old formatter could still parse the text.
    formatter = std::move(newFormatter);
    if (!field->text().isEmpty() && value.isValid())
        setObjectValue(field, value);
}

void QKFieldEditingState::restoreSavedValue(QLineEdit* field)
{
    const std::shared_ptr<QKFormatter> held = formatter;
    // A null test, not an empty one: a field that began empty is emptied again.
    if (!savedStringValue.isNull())
        field->setText(savedStringValue);
    else if (savedObjectValue.isValid())
        setObjectValue(field, savedObjectValue);
    formatter = held;
}

void QKFieldEditingState::cancelOperation(QLineEdit* field, int viewMode)
{
    restoreSavedValue(field);
    if (viewMode != 0 && viewMode != 2)
        return;
    for (QWidget* w = field->parentWidget(); w; w = w->parentWidget()) {
        if (auto* list = qobject_cast<QAbstractItemView*>(w)) {
            list->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
}

bool QKFieldEditingState::handleEscape(QLineEdit* field, int viewMode, bool inTableMode)
{
    // Begun as 12 and changed to 15, the first Escape restores 12 and is taken. Outside table mode
    // a second one finds equal text and is refused, so it travels on to the parent widget.
    const bool nothingToRestore = !editing || savedStringValue.isNull() || field->text() == savedStringValue;
    if (nothingToRestore && !inTableMode)
        return false;
    cancelOperation(field, viewMode);
    return true;
}

QKTextField::QKTextField(QWidget* parent) : QLineEdit(parent) { }

void QKTextField::setFormatter(std::shared_ptr<QKFormatter> formatter)
{
    state.setFormatter(this, std::move(formatter));
}

void QKTextField::focusInEvent(QFocusEvent* event)
{
    QLineEdit::focusInEvent(event);
    state.beginEditing(this);
    if (amount && LGRAmountFormatter::automaticallyEnterDecimalSeparator())
        enterAmountEditingForm();
}

void QKTextField::enterAmountEditingForm()
{
    amount->beginEditing();
    if (text().startsWith(QLatin1Char('=')))
        return;
    // Only an amount the formatter can read is rewritten; anything else stays as the user left it.
    const std::optional<double> number = amount->numberFromString(text());
    if (!number)
        return;
    setText(amount->editingStringForObjectValue(*number));
    // Deferred to the event loop, because a mouse press that gave the focus would still place the
    // caret and drop a selection made now. By then the field may be gone or out of focus, hence
    // both checks.
    QTimer::singleShot(0, this, [self = QPointer<QKTextField>(this)] {
        if (self && self->hasFocus())
            self->selectAll();
    });
}

void QKTextField::focusOutEvent(QFocusEvent* event)
{
    // Ended before the base call, which can emit editingFinished, so its slots see the text in its
    // resting form.
    if (event->reason() != Qt::PopupFocusReason)
        state.endEditing(this);
    QLineEdit::focusOutEvent(event);
}

void QKTextField::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        if (state.handleEscape(this, mode_, isInTableMode()))
            event->accept();
        else
            event->ignore();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void QKTextField::changeEvent(QEvent* event)
{
    // A disabled field lets clicks reach the row beneath it.
    if (event->type() == QEvent::EnabledChange)
        setAttribute(Qt::WA_TransparentForMouseEvents, !isEnabled());
    QLineEdit::changeEvent(event);
    if (event->type() == QEvent::ParentChange || event->type() == QEvent::FontChange)
        updateTitleLayout();
}

void QKTextField::setViewMode(int mode)
{
    mode_ = mode;
    updateTitleLayout();
}

void QKTextField::setBaselineAdjustment(int points)
{
    baseline = points;
    updateTitleLayout();
}

QRect QKTextField::titleRect() const
{
    const QRect contents = QKFieldContentsRect(this);
    if (isInTableMode())
        return QKTextFieldTableTitleRect(contents, rect(), QKTableModeLineHeight(font()), baseline);
    return contents;
}

void QKTextField::updateTitleLayout()
{
    if (isInTableMode()) {
        QKSetFieldTitleRect(this, titleRect());
        return;
    }
    QKSetFieldTitleRect(this, QRect());
    // Outside a list the whole drawing and editing frame moves up, the title rectangle staying where it is.
    const QMargins moved(0, -baseline, 0, baseline);
    // A baseline of 3 gives top -3 and bottom 3: the text rises by 3 and keeps its height.
    if (textMargins() != moved)
        setTextMargins(moved);
}

void QKTextField::resizeEvent(QResizeEvent* event)
{
    QLineEdit::resizeEvent(event);
    updateTitleLayout();
}

void QKTextField::showEvent(QShowEvent* event)
{
    // Table mode depends on the whole chain of ancestors, and moving one higher up sends this
    // field no ParentChange, so the layout is settled again here.
    updateTitleLayout();
    QLineEdit::showEvent(event);
}

void QKTextField::paintEvent(QPaintEvent* event)
{
    if (isInTableMode())
        QKPaintEditedColumn(this, titleRect());
    QLineEdit::paintEvent(event);
}

QKComboBox::QKComboBox(QWidget* parent) : QKComboBoxCell(parent) { }

void QKComboBox::setFormatter(std::shared_ptr<QKFormatter> formatter)
{
    state.setFormatter(this, std::move(formatter));
}

void QKComboBox::focusInEvent(QFocusEvent* event)
{
    QKComboBoxCell::focusInEvent(event);
    state.beginEditing(this);
}

void QKComboBox::focusOutEvent(QFocusEvent* event)
{
    // Unlike in QKTextField, the base class goes first, so it still works on the text in its
    // editing form.
    QKComboBoxCell::focusOutEvent(event);
    if (event->reason() != Qt::PopupFocusReason)
        state.endEditing(this);
}

void QKComboBox::keyPressEvent(QKeyEvent* event)
{
    if (!listWindow()->isVisible() && takeEscapeForListClosedByTyping(event))
        return;
    // While the list is visible, Escape goes to the base class instead; the snapshot is restored
    // here only with the list closed.
    if (event->key() == Qt::Key_Escape && !listWindow()->isVisible()) {
        if (state.handleEscape(this, viewMode(), isInTableMode()))
            event->accept();
        else
            event->ignore();
        return;
    }
    QKComboBoxCell::keyPressEvent(event);
}
