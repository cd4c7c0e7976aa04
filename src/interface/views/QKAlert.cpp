/*
 * Builds a fixed-layout alert dialog and runs it until it is answered. The setters fill labels and
 * buttons whose sizes feed layoutSubviews, which settles the panel's size while it is hidden and
 * afterwards only places its parts. runModal and runAsSheetForWindow lay the panel out, show it
 * and enter run, a nested event loop that polls stopCode. A click, or a key the event filter turns
 * into a click, reaches pressed, which stores the button's index there unless the delegate
 * refuses. The index comes back to the caller after the panel is hidden and the delegate told.
 */
#include "interface/views/QKAlert.h"

#include "interface/views/QKNSAttributedStringAdditions.h"
#include "interface/views/VELMImageView.h"
#include "interface/views/VELMPlainText.h"
#include "interface/views/VELMSheetService.h"
#include "interface/views/VELMWindow.h"
#include "platform/LWUserDefaults.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QEventLoop>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>

namespace {

// The panel's measures, as the kit lays it out: content edges to statement, message and buttons.
constexpr int defaultWindowWidth = 460;
constexpr int topWindowEdgeToStatementSpacing = 16;
constexpr int statementToMessageSpacing = 8;
constexpr int messageToButtonsSpacing = 18;
constexpr int buttonsToBottomWindowEdgeSpacing = 14;
constexpr int buttonsToSideWindowEdgeSpacing = 16;
// The icon ends at 20 + 56 = 76, so 12 pixels separate it from the text column.
constexpr int textLeft = 88;
constexpr int iconLeft = 20;
constexpr int iconSide = 56;

} // namespace

QKAlertButton::QKAlertButton(const QString& title, QWidget* parent)
    : QPushButton(title, parent)
{
    // The timer only ticks between countdownForSeconds and the moment the count runs out.
    tick.setInterval(1000);
    connect(&tick, &QTimer::timeout, this, &QKAlertButton::updateCountdown);
}

// Disables the button and shows the seconds left in place of its title. A count of zero or less
// becomes 1, so the button stays disabled for at least one tick.
void QKAlertButton::countdownForSeconds(int seconds)
{
    remaining = std::max(1, seconds);
    countdownGiven = true;
    setEnabled(false);
    // The title has to be saved and measured before the number replaces it, since the width is
    // taken from the text shown at that moment.
    realTitle = text();
    adjustSize();
    fullWidth = width();
    // The button keeps the width of its real title while it counts.
    setFixedWidth(fullWidth);
    setText(QString::number(remaining));
    tick.start();
    Q_EMIT countdownChanged();
}

void QKAlertButton::updateCountdown()
{
    if (remaining <= 0)
        return;
    // With 3 seconds given, the button shows 3, then 2 and 1 after the first two ticks; the third
    // tick finds 1, restores the title and enables the button.
    if (remaining != 1) {
        --remaining;
        setText(QString::number(remaining));
    } else {
        remaining = 0;
        tick.stop();
        setText(realTitle);
        realTitle.clear();
        setEnabled(true);
    }
    // The alert answers this signal with layoutSubviews, so the buttons are placed again at each
    // step of the count.
    Q_EMIT countdownChanged();
}

