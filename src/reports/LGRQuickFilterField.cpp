#include "reports/LGRQuickFilterField.h"

#include <QAction>
#include <QKeyEvent>
#include <QMenu>
#include <QStyle>

LGRQuickFilterField::LGRQuickFilterField(QWidget* parent)
    : QLineEdit(parent)
{
    setClearButtonEnabled(true);
    QAction* search = addAction(style()->standardIcon(QStyle::SP_FileDialogContentsView), QLineEdit::LeadingPosition);
    connect(search, &QAction::triggered, this, &LGRQuickFilterField::showSearchMenu);
}

void LGRQuickFilterField::showSearchMenu()
{
    if (!m_menu)
        return;
    m_menu->popup(mapToGlobal(QPoint(0, height())));
    Q_EMIT searchMenuShown();
}

bool LGRQuickFilterField::isEraseToStart(const QKeyEvent* event)
{
    // Ctrl alone: with Shift, Alt or Meta beside it the key keeps its usual meaning.
    return event->key() == Qt::Key_Backspace
        && (event->modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier;
}

bool LGRQuickFilterField::event(QEvent* event)
{
    // Claimed before any shortcut sees it, so no menu command bound to the same keys runs.
    if (event->type() == QEvent::ShortcutOverride && isEraseToStart(static_cast<QKeyEvent*>(event))) {
        event->accept();
        return true;
    }
    return QLineEdit::event(event);
}

void LGRQuickFilterField::keyPressEvent(QKeyEvent* event)
{
    if (isEraseToStart(event)) {
        const int cursor = cursorPosition();
        if (cursor > 0) {
            setSelection(cursor, -cursor);
            backspace();
        }
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Down && event->modifiers() == Qt::NoModifier) {
        showSearchMenu();
        // The field's own handling of the key follows, as it would after the menu closed.
    }
    QLineEdit::keyPressEvent(event);
}
