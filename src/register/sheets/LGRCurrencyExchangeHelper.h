#pragma once

#include <QFrame>
#include <QList>
#include <QPointer>
#include <QString>
#include <memory>

class LGRAmountFormatter;
class QComboBox;
class QEventLoop;
class QLabel;
class QLineEdit;
class QPushButton;

// The currency exchange calculator: a small pop-up that hangs below the button that asked for it and shows the
// amount in the source currency, an editable rate read one of two ways (mode 0: source units per target unit,
// exchanged = amount / rate; mode 1: target units per source unit, exchanged = amount x rate) and the exchanged
// amount. One shared instance, prepared through the setters (mode before rate: a mode change inverts the rate), run
// at a screen point, read back after OK. A click outside it, Cancel, Escape or the application going inactive ends
// the run with 0; OK or Return with 1.
class LGRCurrencyExchangeHelper : public QFrame {
    Q_OBJECT
public:
    static LGRCurrencyExchangeHelper* sharedCurrencyExchangeHelper();

    void setAmounts(const QList<double>& amounts);
    QList<double> amounts() const { return m_amounts; }
    // A rate that is not finite and above zero is kept as 1.0 (the field still shows what was given).
    void setRate(double rate);
    double rate() const { return m_rate; }
    // Another mode stores it and replaces the rate by its reciprocal, so the same exchange reads the other way.
    void setRateMode(int mode);
    int rateMode() const { return m_rateMode; }
    // None gives "OSD".
    void setSourceCurrencyCode(const QString& code);
    void setTargetCurrencyCode(const QString& code);
    QString sourceCurrencyCode() const { return m_sourceCode; }
    QString targetCurrencyCode() const { return m_targetCode; }
    void setSourceCurrencyFormatter(std::shared_ptr<LGRAmountFormatter> formatter);
    void setTargetCurrencyFormatter(std::shared_ptr<LGRAmountFormatter> formatter);
    void setAmountLabelString(const QString& text);
    void setRateLabelString(const QString& text);
    void setExchangedAmountLabelString(const QString& text);

    // The sum of the amounts, rounded to cents; the exchanged total, rounded to cents.
    double amount() const;
    double exchangedAmount() const;
    // One exchanged amount per amount, adding up exactly to exchangedAmount(): the rounding remainder goes to the
    // lines with the largest exchanged amounts, and no line is pushed across zero by it.
    QList<double> exchangedAmounts() const;

    // 1 when the user accepted, 0 otherwise; 0 at once for a point on no screen.
    int runAtPoint(const QPoint& screenPoint);
    bool isRunning() const { return m_loop != nullptr; }

    // Outlets, for the callers' tests and the gallery.
    QLabel* amountLabelField = nullptr;
    QLineEdit* amountField = nullptr;
    QLabel* amountSuffixField = nullptr;
    QLabel* rateLabelField = nullptr;
    QLineEdit* rateField = nullptr;
    QComboBox* rateModePopUp = nullptr;
    QLabel* exchangedAmountLabelField = nullptr;
    QLineEdit* exchangedAmountField = nullptr;
    QLabel* exchangedAmountSuffixField = nullptr;
    QPushButton* cancelButton = nullptr;
    QPushButton* OKButton = nullptr;

    // The text the rate field shows for a rate, in the user's locale with five decimals.
    static QString rateString(double rate);
    static std::optional<double> rateFromString(const QString& text);

protected:
    void hideEvent(QHideEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    LGRCurrencyExchangeHelper();
    void rateEdited();
    void showValues();
    void initLayout();
    void finish(int result);

    QList<double> m_amounts;
    double m_rate = 1.0;
    int m_rateMode = 0;
    QString m_sourceCode = QStringLiteral("OSD");
    QString m_targetCode = QStringLiteral("OSD");
    std::shared_ptr<LGRAmountFormatter> m_sourceFormatter;
    std::shared_ptr<LGRAmountFormatter> m_targetFormatter;
    QEventLoop* m_loop = nullptr;
    int m_result = 0;
};
