#pragma once

#include <QDialog>
#include <QImage>
#include <QKeySequence>
#include <QList>
#include <QPointer>
#include <QPushButton>
#include <QStringList>
#include <QTimer>
#include <optional>

class QCheckBox;
class QLabel;
class QScrollArea;
class QKAlert;

// Optional hooks of an alert; an empty answer means the delegate does not answer that hook.
class QKAlertDelegate {
public:
    virtual ~QKAlertDelegate() = default;
    // False keeps the alert running after a press of the button with that tag.
    virtual std::optional<bool> alertShouldStopWithCode(QKAlert*, int) { return std::nullopt; }
    // Asked on every pass while the alert runs; false ends the run at once with −1002.
    virtual std::optional<bool> alertShouldContinueRunning(QKAlert*) { return std::nullopt; }
    virtual void alertDidStopWithCode(QKAlert*, int) { }
};

// A button of an alert: can count down N seconds, showing N, N−1, …, 1 while disabled at its full width, then its
// real title. The seconds are kept in the button, whatever its title says meanwhile.
class QKAlertButton : public QPushButton {
    Q_OBJECT
public:
    explicit QKAlertButton(const QString& title, QWidget* parent = nullptr);

    // Seconds below 1 count as 1.
    void countdownForSeconds(int seconds);
    void updateCountdown();
    bool isCountingDown() const { return remaining > 0; }
    QString postCountdownTitle() const { return realTitle; }
    int countdownWidth() const { return fullWidth; }
    // "\r" (Return) or "\033" (Escape), as callers give them. A caller's key replaces the button's keys (an empty
    // one keeps it off the keyboard); addKeyEquivalent lets one button answer both keys.
    void setKeyEquivalent(const QString& key)
    {
        keyEquivalents = key.isEmpty() ? QStringList() : QStringList { key };
        keyEquivalentChosen = true;
    }
    void addKeyEquivalent(const QString& key)
    {
        if (!key.isEmpty() && !keyEquivalents.contains(key))
            keyEquivalents.append(key);
        keyEquivalentChosen = true;
    }
    QString getKeyEquivalent() const { return keyEquivalents.value(0); }
    bool answersKeyEquivalent(const QString& key) const { return keyEquivalents.contains(key); }
    bool hasChosenKeyEquivalent() const { return keyEquivalentChosen; }
    // Once given a count-down, a button is pressed on purpose: no key but one its caller gives it answers it.
    bool wasGivenCountdown() const { return countdownGiven; }

Q_SIGNALS:
    void countdownChanged();

private:
    QTimer tick;
    QString realTitle;
    QStringList keyEquivalents;
    bool keyEquivalentChosen = false;
    bool countdownGiven = false;
    int remaining = 0;
    int fullWidth = 0;
};

// The application's alert panel: icon, bold statement, message, buttons laid out from the right (tag = index,
// 0 the rightmost), an optional don't-show-again box. Runs application-modal or as a sheet and answers the tag of
// the pressed button.
class QKAlert : public QObject {
    Q_OBJECT
public:
    // The run went on until the delegate ended it.
    static constexpr int runContinues = -1002;

    QKAlert(const QString& title, const QString& statement, const QString& message, const QImage& icon,
        const QStringList& buttonTitles);
    // Missing (null) titles are skipped without leaving a gap.
    static std::unique_ptr<QKAlert> alertWithTitle(const QString& title, const QString& statement, const QString& message,
        const QImage& icon, const QString& button1Title, const QString& button2Title = QString(),
        const QString& button3Title = QString());
    ~QKAlert() override;

    static QFont statementFont();
    static QFont messageFont();
    // The caution sign with the application's picture over its lower-right quarter, side points square at the pixel
    // ratio: what an alert, and the error window, show when given no icon of their own.
    static QImage cautionIconWithApplicationIcon(int side, qreal ratio);

    int runModal();
    int runAsSheetForWindow(QWidget* parent);

    QDialog* window() const { return panel; }
    QLabel* iconView() const { return iconLabel; }
    QLabel* statementField() const { return statementLabel; }
    QLabel* messageView() const { return messageLabel; }
    QString title() const;
    void setTitle(const QString& title);
    QString statement() const;
    void setStatement(const QString& statement);
    QString message() const;
    void setMessage(const QString& message);
    QImage icon() const { return iconImage; }
    // A null image shows the caution icon with the application's icon over its lower-right quarter.
    void setIcon(const QImage& icon);
    void setButtonTitles(const QStringList& titles);
    // An empty title hides and disables the button; it keeps its right edge and the following buttons close up.
    void setTitleForButton(const QString& title, int index);
    QKAlertButton* buttonAtIndex(int index) const;
    int buttonCount() const { return static_cast<int>(buttons.size()); }
    void setDelegate(QKAlertDelegate* delegate) { alertDelegate = delegate; }
    // The button that "\r" or "\033" presses: the one a caller gave that key. Failing that, Return answers the lone
    // button of an alert that only tells (never a choice, never a count-down), and Escape a "Cancel" or "Don't …"
    // button, each only when its caller chose no key for it. None when no button fits: a choice is confirmed by Return
    // only where its caller gave Return to it.
    QKAlertButton* buttonForKeyEquivalent(const QString& key) const;

    QCheckBox* dontShowThisAgainButton() const { return dontShow; }
    QLabel* dontShowThisAgainButtonLabel() const { return dontShowLabel; }
    void setDontShowThisAgainMessage(const QString& message);
    void showDontShowThisAgainButton();
    void hideDontShowThisAgainButton();
    QString dontShowThisAgainPreferencesIdentifier() const { return dontShowIdentifier; }
    void setDontShowThisAgainPreferencesIdentifier(const QString& identifier) { dontShowIdentifier = identifier; }

    void layoutSubviews();

private:
    void pressed(QKAlertButton* button);
    int run();
    int tallestMessageHeight() const;
    void settleMessageHeight();
    bool eventFilter(QObject* watched, QEvent* event) override;

    QDialog* panel;
    QLabel* iconLabel;
    QLabel* statementLabel;
    QLabel* messageLabel;
    // A message taller than the screen allows scrolls here, so the buttons stay on screen.
    QScrollArea* messageScroll;
    QCheckBox* dontShow;
    QLabel* dontShowLabel;
    QList<QKAlertButton*> buttons;
    QImage iconImage;
    QString dontShowIdentifier;
    QKAlertDelegate* alertDelegate = nullptr;
    std::optional<int> stopCode;
    bool running = false;
};
