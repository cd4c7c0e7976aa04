#pragma once

#include <QDialog>
#include <QString>
#include <cstdint>

class QLabel;
class QLineEdit;
class QPushButton;

// Resetting a forgotten document password with support's help. The panel shows a challenge made of the document's
// identity and the date; support answers with a response, 40 hexadecimal digits, that is the HMAC-SHA-1 of the
// challenge under a key that only support and this installation know. The key is a deployment setting
// ("passwordResetResponseKey"), never part of the program: without it no response is valid and the reset is not
// offered (isAvailable answers false).
class LGRPasswordResetController : public QDialog {
    Q_OBJECT
public:
    static constexpr int formatNumber = 1;
    // The accepted run of days: from this many days before the challenge's date...
    static constexpr int daysBefore = 3;
    // ... covering this many days.
    static constexpr int numberOfDays = 7;

    explicit LGRPasswordResetController(QWidget* parent = nullptr);
    static LGRPasswordResetController* sharedPasswordResetController();

    static bool isAvailable();
    static QString challengeString(const QString& base, int32_t date);
    // Whether the response (letters in either case) is the one made for the challenge. false without a key.
    static bool responseMatches(const QString& challenge, const QString& response);
    // Whether it matches the challenge of any day of the run from firstDate.
    static bool verifyResponse(const QString& base, int32_t firstDate, int days, const QString& response);
    // Whether it matches the challenge of any day of the accepted run around the challenge's date: the one check of
    // the panel and of the reset it leads to, so an answer the panel takes is never refused afterwards.
    static bool responseIsValidForChallenge(const QString& base, int32_t challengeDate, const QString& response);
    // The response support would issue (its tool and the tests use it); empty without a key.
    static QString expectedResponse(const QString& challenge);

    void setChallengeBaseString(const QString& base);
    void setChallengeDate(int32_t date);
    QString challenge() const { return challengeString(m_base, m_date); }
    // The panel's check of a typed response (trimmed) for the stored challenge.
    bool validateResponse(const QString& response) const;
    // Runs the panel: the accepted response, or an empty text after Cancel (or when the reset is not available).
    QString runWithChallengeBaseStringChallengeDate(const QString& base, int32_t date);

    QLineEdit* responseField() const { return m_response; }
    QLabel* statusIcon() const { return m_status; }
    QPushButton* okButton() const { return m_ok; }
    void OKButton();
    void emailButton();
    void responseChanged();

private:
    QString m_base;
    int32_t m_date = 0;
    QLabel* m_challenge;
    QLineEdit* m_response;
    QLabel* m_status;
    QPushButton* m_ok;
};
