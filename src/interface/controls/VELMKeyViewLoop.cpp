/*
 * Moves the keyboard focus through a list of controls given by the caller: the entry holding the
 * focus is found first, then the list is walked in a circle to the next one that can take keys. No
 * state is kept, so the answer follows what is enabled and visible at the moment of the call.
 */
#include "interface/controls/VELMKeyViewLoop.h"

#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QWidget>

namespace VELMKeyViewLoop {

bool takesKeys(const QWidget* control)
{
    // Visibility is asked relative to the window, so a control on a hidden page fails while one in
    // a window not yet shown can pass.
    return control && control->isEnabled() && control->isVisibleTo(control->window())
        && (control->focusPolicy() & Qt::TabFocus);
}

QWidget* nextKeyView(const QList<QWidget*>& loop, const QWidget* focus, bool next)
{
    if (!focus)
        return nullptr;
    qsizetype at = -1;
    for (qsizetype i = 0; i < loop.size() && at < 0; ++i) {
        const QWidget* control = loop.at(i);
        if (control && (control == focus || control->isAncestorOf(focus)))
            at = i;
    }
    if (at < 0)
        return nullptr;
    const qsizetype count = loop.size();
    for (qsizetype step = 1; step < count; ++step) {
        // Adding count before the second remainder keeps the index from going negative: with four
        // controls, one step back from 0 gives -1, then 3. Stopping short of count steps means the
        // starting control is never its own answer.
        QWidget* candidate = loop.at(((next ? at + step : at - step) % count + count) % count);
        // Controls a sheet lends to another window are walked only there.
        if (takesKeys(candidate) && candidate->window() == focus->window())
            return candidate;
    }
    return nullptr;
}

bool focusNextKeyView(const QList<QWidget*>& loop, bool next)
{
    QWidget* to = nextKeyView(loop, QApplication::focusWidget(), next);
    if (!to)
        return false;
    to->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

void returnAnswersDefaultButton(QWidget* window)
{
    if (!window)
        return;
    for (QPushButton* button : window->findChildren<QPushButton*>()) {
        // In a dialog an auto-default button becomes the default when it gets the focus, and
        // Return would then press it.
        if (!button->isDefault())
            button->setAutoDefault(false);
    }
}

} // namespace VELMKeyViewLoop
