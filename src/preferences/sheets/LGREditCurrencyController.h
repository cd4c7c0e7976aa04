#pragma once

#include <QDialog>
#include <QList>
#include <memory>

class LGRCurrency;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QVariantAnimation;
class QWidget;

// The currency editor: code, description, symbol and its place, separators, and the rate against the base currency
// (both ways round). It edits one currency object and writes it only after OK. Shared by the preferences sheet and
// the document options sheet.
class LGREditCurrencyController : public QDialog {
    Q_OBJECT
public:
    explicit LGREditCurrencyController(QWidget* parent = nullptr);
    static LGREditCurrencyController* sharedEditCurrencyController();

    // The currencies whose codes the edited one must not repeat (ignoring case), itself excepted.
    void setCurrencies(const QList<std::shared_ptr<LGRCurrency>>& currencies) { m_currencies = currencies; }
    void setBaseCurrency(const std::shared_ptr<LGRCurrency>& base) { m_base = base; }
    void setEditCurrency(const std::shared_ptr<LGRCurrency>& currency) { m_edit = currency; }
    // Shows or hides the rate fields; the window follows (animated while it is on screen), keeping its top edge.
    void setShowRate(bool show);
    bool showsRate() const { return m_showRate; }

    // 1 after OK (the currency holds the new values), 0 after Cancel or with no currency set.
    int editCurrencyWindow_Run();
    // Filling and storing, also run by editCurrencyWindow_Run.
    void editCurrencyWindow_Populate();
    void editCurrencyWindow_Save();
    // The code check, with its alert; false keeps the window open.
    bool editCurrencyWindow_Code_Field_Validate();
    void editCurrencyWindow_OK_Button();

    QLineEdit* codeField() const { return m_code; }
    QLineEdit* basePerCurrencyField() const { return m_basePerCurrency; }
    QLineEdit* currencyPerBaseField() const { return m_currencyPerBase; }

private:
    void codeChanged();
    void rateEdited(QLineEdit* sender);
    static QString rateText(double rate);
    static double rateValue(const QString& text);

    QList<std::shared_ptr<LGRCurrency>> m_currencies;
    std::shared_ptr<LGRCurrency> m_base;
    std::shared_ptr<LGRCurrency> m_edit;
    bool m_showRate = true;
    QLineEdit* m_code;
    QLineEdit* m_description;
    QComboBox* m_symbol;
    QComboBox* m_thousands;
    QComboBox* m_decimal;
    QCheckBox* m_symbolPrecedes;
    QWidget* m_rateView;
    QLineEdit* m_basePerCurrency;
    QLineEdit* m_currencyPerBase;
    QLabel* m_currencyPerBaseLabel;
    QLabel* m_currencyPerBaseSuffix;
    QLabel* m_basePerCurrencyLabel;
    QLabel* m_basePerCurrencySuffix;
    QVariantAnimation* m_resize;
};
