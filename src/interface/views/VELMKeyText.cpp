#include "interface/views/VELMKeyText.h"

#include <QKeyEvent>

namespace VELMKeyText {

bool isModifierAlone(const QKeyEvent* event)
{
    if (!event)
        return false;
    switch (event->key()) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Meta:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
    case Qt::Key_Mode_switch:
    case Qt::Key_Multi_key:
        return true;
    default:
        break;
    }
    // A dead accent gives its text only with the key after it.
    if (event->key() >= Qt::Key_Dead_Grave && event->key() <= Qt::Key_Dead_Longsolidusoverlay)
        return true;
    // A key the window system names to no one (a level or group key of its own) that gives nothing.
    return (event->key() == 0 || event->key() == Qt::Key_unknown) && event->text().isEmpty();
}

bool isShortcut(const QKeyEvent* event)
{
    return event && (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
}

QString typedText(const QKeyEvent* event)
{
    if (!event || isShortcut(event) || isModifierAlone(event))
        return QString();
    const QString text = event->text();
    if (text.size() != 1 || !text.at(0).isPrint())
        return QString();
    return text;
}

} // namespace VELMKeyText