// The order of the setters at the end matters: the room for the message is worked out from the
// heights of the buttons and the statement, so both are set before it.
QKAlert::QKAlert(const QString& title, const QString& statement, const QString& message, const QImage& icon,
    const QStringList& buttonTitles)
    : panel(new QDialog)
    , iconLabel(new VELMImageViewNoAccessibility(panel))
    , statementLabel(VELMPlainText::label(new QLabel(panel)))
    , messageLabel(VELMPlainText::label(new QLabel))
    , messageScroll(new QScrollArea(panel))
    , dontShow(new QCheckBox(panel))
    , dontShowLabel(VELMPlainText::label(new QLabel(panel)))
{
    VELMWindow::attach(panel)->setBackgroundMode(VELMWindow::StretchedTopHalf);
    panel->installEventFilter(this);
    panel->setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    statementLabel->setFont(statementFont());
    statementLabel->setWordWrap(true);
    statementLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    messageLabel->setFont(messageFont());
    messageLabel->setWordWrap(true);
    messageLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // The text width, 460 - 88 - 16 = 356, must be set before any text is: setStatement and
    // settleMessageHeight wrap at the width they find here. The heights are placeholders.
    statementLabel->setGeometry(textLeft, 0, defaultWindowWidth - textLeft - buttonsToSideWindowEdgeSpacing, 20);
    messageLabel->setGeometry(0, 0, defaultWindowWidth - textLeft - buttonsToSideWindowEdgeSpacing, 20);
    messageScroll->setFrameShape(QFrame::NoFrame);
    // The label is sized by settleMessageHeight, so the scroll area must not stretch it.
    messageScroll->setWidgetResizable(false);
    messageScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    messageScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The panel's painted background shows through around the message.
    messageScroll->viewport()->setAutoFillBackground(false);
    messageLabel->setAutoFillBackground(false);
    // The scroll area takes ownership of the label, which was made without a parent.
    messageScroll->setWidget(messageLabel);
    messageScroll->setGeometry(textLeft, 0, messageLabel->width(), 20);
    iconLabel->setGeometry(iconLeft, 0, iconSide, iconSide);
    dontShow->move(textLeft - 4, 0);
    dontShow->hide();
    dontShowLabel->hide();
    panel->resize(defaultWindowWidth, 150);
    setTitle(title);
    setButtonTitles(buttonTitles);
    setStatement(statement);
    setMessage(message);
    setIcon(icon);
}

// A null title means no button, while an empty one that is not null still makes a button. With all
// three null the list is empty and setButtonTitles puts in a single OK.
std::unique_ptr<QKAlert> QKAlert::alertWithTitle(const QString& title, const QString& statement, const QString& message,
    const QImage& icon, const QString& button1Title, const QString& button2Title, const QString& button3Title)
{
    QStringList titles;
    for (const QString& buttonTitle : { button1Title, button2Title, button3Title }) {
        if (!buttonTitle.isNull())
            titles.append(buttonTitle);
    }
    return std::make_unique<QKAlert>(title, statement, message, icon, titles);
}

QKAlert::~QKAlert()
{
    // The panel has no parent, so it is deleted here, and its labels, buttons and scroll area go
    // with it as its children.
    delete panel;
}

QFont QKAlert::statementFont()
{
    return QKNSFontAdditions::boldSystemFontOfSize(13);
}

QFont QKAlert::messageFont()
{
    return QKNSFontAdditions::systemFontOfSize(11);
}

QString QKAlert::title() const
{
    // Read from the accessible name, which holds the title as it was given, whereas the window
    // title has passed through VELMPlainText::windowTitle.
    return panel->accessibleName();
}

void QKAlert::setTitle(const QString& title)
{
    panel->setWindowTitle(VELMPlainText::windowTitle(title.isNull() ? QStringLiteral("") : title));
    panel->setAccessibleName(title.isNull() ? QStringLiteral("") : title);
}

QString QKAlert::statement() const
{
    return statementLabel->text();
}

void QKAlert::setStatement(const QString& statement)
{
    statementLabel->setText(statement.isNull() ? QStringLiteral("") : statement);
    statementLabel->setAccessibleName(statementLabel->text());
    // The width stays and the height follows the wrapped text. The panel itself grows at the next
    // layoutSubviews made while it is hidden.
    statementLabel->resize(statementLabel->width(), statementLabel->heightForWidth(statementLabel->width()));
}

QString QKAlert::message() const
{
    return messageLabel->text();
}

