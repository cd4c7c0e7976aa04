/*
 * Lets a user who holds a response from support reset a document's password. A challenge is built
 * from a base string and a date number, and the matching response is a keyed hash of that text,
 * with the key taken from the deployment settings. Without a key the feature is unavailable and no
 * response matches. Typing, OK and the end of the run all go through validateResponse, which tries
 * the challenges of a range of days around the challenge date, so a response made for a
 * neighbouring day can still count.
 */
#include "preferences/sheets/LGRPasswordResetController.h"

#include "preferences/sheets/LGRDeploymentSettings.h"
#include "preferences/sheets/QKRestrictedTextBrowser.h"
#include "foundation/QKNSDateAdditions.h"
#include "platform/LWBundle.h"

#include <QApplication>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageAuthenticationCode>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QUrl>
#include <QUrlQuery>
#include <QVBoxLayout>

namespace {

// Read anew at each call, so isAvailable and expectedResponse both follow the current setting.
QByteArray responseKey()
{
    return LGRDeploymentSettings::value(QStringLiteral("passwordResetResponseKey")).toUtf8();
}

const QString supportAddress = QStringLiteral("support@orlix.com");

} // namespace

LGRPasswordResetController::LGRPasswordResetController(QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(tr("Reset Password"));
    auto* layout = new QVBoxLayout(this);
    auto* intro = new QLabel(tr("To reset the password of this document, send the challenge below to support. Type "
                                "the response you receive, then click OK."));
    intro->setWordWrap(true);
    layout->addWidget(intro);
    layout->addWidget(new QLabel(tr("Challenge:")));
    m_challenge = new QLabel;
    m_challenge->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_challenge->setTextFormat(Qt::PlainText);
    layout->addWidget(m_challenge);
    layout->addWidget(new QLabel(tr("Response:")));
    auto* responseRow = new QHBoxLayout;
    m_response = new QLineEdit;
    m_status = new QLabel;
    // A fixed size keeps the response field from changing width when the check mark comes and
    // goes.
    m_status->setFixedSize(20, 20);
    responseRow->addWidget(m_response, 1);
    responseRow->addWidget(m_status);
    layout->addLayout(responseRow);
    auto* buttons = new QHBoxLayout;
    auto* email = new QPushButton(tr("Email Challenge..."));
    auto* cancel = new QPushButton(tr("Cancel"));
    m_ok = new QPushButton(tr("OK"));
    m_ok->setDefault(true);
    buttons->addWidget(email);
    buttons->addStretch();
    buttons->addWidget(cancel);
    buttons->addWidget(m_ok);
    layout->addLayout(buttons);
    connect(email, &QPushButton::clicked, this, &LGRPasswordResetController::emailButton);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_ok, &QPushButton::clicked, this, &LGRPasswordResetController::OKButton);
    // textChanged fires for clear() as well as for typing, so the mark also follows changes made
    // in code.
    connect(m_response, &QLineEdit::textChanged, this, &LGRPasswordResetController::responseChanged);
    resize(480, sizeHint().height());
}

LGRPasswordResetController* LGRPasswordResetController::sharedPasswordResetController()
{
    // QPointer becomes null if the parentless dialog is destroyed elsewhere, and the next call
    // builds a new one.
    static QPointer<LGRPasswordResetController> shared;
    if (!shared)
        shared = new LGRPasswordResetController;
    return shared;
}

bool LGRPasswordResetController::isAvailable()
{
    return !responseKey().isEmpty();
}

// For base "ABC" and date number 700 this gives the format number followed by "-LW2-ABC-700". The
// response is a hash of exactly this text, so any change to its form makes responses computed for
// the former text stop matching.
QString LGRPasswordResetController::challengeString(const QString& base, int32_t date)
{
    return QStringLiteral("%1-%2-%3-%4").arg(formatNumber).arg(QStringLiteral("LW2"), base).arg(date);
}

// HMAC-SHA1 over the UTF-8 challenge, written as 40 lowercase hex digits. The empty result for a
// missing key is what responseMatches relies on to refuse.
QString LGRPasswordResetController::expectedResponse(const QString& challenge)
{
    const QByteArray key = responseKey();
    if (key.isEmpty())
        return {};
    return QString::fromLatin1(
        QMessageAuthenticationCode::hash(challenge.toUtf8(), key, QCryptographicHash::Sha1).toHex());
}

