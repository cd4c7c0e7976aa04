#include "interface/controls/LGRReconcileStatementInfoUnclickableButton.h"

#include <QKeyEvent>
#include <QMouseEvent>

LGRReconcileStatementInfoUnclickableButton::LGRReconcileStatementInfoUnclickableButton(const QString& title, QWidget* parent)
    : QPushButton(title, parent)
{
    setFlat(true);
    setAutoDefault(false);
    // No point hits it: clicks reach the view or window behind.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::StrongFocus);
}

bool LGRReconcileStatementInfoUnclickableButton::hitButton(const QPoint&) const
{
    return false;
}

void LGRReconcileStatementInfoUnclickableButton::mousePressEvent(QMouseEvent* event)
{
    event->ignore();
}

void LGRReconcileStatementInfoUnclickableButton::mouseReleaseEvent(QMouseEvent* event)
{
    event->ignore();
}

void LGRReconcileStatementInfoUnclickableButton::keyPressEvent(QKeyEvent* event)
{
    // Space and Return would press it; every key goes on to the window instead.
    event->ignore();
}

void LGRReconcileStatementInfoUnclickableButton::keyReleaseEvent(QKeyEvent* event)
{
    event->ignore();
}