void QKAlert::setMessage(const QString& message)
{
    messageLabel->setText(message.isNull() ? QStringLiteral("") : message);
    messageLabel->setAccessibleName(messageLabel->text());
    settleMessageHeight();
}

void QKAlert::settleMessageHeight()
{
    // The whole message at the panel's text width; the scroll area shows as much of it as the screen has room for.
    int width = messageScroll->width();
    // An empty message takes no height at all, not that of a blank line.
    int height = messageLabel->text().isEmpty() ? 0 : std::max(0, messageLabel->heightForWidth(width));
    const int room = tallestMessageHeight();
    if (height > room) {
        // The scroll bar will cover part of the width, so the text is wrapped again beside it. If
        // 900 pixels of text meet a room of 700, the label becomes narrower and at least as tall,
        // while the scroll area keeps its width and is 700 high.
        width -= messageScroll->verticalScrollBar()->sizeHint().width();
        height = std::max(0, messageLabel->heightForWidth(width));
    }
    messageLabel->resize(width, height);
    messageScroll->resize(messageScroll->width(), std::min(height, room));
}

// The height left for the message once the rest of the panel has its share of the screen. With a
// statement of 20, buttons of 30 and 800 available, the rest is 20 + 30 + 14 + 18 + 8 + 16 + 60 =
// 166, which leaves 634. At least three lines are granted however small the screen is, and without
// a screen there is no limit.
int QKAlert::tallestMessageHeight() const
{
    const QScreen* screen = panel->screen() ? panel->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return QWIDGETSIZE_MAX;
    const int buttonHeight = buttons.isEmpty() ? 0 : buttons.first()->height();
    // Room for the window frame a window manager adds, besides everything of the panel but the message.
    constexpr int frameAllowance = 60;
    const int rest = statementLabel->height() + buttonHeight + buttonsToBottomWindowEdgeSpacing + messageToButtonsSpacing
        + statementToMessageSpacing + topWindowEdgeToStatementSpacing + frameAllowance;
    return std::max(3 * QFontMetrics(messageFont()).lineSpacing(), screen->availableGeometry().height() - rest);
}

QImage QKAlert::cautionIconWithApplicationIcon(int side, qreal ratio)
{
    // Drawn on a canvas of the full size: a style's caution sign may come smaller than asked for (an icon is never
    // scaled up), and the picture must land in the lower-right quarter of the whole.
    QImage made(QSize(side, side) * ratio, QImage::Format_ARGB32_Premultiplied);
    // Set before the painter starts, so that drawing uses logical coordinates: at side 56 and
    // ratio 2 the canvas has 112 pixels a side, yet the application's icon is still placed at 28,
    // 28.
    made.setDevicePixelRatio(ratio);
    made.fill(Qt::transparent);
    QPainter painter(&made);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRect whole(0, 0, side, side);
    painter.drawPixmap(whole, QApplication::style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(whole.size(), ratio));
    const QIcon app = QApplication::windowIcon();
    if (!app.isNull())
        painter.drawPixmap(QRect(side / 2, side / 2, side / 2, side / 2), app.pixmap(QSize(side / 2, side / 2), ratio));
    return made;
}

void QKAlert::setIcon(const QImage& icon)
{
    // The picture is kept at its own size in iconImage; only the label's copy is scaled, to 56
    // logical pixels times the picture's own pixel ratio.
    iconImage = icon.isNull() ? cautionIconWithApplicationIcon(iconSide, panel->devicePixelRatioF()) : icon;
    iconLabel->setPixmap(QPixmap::fromImage(iconImage).scaled(QSize(iconSide, iconSide) * iconImage.devicePixelRatio(),
        Qt::KeepAspectRatio, Qt::SmoothTransformation));
    iconLabel->setScaledContents(true);
}

