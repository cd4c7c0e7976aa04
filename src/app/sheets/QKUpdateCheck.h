#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QVariantMap>
#include <optional>

class QDialog;
class QLabel;
class QNetworkAccessManager;
class QNetworkReply;
class QPushButton;
class QKRestrictedTextBrowser;

// The update feed as read: the items (each its child elements, name to text) of the three kinds and the feed-wide
// "moreInfoURL".
struct QKUpdateFeed {
    QList<QVariantMap> updateItems;
    QList<QVariantMap> preReleaseUpdateItems;
    QList<QVariantMap> appStoreUpdateItems;
    QString moreInfoURL;
};

// What the running program is, as items are matched against it.
struct QKInstalledVersion {
    QString version;
    int build = 0;
    QString systemVersion;
    static QKInstalledVersion running();
};

// Asks the maker's update feed whether a newer version exists. An explicit check shows a progress window and then
// the update, no-updates or error window; a background check shows only an update the user has not skipped. The
// feed is fetched over HTTPS (plain HTTP only to this machine's loopback address) with a transfer time-out, and its
// size is bounded; the item's message is shown without scripts or loads, and only http/https links open, on a click.
class QKUpdateCheck : public QObject {
    Q_OBJECT
public:
    explicit QKUpdateCheck(QObject* parent = nullptr);
    ~QKUpdateCheck() override;
    static QKUpdateCheck* sharedUpdateCheck();

    // The feed's address: the setting "QKUpdateCheckUpdatesURL" of the application's information values, else the
    // maker's feed. "QKUpdateCheckMoreInfoURL" likewise.
    static QUrl defaultFeedURL();
    static QUrl defaultMoreInfoURL();
    void setFeedURL(const QUrl& url) { m_feedURL = url; }
    QUrl feedURL() const { return m_feedURL; }
    void setTransferTimeout(int milliseconds) { m_timeout = milliseconds; }
    static bool isAllowedFeedURL(const QUrl& url);
    static constexpr qint64 maximumFeedSize = 1024 * 1024;

    // Parsing and choosing, with no window (both also used by the tests).
    static std::optional<QKUpdateFeed> parseFeed(const QByteArray& data, QString* error = nullptr);
    static std::optional<QVariantMap> chooseItem(const QKUpdateFeed& feed, const QKInstalledVersion& installed,
        bool includeAppStoreItems, const QVariantMap* skipList);

    // The skip list: version text to the build numbers skipped for it, kept in the user defaults.
    static QVariantMap skippedVersions();
    static void setSkippedVersions(const QVariantMap& list);

    void checkForUpdates();
    void checkForUpdatesInBackground();
    bool userInitiatedUpdateCheckInProgress() const { return m_userInitiated; }
    void setInstalledVersion(const QKInstalledVersion& installed) { m_installed = installed; }

    // The windows, made on first use (tests look at them).
    QDialog* progressWindow();
    QDialog* updateWindow();
    QDialog* noUpdatesWindow();
    QDialog* errorWindow();
    QKRestrictedTextBrowser* messageView();
    QVariantMap updateItem() const { return m_updateItem; }
    QUrl moreInfoURL() const { return m_moreInfoURL; }

    // Shows what a fetched feed offers (none: it could not be had): the update, no-updates or error window.
    void checkForUpdates_Complete(const std::optional<QKUpdateFeed>& feed);

    void cancelUpdateCheckButton();
    void updateWindowMoreInfoButton();
    void updateWindowOKButton();
    void updateWindowSkipButton();
    void closeResultWindow(QDialog* window);

Q_SIGNALS:
    // A check ended: an item was shown, nothing was, or the feed could not be had.
    void checkFinished(bool background);

private:
    void start(bool background);
    void finished(QNetworkReply* reply, bool background);
    void openWindow(QDialog* window);
    QDialog* makeWindow(const QString& statement, QLabel** statementField, QLabel** messageField);

    QNetworkAccessManager* m_network;
    QUrl m_feedURL;
    int m_timeout = 30000;
    bool m_userInitiated = false;
    bool m_skipSkippedVersions = false;
    QKInstalledVersion m_installed;
    QVariantMap m_updateItem;
    QUrl m_moreInfoURL;
    QPointer<QDialog> m_progressWindow, m_updateWindow, m_noUpdatesWindow, m_errorWindow;
    QLabel* m_updateStatement = nullptr;
    QLabel* m_updateMessage = nullptr;
    QLabel* m_noUpdatesStatement = nullptr;
    QLabel* m_noUpdatesMessage = nullptr;
    QPushButton* m_moreInfoButton = nullptr;
    QKRestrictedTextBrowser* m_messageView = nullptr;
};
