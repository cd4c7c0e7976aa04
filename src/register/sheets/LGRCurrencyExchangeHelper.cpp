/*
 * Runs a pop-up calculator that converts a list of amounts at an editable rate and blocks its
 * caller in a local event loop until the user accepts or cancels. The setters fill the shared
 * state and refresh the fields, runAtPoint shows the pop-up, and every ending passes its result
 * through finish. The amounts, rate and mode outlive the run, so the caller reads the results from
 * them afterwards. The text fields are emptied after a run, so the setters have to be called again
 * before the next.
 */
#include "register/sheets/LGRCurrencyExchangeHelper.h"

#include "foundation/LGRAmountFormatter.h"
#include "foundation/QKRounding.h"
#include "interface/views/VELMPlainText.h"

#include <QApplication>
#include <QComboBox>
#include <QEventLoop>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QScreen>
#include <algorithm>
#include <cmath>
#include <numeric>

namespace {

// Refuses NaN, infinity, zero and negatives, since the rate is used as a divisor in mode 0 and
// inverted on a mode change.
bool usableRate(double rate)
{
    return std::isfinite(rate) && rate > 0.0;
}

} // namespace

LGRCurrencyExchangeHelper* LGRCurrencyExchangeHelper::sharedCurrencyExchangeHelper()
{
    // Made on first use and kept for the life of the process, as callers keep reading it after a run.
    static QPointer<LGRCurrencyExchangeHelper> shared;
    // The QPointer turns null if the widget is ever deleted, and the next call then makes a new
    // one.
    if (!shared)
        shared = new LGRCurrencyExchangeHelper;
    return shared;
}

LGRCurrencyExchangeHelper::LGRCurrencyExchangeHelper()
    : QFrame(nullptr, Qt::Popup)
{
    setObjectName(QStringLiteral("currencyExchangeHelperView"));
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);

    auto* grid = new QGridLayout(this);
    amountLabelField = VELMPlainText::label(new QLabel(tr("Amount:"), this));
    amountField = new QLineEdit(this);
    amountField->setReadOnly(true);
    amountField->setAlignment(Qt::AlignRight);
    amountSuffixField = VELMPlainText::label(new QLabel(m_sourceCode, this));
    rateLabelField = VELMPlainText::label(new QLabel(tr("Rate:"), this));
    rateField = new QLineEdit(this);
    rateField->setAlignment(Qt::AlignRight);
    rateModePopUp = new QComboBox(this);
    // The items start without text and carry only their mode as data; initLayout writes the texts
    // once the currency codes are known.
    rateModePopUp->addItem(QString(), 0);
    rateModePopUp->addItem(QString(), 1);
    exchangedAmountLabelField = VELMPlainText::label(new QLabel(tr("Exchanged Amount:"), this));
    exchangedAmountField = new QLineEdit(this);
    exchangedAmountField->setReadOnly(true);
    exchangedAmountField->setAlignment(Qt::AlignRight);
    exchangedAmountSuffixField = VELMPlainText::label(new QLabel(m_targetCode, this));
    cancelButton = new QPushButton(tr("Cancel"), this);
    OKButton = new QPushButton(tr("OK"), this);
    OKButton->setDefault(true);
    OKButton->setAutoDefault(true);
    auto* separator = new QFrame(this);
    separator->setFrameShape(QFrame::HLine);

    grid->addWidget(amountLabelField, 0, 0, Qt::AlignRight);
    grid->addWidget(amountField, 0, 1);
    grid->addWidget(amountSuffixField, 0, 2);
    grid->addWidget(rateLabelField, 1, 0, Qt::AlignRight);
    grid->addWidget(rateField, 1, 1);
    grid->addWidget(rateModePopUp, 1, 2);
    grid->addWidget(separator, 2, 0, 1, 3);
    grid->addWidget(exchangedAmountLabelField, 3, 0, Qt::AlignRight);
    grid->addWidget(exchangedAmountField, 3, 1);
    grid->addWidget(exchangedAmountSuffixField, 3, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cancelButton);
    buttons->addWidget(OKButton);
    grid->addLayout(buttons, 4, 0, 1, 3);
    setTabOrder(rateField, rateModePopUp);
    setTabOrder(rateModePopUp, cancelButton);
    setTabOrder(cancelButton, OKButton);

    // textEdited fires for the user's typing but not for setText. With textChanged, showing a rate
    // of 1/3 would at once replace it by the rounded 0.33333.
    connect(rateField, &QLineEdit::textEdited, this, [this] { rateEdited(); });
    connect(rateField, &QLineEdit::returnPressed, this, [this] {
        rateEdited();
        finish(1);
    });
    // activated likewise reports only the user's choice, so the setCurrentIndex calls in
    // setRateMode and initLayout don't come back here.
    connect(rateModePopUp, &QComboBox::activated, this,
        [this](int index) { setRateMode(rateModePopUp->itemData(index).toInt()); });
    connect(cancelButton, &QPushButton::clicked, this, [this] { finish(0); });
    connect(OKButton, &QPushButton::clicked, this, [this] { finish(1); });
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state != Qt::ApplicationActive && m_loop)
            finish(0);
    });
    // Comes last because it writes to the labels and the pop-up menu made above.
    initLayout();
}