// Replaces all the buttons. A title's position in the list becomes the button's index, which is
// also the code run returns for it; index 0 stands rightmost.
void QKAlert::setButtonTitles(const QStringList& titles)
{
    while (!buttons.isEmpty())
        delete buttons.takeLast();
    const QStringList used = titles.isEmpty() ? QStringList { QCoreApplication::translate("QKAlert", "OK") } : titles;
    for (int i = 0; i < used.size(); ++i) {
        // A title is plain text: an "&" in it is shown, not taken as a mnemonic.
        auto* button = new QKAlertButton(QString(used[i]).replace(QLatin1Char('&'), QStringLiteral("&&")), panel);
        // In a dialog, push buttons are auto-default, which lets Return press whichever has the
        // focus. Switched off, because buttonForKeyEquivalent decides which button Return answers.
        button->setAutoDefault(false);
        // The accessible name keeps the title without doubled ampersands; buttonForKeyEquivalent
        // compares against it.
        button->setAccessibleName(used[i]);
        button->adjustSize();
        button->resize(button->width() + 14, button->height());
        connect(button, &QPushButton::clicked, this, [this, button] { pressed(button); });
        connect(button, &QKAlertButton::countdownChanged, this, [this] { layoutSubviews(); });
        button->show();
        buttons.append(button);
    }
    layoutSubviews();
    // Buttons that reach past the message's left edge widen the panel.
    const QKAlertButton* leftmost = buttons.last();
    if (leftmost->x() < messageScroll->x())
        panel->resize(panel->width() + (messageScroll->x() - leftmost->x()), panel->height());
}

// Retitles one button in place: its right edge stays and the buttons after it, which stand to its
// left, move up against it. With a right edge at 444, a new width of 100 puts it at 344, and a
// following button 90 wide at 254. An empty title hides and disables the button and gives it no
// width, but its index remains, so the codes of the others don't change. An index out of range is
// ignored.
void QKAlert::setTitleForButton(const QString& title, int index)
{
    QKAlertButton* button = buttonAtIndex(index);
    if (!button)
        return;
    const int right = button->x() + button->width();
    const bool shown = !title.isEmpty();
    button->setVisible(shown);
    button->setEnabled(shown);
    button->setText(QString(title).replace(QLatin1Char('&'), QStringLiteral("&&")));
    button->setAccessibleName(title);
    button->resize(shown ? button->sizeHint().width() : 0, button->height());
    button->move(right - button->width(), button->y());
    for (qsizetype i = index + 1; i < buttons.size(); ++i)
        buttons[i]->move(buttons[i - 1]->x() - buttons[i]->width(), buttons[i - 1]->y());
}

QKAlertButton* QKAlert::buttonAtIndex(int index) const
{
    return index >= 0 && index < buttons.size() ? buttons[index] : nullptr;
}

// Finds the button a key presses, or null. The first pass looks through all the buttons for one
// that answers the key, so a choice made on a later button wins over a default on an earlier one.
// With "Delete" and "Cancel" and no keys chosen, Escape finds Cancel and Return finds nothing.
QKAlertButton* QKAlert::buttonForKeyEquivalent(const QString& key) const
{
    for (QKAlertButton* button : buttons)
        if (button->answersKeyEquivalent(key))
            return button;
    const auto isCancel = [](const QKAlertButton* button) {
        const QString title = button->accessibleName();
        return title == QCoreApplication::translate("QKAlert", "Cancel") || title.startsWith(QStringLiteral("Don't"))
            || title.startsWith(QStringLiteral("Don\u2019t"));
    };
    for (QKAlertButton* button : buttons) {
        // A button given a key of its own has no default key besides it.
        if (button->hasChosenKeyEquivalent())
            continue;
        // Return is a default only for a lone button, and not for one that was given a countdown,
        // even after the count has ended.
        if (key == QStringLiteral("\r") && buttons.size() == 1 && !button->wasGivenCountdown())
            return button;
        if (key == QStringLiteral("\033") && isCancel(button))
            return button;
    }
    return nullptr;
}

