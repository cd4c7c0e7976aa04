/*
 * Offers the currencies left after a removal in a modal dialog and hands back the one picked. A
 * caller fills it with populate, blocks in run until a button or a close ends it, then asks
 * chosenCurrency for the result. The pop-up and m_shown are filled side by side, so the pop-up's
 * current index also finds the currency object in the list.
 */
#include "register/accounts/LGRBaseCurrencyWindow.h"

#include "foundation/LGRCurrency.h"
#include "register/accounts/LGRAccountSheetButtons.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

LGRBaseCurrencyWindow::LGRBaseCurrencyWindow(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("removeBaseCurrencyWindow"));
    setWindowTitle(tr("Base Currency"));
    setWindowModality(Qt::ApplicationModal);
    auto* layout = new QVBoxLayout(this);
    auto* message = new QLabel(
        tr("The document's base currency is being removed.  Choose the currency that takes its place:"), this);
    message->setWordWrap(true);
    layout->addWidget(message);
    Currencies_Button = new QComboBox(this);
    Currencies_Button->setObjectName(QStringLiteral("removeBaseCurrencyWindow_Currencies_Button"));
    layout->addWidget(Currencies_Button);
    LGRAddOKCancelRow(this, layout, OK_Button, Cancel_Button);
    connect(OK_Button, &QPushButton::clicked, this, [this] { buttonPressed(1); });
    connect(Cancel_Button, &QPushButton::clicked, this, [this] { buttonPressed(0); });
}

LGRBaseCurrencyWindow* LGRBaseCurrencyWindow::sharedWindow()
{
    static QPointer<LGRBaseCurrencyWindow> shared;
    // The QPointer turns null when the window is destroyed, so the next call builds a new one
    // instead of returning a dead pointer.
    if (!shared)
        shared = new LGRBaseCurrencyWindow;
    return shared;
}

void LGRBaseCurrencyWindow::populate(
    const QList<std::shared_ptr<LGRCurrency>>& currencies, const QSet<int>& selectedRows)
{
    if (selectedRows.isEmpty())
        return;
    Currencies_Button->clear();
    m_shown.clear();
    for (int row = 0; row < currencies.size(); ++row) {
        // Null entries are skipped along with the selected rows, so an index in the pop-up can
        // differ from the table row: with three rows and row 1 selected, row 2 lands at index 1.
        if (selectedRows.contains(row) || !currencies.at(row))
            continue;
        m_shown.append(currencies.at(row));
        Currencies_Button->addItem(currencies.at(row)->code());
    }
    Currencies_Button->setCurrentIndex(Currencies_Button->count() > 0 ? 0 : -1);
}

int LGRBaseCurrencyWindow::run()
{
    QWidget* focus = QApplication::focusWidget();
    const int answer = exec() == 1 ? 1 : 0;
    if (focus)
        focus->setFocus(Qt::OtherFocusReason);
    return answer;
}

std::shared_ptr<LGRCurrency> LGRBaseCurrencyWindow::chosenCurrency() const
{
    const int index = Currencies_Button->currentIndex();
    return index >= 0 && index < m_shown.size() ? m_shown.at(index) : nullptr;
}

void LGRBaseCurrencyWindow::buttonPressed(int tag)
{
    done(tag == 1 ? 1 : 0);
}
