#include "interface/views/VELMNumberFieldLimit.h"

#include "interface/views/VELMKeyText.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QIntValidator>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QSpinBox>
#include <QToolTip>
#include <QValidator>
#include <QVariant>

#include <algorithm>

namespace {

const char* const kRefusal = "VELMNumberFieldRefusal";

} // namespace

VELMNumberFieldLimit::VELMNumberFieldLimit(QWidget* field)
    : QObject(field)
    , field(field)
{
    field->installEventFilter(this);
    // The field's menu (Paste) is made as a child of its text.
    if (auto* box = qobject_cast<QAbstractSpinBox*>(field))
        if (auto* edit = box->findChild<QLineEdit*>())
            edit->installEventFilter(this);
}

void VELMNumberFieldLimit::watch(QAbstractSpinBox* box)
{
    if (box && !box->findChild<VELMNumberFieldLimit*>(QString(), Qt::FindDirectChildrenOnly))
        new VELMNumberFieldLimit(box);
}

void VELMNumberFieldLimit::watch(QLineEdit* field)
{
    if (field && !field->findChild<VELMNumberFieldLimit*>(QString(), Qt::FindDirectChildrenOnly))
        new VELMNumberFieldLimit(field);
}

QString VELMNumberFieldLimit::refusal(const QWidget* field)
{
    return field ? field->property(kRefusal).toString() : QString();
}

void VELMNumberFieldLimit::refuse(const QString& proposed)
{
    QApplication::beep();
    setRefusal(refusalFor(proposed));
    QToolTip::showText(field->mapToGlobal(QPoint(0, field->height())), refusal(field), field);
}

void VELMNumberFieldLimit::watchMenu(QMenu* menu)
{
    // A Paste the field cannot take leaves its text as it was: the menu's Paste is said as the keys' is. The menu is
    // whole once it is polished, before it shows.
    const char* const watchedMenu = "VELMNumberFieldMenu";
    if (menu->property(watchedMenu).toBool())
        return;
    menu->setProperty(watchedMenu, true);
    // Paste is the item named so, or the one that shows the Paste keys beside its title.
    const QString pasteKeys = QLatin1Char('\t') + QKeySequence(QKeySequence::Paste).toString(QKeySequence::NativeText);
    QAction* paste = nullptr;
    for (QAction* action : menu->actions())
        if (action->objectName() == QLatin1String("edit-paste") || action->text().endsWith(pasteKeys))
            paste = action;
    auto* box = qobject_cast<QAbstractSpinBox*>(field);
    auto* edit = box ? box->findChild<QLineEdit*>() : qobject_cast<QLineEdit*>(field);
    if (!paste || !edit)
        return;
    // The field pastes only what it takes whole; what it cannot take is refused in words, as the keys are.
    disconnect(paste, &QAction::triggered, edit, nullptr);
    connect(paste, &QAction::triggered, this, [this, edit] {
        QString proposed;
        if (!takes(QGuiApplication::clipboard()->text(), &proposed)) {
            refuse(proposed);
            return;
        }
        setRefusal(QString());
        edit->paste();
    });
}

bool VELMNumberFieldLimit::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::ChildPolished && !field->property("readOnly").toBool()) {
        if (auto* menu = qobject_cast<QMenu*>(static_cast<QChildEvent*>(event)->child()))
            watchMenu(menu);
    }
    if (watched != field)
        return QObject::eventFilter(watched, event);
    if (event->type() == QEvent::FocusOut) {
        setRefusal(QString());
    } else if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->matches(QKeySequence::Paste) && !field->property("readOnly").toBool()) {
            // A number pasted is taken whole or refused in words, as typed keys are; never cut or dropped silently.
            const QString pasted = QGuiApplication::clipboard()->text();
            QString proposed;
            if (!pasted.isEmpty() && !takes(pasted, &proposed)) {
                refuse(proposed);
                return true;
            }
            setRefusal(QString());
            return QObject::eventFilter(watched, event);
        }
        const QString typed = VELMKeyText::typedText(key);
        if (!typed.isEmpty() && !field->property("readOnly").toBool()) {
            QString proposed;
            if (!takes(typed, &proposed)) {
                refuse(proposed);
                return true;
            }
            setRefusal(QString());
        }
    }
    return QObject::eventFilter(watched, event);
}