void QKAlert::setDontShowThisAgainMessage(const QString& message)
{
    dontShowLabel->setText(message);
    // The label's width counts in the panel's width, which layoutSubviews works out when it next
    // runs.
    dontShowLabel->adjustSize();
    dontShow->setAccessibleName(message);
}

void QKAlert::showDontShowThisAgainButton()
{
    dontShow->show();
    dontShowLabel->show();
    layoutSubviews();
}

void QKAlert::hideDontShowThisAgainButton()
{
    dontShow->hide();
    dontShowLabel->hide();
    layoutSubviews();
}

void QKAlert::layoutSubviews()
{
    if (!dontShowIdentifier.isEmpty()
        && !LWUserDefaults::standardUserDefaults().boolForKey(dontShowIdentifier, false))
        dontShow->show();
    const int buttonHeight = buttons.isEmpty() ? 0 : buttons.first()->height();
    int width = defaultWindowWidth;
    int buttonsWidth = 0;
    // Before the panel shows, isVisible is false for its children too, so all widths are counted
    // then; a button hidden by an empty title adds nothing, as its width is 0.
    for (QKAlertButton* button : buttons)
        buttonsWidth += button->isVisible() || !panel->isVisible() ? button->width() : 0;
    // isVisibleTo tells whether the check box would show with the panel, which also works while
    // the panel is hidden.
    if (dontShow->isVisibleTo(panel)) {
        dontShow->adjustSize();
        const int need = dontShow->x() + dontShow->width() + (dontShowLabel->isVisibleTo(panel) ? dontShowLabel->width() + 4 : 0) + 12;
        const int leftmost = defaultWindowWidth - buttonsToSideWindowEdgeSpacing - buttonsWidth;
        // Widens the panel by just the overlap of check box and buttons. If the check box and its
        // label need 300 and the buttons take 200, the buttons would start at 460 - 16 - 200 =
        // 244, so the width becomes 300 - 244 + 460 = 516 and they start at 300.
        width = need > leftmost ? need - leftmost + defaultWindowWidth : std::max(panel->width(), defaultWindowWidth);
    } else {
        // Wide buttons may reach left as far as the text column: 400 pixels of them give 400 + 16
        // + 88 = 504.
        width = std::max(defaultWindowWidth, buttonsWidth + buttonsToSideWindowEdgeSpacing + textLeft);
    }
    // Has to come before the height is summed, since it sets the scroll area's height.
    if (!panel->isVisible())
        settleMessageHeight();
    const int height = statementLabel->height() + messageScroll->height() + buttonHeight + buttonsToBottomWindowEdgeSpacing
        + messageToButtonsSpacing + statementToMessageSpacing + topWindowEdgeToStatementSpacing;
    // The panel's size is settled before it shows; on screen it keeps its size.
    if (!panel->isVisible())
        panel->resize(width, std::max(height, iconSide + topWindowEdgeToStatementSpacing + buttonHeight + 2 * buttonsToBottomWindowEdgeSpacing));
    // Qt counts y downwards: the buttons sit on the bottom edge, the statement hangs from the top.
    int x = panel->width() - buttonsToSideWindowEdgeSpacing;
    const int buttonTop = panel->height() - buttonsToBottomWindowEdgeSpacing - buttonHeight;
    for (QKAlertButton* button : buttons) {
        x -= button->width();
        button->move(x, buttonTop);
    }
    statementLabel->move(textLeft, topWindowEdgeToStatementSpacing);
    messageScroll->move(textLeft, statementLabel->y() + statementLabel->height() + statementToMessageSpacing);
    iconLabel->move(iconLeft, statementLabel->y());
    dontShow->move(textLeft - 4, buttonTop + (buttonHeight - dontShow->height()) / 2);
    dontShowLabel->move(dontShow->x() + dontShow->width() + 4, buttonTop + (buttonHeight - dontShowLabel->height()) / 2);
}

