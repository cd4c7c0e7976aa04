#pragma once

#include <QDateTime>
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class LGRAccountsDocument;
class QKAlert;

// Two one-time messages: the help offer, for a user who has started working with the application, and the rating
// plea, for one who has used it for some weeks. Each is shown at most once per user account, at an idle moment
// with no sheet or modal window up. State: "useCount", "showedHelpOffer" and "showedRatingPlea" in the user
// defaults.
class LGRHelpOffer : public QObject {
    Q_OBJECT
public:
    struct Inputs {
        int64_t useCount = 0;
        bool showedHelpOffer = false;
        int64_t showedRatingPlea = 0;
        std::optional<QDateTime> supportFolderCreated; // none: unreadable, the age tests are skipped
        QDateTime now;
        int64_t nonImportedEntries = 0;
    };
    static bool shouldShowHelpOffer(const Inputs& inputs);
    static bool shouldShowRatingPlea(const Inputs& inputs);
    // Entries of accounts of the documents whose imported flag is not set, counted up to `enough`.
    static int64_t countNonImportedEntries(const QList<LGRAccountsDocument*>& documents, int64_t enough);
    // Reads the defaults, the Application Support folder's age and the documents.
    static Inputs currentInputs(const QList<LGRAccountsDocument*>& documents);

    explicit LGRHelpOffer(QObject* parent = nullptr);
    // Whether now is an idle moment (no modal window or sheet, no input for the idle time); tests replace it.
    void setIdleTest(std::function<bool(double idleSeconds)> test) { m_idle = std::move(test); }
    // Runs a built alert and answers the pressed button's index; tests answer instead.
    void setAlertRunner(std::function<int(QKAlert& alert)> run) { m_runAlert = std::move(run); }
    // The two messages as they are shown: the statement, the message with its links (and, for the help offer, the
    // picture of the Help menu), the icon and the buttons.
    static std::unique_ptr<QKAlert> helpOfferAlert();
    static std::unique_ptr<QKAlert> ratingPleaAlert();
    static QString supportAddress();
    void setLinkOpener(std::function<void(const QString& url)> open) { m_open = std::move(open); }

    // At most one of the two per launch.
    void evaluateWhetherToShowHelpOfferAndRatingPlea(const QList<LGRAccountsDocument*>& documents);
    void showHelpOffer();
    void showRatingPlea();
    static constexpr int retryMilliseconds = 10000;

protected:
    // Notes the time of the user's last key press, click or scroll anywhere in the application.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QElapsedTimer m_sinceInput;
    std::function<bool(double)> m_idle;
    std::function<int(QKAlert&)> m_runAlert;
    std::function<void(const QString&)> m_open;
};