QString LGRCurrencyExchangeHelper::rateString(double rate)
{
    return QLocale().toString(rate, 'f', 5);
}

// Reads the text in the user's locale first and then in the C locale, so where the comma is the
// decimal sign "1,25" and "1.25" both give 1.25. Zero and negative numbers pass here; rateEdited
// sorts them out.
std::optional<double> LGRCurrencyExchangeHelper::rateFromString(const QString& text)
{
    bool ok = false;
    const QString trimmed = text.trimmed();
    double value = QLocale().toDouble(trimmed, &ok);
    if (!ok)
        value = QLocale::c().toDouble(trimmed, &ok);
    // Text such as "inf" or "nan" can parse as a number, so a successful reading isn't enough.
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

void LGRCurrencyExchangeHelper::setAmounts(const QList<double>& amounts)
{
    m_amounts = amounts;
    showValues();
}

void LGRCurrencyExchangeHelper::setRate(double rate)
{
    // The stored rate keeps its full precision while the field shows five decimals.
    m_rate = usableRate(rate) ? rate : 1.0;
    rateField->setText(rateString(rate));
    showValues();
}

// With 100 to exchange, mode 0 at 0.8 gives 100 / 0.8 = 125; switching to mode 1 makes the rate
// 1.25, and 100 x 1.25 is 125 again. Choosing the current mode must return early, or it would
// invert the rate without changing the mode.
void LGRCurrencyExchangeHelper::setRateMode(int mode)
{
    if (mode == m_rateMode)
        return;
    m_rateMode = mode;
    rateModePopUp->setCurrentIndex(rateModePopUp->findData(mode));
    m_rate = 1.0 / m_rate;
    rateField->setText(rateString(m_rate));
    showValues();
}

void LGRCurrencyExchangeHelper::setSourceCurrencyCode(const QString& code)
{
    m_sourceCode = code.isEmpty() ? QStringLiteral("OSD") : code;
    initLayout();
}

void LGRCurrencyExchangeHelper::setTargetCurrencyCode(const QString& code)
{
    m_targetCode = code.isEmpty() ? QStringLiteral("OSD") : code;
    initLayout();
}

void LGRCurrencyExchangeHelper::setSourceCurrencyFormatter(std::shared_ptr<LGRAmountFormatter> formatter)
{
    m_sourceFormatter = std::move(formatter);
    showValues();
}

void LGRCurrencyExchangeHelper::setTargetCurrencyFormatter(std::shared_ptr<LGRAmountFormatter> formatter)
{
    m_targetFormatter = std::move(formatter);
    showValues();
}

void LGRCurrencyExchangeHelper::setAmountLabelString(const QString& text)
{
    amountLabelField->setText(text);
}

void LGRCurrencyExchangeHelper::setRateLabelString(const QString& text)
{
    rateLabelField->setText(text);
}

void LGRCurrencyExchangeHelper::setExchangedAmountLabelString(const QString& text)
{
    exchangedAmountLabelField->setText(text);
}

// The start value has to be 0.0: an int 0 would make accumulate drop the cents at each step. No
// amounts give zero.
double LGRCurrencyExchangeHelper::amount() const
{
    return QKRoundToCents(std::accumulate(m_amounts.begin(), m_amounts.end(), 0.0));
}

double LGRCurrencyExchangeHelper::exchangedAmount() const
{
    return QKRoundToCents(m_rateMode != 0 ? amount() * m_rate : amount() / m_rate);
}

QList<double> LGRCurrencyExchangeHelper::exchangedAmounts() const
{
    QList<double> result;
    double sum = 0.0;
    for (double a : m_amounts) {
        const double e = QKRoundToCents(m_rateMode != 0 ? a * m_rate : a / m_rate);
        result.append(e);
        sum += e;
    }
    if (result.isEmpty())
        return result;
    // The lines' own roundings miss the rounded total by a few cents. That remainder goes to the largest lines; a line
    // takes no more of it than would bring it to zero, so a small line never ends up with the opposite sign.
    double remainder = QKRoundToCents(exchangedAmount() - QKRoundToCents(sum));
    // Sorts indexes, not the results, so the returned list stays in the order of the amounts. The
    // stable sort lets the earlier of two equally large lines go first.
    QList<qsizetype> order(result.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
        [&result](qsizetype a, qsizetype b) { return std::fabs(result[a]) > std::fabs(result[b]); });
    for (qsizetype index : order) {
        if (remainder == 0.0)
            break;
        const double line = result[index];
        // A line that rounded to zero takes its direction from its amount, so a remainder of the
        // other sign passes it by.
        const double sign = line != 0.0 ? (line > 0 ? 1.0 : -1.0) : (m_amounts[index] >= 0 ? 1.0 : -1.0);
        double share = remainder;
        // Four amounts of 0.01 at 0.6 in mode 1 round to 0.01 each, but the total is 0.02. The
        // remainder of -0.02 takes the first line to zero, then the second, and leaves 0.01 on the
        // other two.
        if (share * sign < 0 && std::fabs(share) > std::fabs(line))
            share = -line; // down to zero, no further
        result[index] = QKRoundToCents(line + share);
        // Rounding clears the floating-point residue, without which the test against 0.0 could
        // miss.
        remainder = QKRoundToCents(remainder - share);
    }
    return result;
}

// Leaves the field's text alone, so a half-typed rate isn't rewritten under the user's cursor.
void LGRCurrencyExchangeHelper::rateEdited()
{
    if (const std::optional<double> value = rateFromString(rateField->text())) {
        // The field refuses rates below 0.00001; such a text keeps the rate last accepted.
        if (*value >= 0.00001)
            m_rate = *value;
    }
    showValues();
}

void LGRCurrencyExchangeHelper::showValues()
{
    amountField->setText(
        m_sourceFormatter ? m_sourceFormatter->stringFromNumber(amount()) : QLocale().toString(amount(), 'f', 2));
    exchangedAmountField->setText(m_targetFormatter ? m_targetFormatter->stringFromNumber(exchangedAmount())
                                                    : QLocale().toString(exchangedAmount(), 'f', 2));
}

// Both menu texts contain both codes, so a change of either currency rewrites the two. With source
// EUR and target USD, mode 0 reads "EUR per USD", which matches its division.
void LGRCurrencyExchangeHelper::initLayout()
{
    amountSuffixField->setText(m_sourceCode);
    exchangedAmountSuffixField->setText(m_targetCode);
    const QString per = tr("per");
    rateModePopUp->setItemText(rateModePopUp->findData(0), QStringLiteral("%1 %2 %3").arg(m_sourceCode, per, m_targetCode));
    rateModePopUp->setItemText(rateModePopUp->findData(1), QStringLiteral("%1 %2 %3").arg(m_targetCode, per, m_sourceCode));
    rateModePopUp->setCurrentIndex(rateModePopUp->findData(m_rateMode));
    adjustSize();
}

int LGRCurrencyExchangeHelper::runAtPoint(const QPoint& point)
{
    // A run is already waiting in its own loop; a nested one would overwrite m_loop and m_result.
    if (m_loop)
        return 0;
    initLayout();
    QScreen* screen = QGuiApplication::screenAt(point);
    if (!screen)
        return 0;
    const QRect visible = screen->availableGeometry();
    const QSize size = sizeHint().expandedTo(minimumSizeHint());
    QPoint origin = point;
    // QRect::bottom() is the last row inside, hence the + 1. On a screen 800 high from 0, a pop-up
    // 150 high asked for at 700 would end at 850 and moves up to 650.
    if (origin.y() + size.height() > visible.bottom() + 1)
        origin.setY(visible.bottom() + 1 - size.height());
    if (origin.x() + size.width() > visible.right() + 1)
        origin.setX(visible.right() + 1 - size.width());
    resize(size);
    move(origin);
    QEventLoop loop;
    m_loop = &loop;
    // Cancelled is the starting value, so a loop that ends without finish also returns 0.
    m_result = 0;
    show();
    raise();
    activateWindow();
    rateField->setFocus(Qt::PopupFocusReason);
    rateField->selectAll();
    loop.exec();
    // The loop is a local variable, so the pointer must not outlive it. It is normally cleared by
    // finish already, but the loop can also end by itself, as when the application quits.
    m_loop = nullptr;
    if (isVisible())
        hide();
    // Clearing emits no textEdited, so m_rate stays as accepted for the caller to read.
    amountField->clear();
    rateField->clear();
    exchangedAmountField->clear();
    return m_result;
}

void LGRCurrencyExchangeHelper::finish(int result)
{
    if (!m_loop)
        return;
    // Takes the rate from the field once more, so the accepted rate is the one shown: a preset 1/3
    // comes back as 0.33333. Text that rateEdited refuses keeps the last rate.
    if (result == 1)
        rateEdited();
    m_result = result;
    QEventLoop* loop = m_loop;
    // Must precede hide(), which leads through hideEvent to finish(0); with m_loop still set, that
    // call would replace an accepted 1 by 0.
    m_loop = nullptr;
    hide();
    loop->exit(result);
}

void LGRCurrencyExchangeHelper::hideEvent(QHideEvent* event)
{
    QFrame::hideEvent(event);
    // A pop-up closed by the window system (a click outside it, which the window system swallows) cancels the run.
    finish(0);
}

// Handles keys that the focused control passes on. A Return the rate field has already acted on
// finds no running loop in finish and does nothing more.
void LGRCurrencyExchangeHelper::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        finish(0);
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        finish(1);
        return;
    }
    QFrame::keyPressEvent(event);
}