// Records the answer without closing anything; the timer in run picks it up. The delegate keeps
// the alert open only by returning false: no value counts as consent.
void QKAlert::pressed(QKAlertButton* button)
{
    const int tag = static_cast<int>(buttons.indexOf(button));
    if (alertDelegate) {
        if (std::optional<bool> stop = alertDelegate->alertShouldStopWithCode(this, tag); stop && !*stop)
            return;
    }
    stopCode = tag;
}

bool QKAlert::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == panel && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const QString wanted = key->key() == Qt::Key_Escape ? QStringLiteral("\033")
            : (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) ? QStringLiteral("\r")
                                                                           : QString();
        if (!wanted.isEmpty()) {
            // A key without its button (or with the button counting down) does nothing: the panel has to be answered.
            if (QKAlertButton* button = buttonForKeyEquivalent(wanted); button && button->isEnabled() && button->isVisible())
                button->animateClick();
            // Return and Escape are consumed even when no button takes them, as QDialog would
            // otherwise close the panel on Escape without an answer.
            return true;
        }
    }
    // While run waits, closing the window is refused, so the panel can't disappear with the loop
    // still going.
    if (watched == panel && event->type() == QEvent::Close && running) {
        event->ignore();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

// Waits in a nested event loop and returns the pressed button's index, or runContinues when the
// delegate ended the wait. The panel must already be showing, and the caller hides it.
int QKAlert::run()
{
    running = true;
    // An answer left from an earlier run would otherwise end this one at its first pass.
    stopCode.reset();
    int result = runContinues;
    QEventLoop loop;
    QTimer pass;
    pass.setInterval(33);
    QObject::connect(&pass, &QTimer::timeout, &loop, [&] {
        // Looked at before the delegate is asked, so a button already pressed decides the result
        // even if the delegate would stop in the same pass.
        if (stopCode) {
            result = *stopCode;
            loop.quit();
            return;
        }
        if (alertDelegate) {
            // Asked about every 33 milliseconds; only an explicit false ends the wait, and result
            // then still holds runContinues.
            if (std::optional<bool> goOn = alertDelegate->alertShouldContinueRunning(this); goOn && !*goOn)
                loop.quit();
        }
    });
    pass.start();
    // The button Return answers is drawn as the default one.
    QKAlertButton* returnButton = buttonForKeyEquivalent(QStringLiteral("\r"));
    for (QKAlertButton* button : buttons)
        button->setDefault(button == returnButton);
    // With the focus on the panel and not on a button, keys arrive at the panel's event filter
    // first.
    panel->setFocus();
    loop.exec();
    running = false;
    return result;
}

int QKAlert::runModal()
{
    // A panel without a title keeps its height here: the window manager draws the title bar outside the panel, so
    // taking the height off the panel would only cut its buttons.
    layoutSubviews();
    if (QScreen* screen = QGuiApplication::primaryScreen())
        panel->move(screen->availableGeometry().center() - panel->rect().center());
    QApplication::beep();
    // Modality has to be set before the panel shows, as Qt does not apply a change to a window
    // already visible.
    panel->setWindowModality(Qt::ApplicationModal);
    panel->show();
    panel->raise();
    panel->activateWindow();
    const int result = run();
    panel->hide();
    // Told after the panel is hidden, with the same code the caller gets.
    if (alertDelegate)
        alertDelegate->alertDidStopWithCode(this, result);
    return result;
}

int QKAlert::runAsSheetForWindow(QWidget* parent)
{
    QApplication::beep();
    layoutSubviews();
    // Added after layoutSubviews, which would set the height back while the panel is hidden. The
    // buttons are already placed, so the 5 pixels fall below them.
    panel->resize(panel->width(), panel->height() + 5);
    VELMSheetService::beginSheet(panel, parent);
    const int result = run();
    VELMSheetService::endSheet(panel);
    panel->hide();
    if (alertDelegate)
        alertDelegate->alertDidStopWithCode(this, result);
    return result;
}