bool VELMNumberFieldLimit::takes(const QString& key, QString* proposed) const
{
    auto* box = qobject_cast<QAbstractSpinBox*>(field);
    auto* edit = box ? box->findChild<QLineEdit*>() : qobject_cast<QLineEdit*>(field);
    if (!edit)
        return true;
    // The key replaces the selection, or goes in at the caret, as the field would put it.
    QString text = edit->text();
    int at = edit->cursorPosition();
    if (edit->hasSelectedText()) {
        at = edit->selectionStart();
        text.remove(at, static_cast<int>(edit->selectedText().size()));
    }
    text.insert(at, key);
    at += static_cast<int>(key.size());
    *proposed = text;
    if (box) {
        // Prefix and suffix aside, as the spin box reads its text.
        QString shown = text;
        if (auto* spin = qobject_cast<QSpinBox*>(box))
            shown = text.mid(spin->prefix().size()).chopped(std::min<qsizetype>(spin->suffix().size(), text.size()));
        else if (auto* spin = qobject_cast<QDoubleSpinBox*>(box))
            shown = text.mid(spin->prefix().size()).chopped(std::min<qsizetype>(spin->suffix().size(), text.size()));
        *proposed = shown.trimmed();
    }
    // A number is typed as digits alone. A grouping mark would be dropped when the field is left or read ("12,5" read
    // as 125, "1,234" as no number at all), so a key or a paste that brings one is refused.
    const QLocale locale = box ? box->locale() : edit->validator() ? edit->validator()->locale() : edit->locale();
    const QString group = locale.groupSeparator();
    const bool spacedGroups = group.size() == 1 && group.front().isSpace();
    if (std::any_of(
            key.begin(), key.end(), [&](QChar c) { return group.contains(c) || (spacedGroups && c.isSpace()); }))
        return false;
    if (box)
        return box->validate(text, at) != QValidator::Invalid;
    if (text.size() > edit->maxLength())
        return false;
    if (const QValidator* validator = edit->validator())
        return validator->validate(text, at) != QValidator::Invalid;
    return true;
}

QString VELMNumberFieldLimit::refusalFor(const QString& proposed) const
{
    // The bounds as the field takes them typed: digits alone, without grouping.
    QString least;
    QString most;
    if (auto* spin = qobject_cast<QSpinBox*>(field)) {
        least = QString::number(spin->minimum());
        most = QString::number(spin->maximum());
    } else if (auto* spin = qobject_cast<QDoubleSpinBox*>(field)) {
        QLocale plain = spin->locale();
        plain.setNumberOptions(QLocale::OmitGroupSeparator);
        least = plain.toString(spin->minimum(), 'f', spin->decimals());
        most = plain.toString(spin->maximum(), 'f', spin->decimals());
    } else if (auto* edit = qobject_cast<QLineEdit*>(field)) {
        if (const auto* range = qobject_cast<const QIntValidator*>(edit->validator())) {
            least = QString::number(range->bottom());
            most = QString::number(range->top());
        } else if (edit->maxLength() < 32767) {
            if (proposed.size() > edit->maxLength())
                return tr("\u201C%1\u201D is longer than this field takes: it holds %n characters at most.", nullptr,
                    edit->maxLength())
                    .arg(proposed);
            // Short enough, yet not a number: say what the field holds.
            return tr("\u201C%1\u201D is not a number this field takes. Type digits only, %n at most.", nullptr,
                edit->maxLength())
                .arg(proposed);
        }
    }
    if (least.isEmpty())
        return tr("\u201C%1\u201D is not a number this field takes.").arg(proposed);
    return tr("\u201C%1\u201D is not a number this field takes. Type a number from %2 to %3.")
        .arg(proposed, least, most);
}

void VELMNumberFieldLimit::setRefusal(const QString& refusal)
{
    if (field->property(kRefusal).toString() == refusal)
        return;
    field->setProperty(kRefusal, refusal);
    // The field's own tooltip gives way to the word on the refused key while it stands.
    const char* const ownToolTip = "VELMNumberFieldOwnToolTip";
    if (!refusal.isEmpty() && !field->property(ownToolTip).isValid())
        field->setProperty(ownToolTip, field->toolTip());
    field->setToolTip(refusal.isEmpty() ? field->property(ownToolTip).toString() : refusal);
    if (refusal.isEmpty()) {
        field->setProperty(ownToolTip, QVariant());
        QToolTip::hideText();
    }
}