bool LGRPasswordResetController::responseMatches(const QString& challenge, const QString& response)
{
    const QString expected = expectedResponse(challenge);
    // The empty check matters: without a key an empty response would have the same length as the
    // empty expectation and would count as a match. Equal lengths also keep the loop's indexing in
    // range.
    if (expected.isEmpty() || response.size() != expected.size())
        return false;
    // Compared in full whatever the first difference, so the time taken tells nothing about the response.
    const QString typed = response.toLower();
    int difference = 0;
    // Differing characters leave bits set in the XOR, and OR keeps them, so the result is 0 only
    // when all positions agree. Letter case is ignored, as the input was lowered to match the hex
    // digits.
    for (qsizetype i = 0; i < expected.size(); ++i)
        difference |= expected.at(i).unicode() ^ typed.at(i).unicode();
    return difference == 0;
}

// Tries the given number of consecutive days from firstDate; zero or fewer days match nothing.
// Days are added to a real date and converted back, so date numbers need not run on by one across
// a month's end.
bool LGRPasswordResetController::verifyResponse(const QString& base, int32_t firstDate, int days, const QString& response)
{
    const QDateTime first = QKNSDateAdditions::dateWithDateNumber(firstDate);
    if (!first.isValid())
        return false;
    bool matched = false;
    // The comparison stands before "|| matched" on purpose: the other way round, an earlier match
    // would skip the remaining days and make the time depend on which day matched.
    for (int day = 0; day < days; ++day)
        matched = responseMatches(challengeString(base, QKNSDateAdditions::dateNumber(first.addDays(day))), response)
            || matched;
    return matched;
}

void LGRPasswordResetController::setChallengeBaseString(const QString& base)
{
    m_base = base;
    m_challenge->setText(challenge());
}

void LGRPasswordResetController::setChallengeDate(int32_t date)
{
    m_date = date;
    m_challenge->setText(challenge());
}

bool LGRPasswordResetController::responseIsValidForChallenge(
    const QString& base, int32_t challengeDate, const QString& response)
{
    const QDateTime date = QKNSDateAdditions::dateWithDateNumber(challengeDate);
    if (!date.isValid())
        return false;
    // The range starts daysBefore days ahead of the challenge date and spans numberOfDays in all.
    // With 1 and 3, for example, it would cover the day before, the day itself and the day after.
    return verifyResponse(base, QKNSDateAdditions::dateNumber(date.addDays(-daysBefore)), numberOfDays, response);
}

bool LGRPasswordResetController::validateResponse(const QString& response) const
{
    return responseIsValidForChallenge(m_base, m_date, response);
}

// Returns the trimmed response when it was accepted and matches, and an empty string when there is
// no key or the user cancelled. Callers can therefore treat any non-empty result as a verified
// response.
QString LGRPasswordResetController::runWithChallengeBaseStringChallengeDate(const QString& base, int32_t date)
{
    if (!isAvailable())
        return {};
    // Base and date are set before the field is cleared, because clearing can trigger
    // responseChanged, which validates against the current challenge. The clearing itself removes
    // what an earlier run left in the shared dialog.
    setChallengeBaseString(base);
    setChallengeDate(date);
    m_response->clear();
    m_status->clear();
    m_response->setFocus();
    const int code = exec();
    hide();
    const QString response = m_response->text().trimmed();
    return code == QDialog::Accepted && validateResponse(response) ? response : QString();
}

void LGRPasswordResetController::OKButton()
{
    // Trimmed the same way as in the run and in responseChanged, so spaces picked up when pasting
    // don't matter and the mark agrees with what OK decides.
    if (validateResponse(m_response->text().trimmed())) {
        accept();
        return;
    }
    // A wrong response never closes the panel: it is selected for typing again.
    m_response->selectAll();
    m_response->setFocus();
    QApplication::beep();
}

// Runs at each change and recomputes the expected response for every day in the range, so the work
// per key grows with numberOfDays.
void LGRPasswordResetController::responseChanged()
{
    if (validateResponse(m_response->text().trimmed()))
        m_status->setPixmap(style()->standardIcon(QStyle::SP_DialogApplyButton).pixmap(18, 18));
    else
        m_status->clear();
}

// Opens a prepared message in the system's mail program; sending is left to the user and the
// dialog stays open for the response. The body is the challenge alone, the same text that the
// response is computed from.
void LGRPasswordResetController::emailButton()
{
    QUrl mail(QStringLiteral("mailto:") + supportAddress);
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("subject"),
        QStringLiteral("%1 %2 Password Reset").arg(LWBundle::bundleName(), LWBundle::shortVersionString()));
    query.addQueryItem(QStringLiteral("body"), challenge());
    mail.setQuery(query);
    QDesktopServices::openUrl(mail);
}
