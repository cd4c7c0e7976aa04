#pragma once

#include <QDialog>
#include <QList>
#include <QSet>
#include <memory>

class LGRCurrency;
class QComboBox;
class QPushButton;

// Asks for the document's new base currency when the options sheet's currencies page removes the current one: a
// pop-up of the currencies that stay, OK (answer 1) and Cancel (answer 0). One shared window, application-modal.
class LGRBaseCurrencyWindow : public QDialog {
    Q_OBJECT
public:
    explicit LGRBaseCurrencyWindow(QWidget* parent = nullptr);
    static LGRBaseCurrencyWindow* sharedWindow();

    // Fills the pop-up, in table order, with the currencies whose rows are not selected (the ones being removed);
    // with no row selected it keeps what it had.
    void populate(const QList<std::shared_ptr<LGRCurrency>>& currencies, const QSet<int>& selectedRows);
    // Runs the window modally: 1 when the accepting button ended it, 0 for any other way.
    int run();
    // The currency the pop-up shows; none when it is empty.
    std::shared_ptr<LGRCurrency> chosenCurrency() const;
    // A button's action: ends the run with 1 for tag 1, else 0.
    void buttonPressed(int tag);

    QComboBox* Currencies_Button = nullptr;
    QPushButton* OK_Button = nullptr;
    QPushButton* Cancel_Button = nullptr;

private:
    QList<std::shared_ptr<LGRCurrency>> m_shown;
};
