/*
 * Fetches an XML feed of releases, picks the newest one that suits this installation and reports
 * the outcome in small windows. checkForUpdates() and checkForUpdatesInBackground() both go
 * through start(), which requests the feed, and finished(), which has it parsed; chooseItem()
 * decides and checkForUpdates_Complete() fills and opens a window. A background check stays silent
 * unless there is something to offer. m_userInitiated marks a check the user asked for and holds
 * back a second one, and builds the user skipped are remembered in the user defaults. Windows are
 * built on first use, then hidden and reused.
 */
#include "app/sheets/QKUpdateCheck.h"

#include "preferences/sheets/LGRDeploymentSettings.h"
#include "preferences/sheets/QKRestrictedTextBrowser.h"
#include "foundation/QKLog.h"
#include "foundation/QKNSStringAdditions.h"
#include "foundation/QKVersions.h"
#include "platform/LWBundle.h"
#include "platform/LWUserDefaults.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHostAddress>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>
#include <QXmlStreamReader>
#include <algorithm>

namespace {

const QString skipListKey = QStringLiteral("updateCheckSkippedVersions");

// Expects the reader on an item's start element and leaves it on the matching end element, so that
// parseFeed() can go on with the next sibling. Child names become keys; when a name comes twice,
// the later text replaces the earlier.
QVariantMap readItem(QXmlStreamReader& xml)
{
    QVariantMap item;
    while (xml.readNextStartElement()) {
        const QString name = xml.name().toString();
        // An element's text, as the feed's items are read: the text of everything inside it.
        item.insert(name, xml.readElementText(QXmlStreamReader::IncludeChildElements));
    }
    return item;
}

// Both bounds are inclusive, and a missing bound does not restrict. With a low of 10.4 and a high
// of 10.6, the value 10.6 is inside and 10.7 is outside. The value need not be a system version:
// chooseItem() also passes the application's own.
bool systemIsOutside(const QVariantMap& item, const QString& lowKey, const QString& highKey, const QString& value)
{
    if (item.contains(lowKey) && QKNSStringAdditions::compareToVersionString(value, item.value(lowKey).toString()) < 0)
        return true;
    return item.contains(highKey) && QKNSStringAdditions::compareToVersionString(value, item.value(highKey).toString()) > 0;
}

} // namespace

QKInstalledVersion QKInstalledVersion::running()
{
    QKInstalledVersion installed;
    installed.version = LWBundle::shortVersionString();
    // An application without a version counts as "0", so that a release such as 1.0 still ranks as
    // newer.
    if (installed.version.isEmpty())
        installed.version = QStringLiteral("0");
    // Text that is not a whole number gives build 0, which is below any positive build in the
    // feed.
    installed.build = LWBundle::buildVersion().toInt();
    installed.systemVersion = QKOperatingSystemVersionString();
    return installed;
}

QKUpdateCheck::QKUpdateCheck(QObject* parent)
    : QObject(parent)
    , m_network(new QNetworkAccessManager(this))
    , m_feedURL(defaultFeedURL())
    , m_installed(QKInstalledVersion::running())
{
    // A redirect may not lead from HTTPS to plain HTTP.
    m_network->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
}

// makeWindow() creates the windows without a parent, so they are not deleted as children of this
// object and have to go here. Those never opened are null, which delete accepts.
QKUpdateCheck::~QKUpdateCheck()
{
    for (QDialog* window : { m_progressWindow.data(), m_updateWindow.data(), m_noUpdatesWindow.data(), m_errorWindow.data() })
        delete window;
}

QKUpdateCheck* QKUpdateCheck::sharedUpdateCheck()
{
    // The application owns the object; the pointer turns null once it is deleted, so no call gets
    // a dead one.
    static QPointer<QKUpdateCheck> shared;
    if (!shared)
        shared = new QKUpdateCheck(qApp);
    return shared;
}

QUrl QKUpdateCheck::defaultFeedURL()
{
    // A deployment setting takes the place of the built-in address. Either one still has to pass
    // isAllowedFeedURL() in start() before a request is made.
    const QString configured = LGRDeploymentSettings::value(QStringLiteral("QKUpdateCheckUpdatesURL"));
    return QUrl(configured.isEmpty() ? QStringLiteral("https://www.orlix.com/ledgerwick/updates.xml") : configured);
}

QUrl QKUpdateCheck::defaultMoreInfoURL()
{
    const QString configured = LGRDeploymentSettings::value(QStringLiteral("QKUpdateCheckMoreInfoURL"));
    return QUrl(configured.isEmpty() ? QStringLiteral("https://www.orlix.com/ledgerwick/updates/") : configured);
}

bool QKUpdateCheck::isAllowedFeedURL(const QUrl& url)
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    if (url.scheme() == QLatin1String("https"))
        return true;
    // Plain HTTP never leaves this machine: only the loopback address may serve it.
    return url.scheme() == QLatin1String("http") && QHostAddress(url.host()).isLoopback();
}

// ---- Feed --------------------------------------------------------------------------------------------------------

std::optional<QKUpdateFeed> QKUpdateCheck::parseFeed(const QByteArray& data, QString* error)
{
    // The root's name is not checked. A root without any known child gives an empty feed, which
    // counts as success and ends in the window for no updates; nullopt is kept for data that is
    // malformed, has a document type or holds no element.
    QXmlStreamReader xml(data);
    QKUpdateFeed feed;
    bool sawRoot = false;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.tokenType() == QXmlStreamReader::DTD) {
            // A feed has no use for a document type, and its entities are a way to blow up the parse.
            xml.raiseError(QStringLiteral("A document type declaration is not accepted."));
            break;
        }
        if (!xml.isStartElement())
            continue;
        sawRoot = true;
        // Answers false at the root's end or on an error. Each branch has to consume its element
        // whole, unknown ones included, or the loop would go down into it and take its children
        // for the root's. The first moreInfoURL that has text stays; later ones are skipped.
        while (xml.readNextStartElement()) {
            const auto name = xml.name();
            if (name == QLatin1String("updateItem"))
                feed.updateItems.append(readItem(xml));
            else if (name == QLatin1String("preReleaseUpdateItem"))
                feed.preReleaseUpdateItems.append(readItem(xml));
            else if (name == QLatin1String("appStoreUpdateItem"))
                feed.appStoreUpdateItems.append(readItem(xml));
            else if (name == QLatin1String("moreInfoURL") && feed.moreInfoURL.isEmpty())
                feed.moreInfoURL = xml.readElementText(QXmlStreamReader::IncludeChildElements);
            else
                xml.skipCurrentElement();
        }
        // Only whitespace, comments and processing instructions may follow the root.
        while (!xml.atEnd() && !xml.hasError()) {
            xml.readNext();
            if (xml.isStartElement())
                xml.raiseError(QStringLiteral("More than one root element."));
        }
    }
    // An error after good items discards those too, so half a feed is never used.
    if (xml.hasError() || !sawRoot) {
        if (error)
            *error = xml.hasError() ? xml.errorString() : QStringLiteral("The feed holds no element.");
        return std::nullopt;
    }
    return feed;
}

std::optional<QVariantMap> QKUpdateCheck::chooseItem(const QKUpdateFeed& feed, const QKInstalledVersion& installed,
    bool includeAppStoreItems, const QVariantMap* skipList)
{
    // Pre-release items compete with the others on equal terms; the App Store items join only when
    // the caller asks for them.
    QList<QVariantMap> items = feed.updateItems + feed.preReleaseUpdateItems;
    if (includeAppStoreItems)
        items += feed.appStoreUpdateItems;
    const QString version = QStringLiteral("version"), build = QStringLiteral("bundleVersion");
    // Newest first, by version and then by build, so that the loop below can stop at the first
    // item that passes its tests. Builds compare as numbers: 1000 ranks above 999, which as text
    // would be the other way round.
    std::stable_sort(items.begin(), items.end(), [&](const QVariantMap& a, const QVariantMap& b) {
        if (!a.contains(version) || !a.contains(build) || !b.contains(version) || !b.contains(build))
            return false;
        const int order = QKNSStringAdditions::compareToVersionString(a.value(version).toString(), b.value(version).toString());
        if (order != 0)
            return order > 0;
        return a.value(build).toString().toLongLong() > b.value(build).toString().toLongLong();
    });
    for (const QVariantMap& item : std::as_const(items)) {
        // An item lacking one of these could not be compared or would have nothing to show.
        if (!item.contains(version) || !item.contains(build) || !item.contains(QStringLiteral("message")))
            continue;
        if (systemIsOutside(item, QStringLiteral("minimumSystemVersion"), QStringLiteral("maximumSystemVersion"),
                installed.systemVersion))
            continue;
        // Here the range limits which installed versions the item is meant for, not which systems.
        if (systemIsOutside(item, QStringLiteral("minimumVersion"), QStringLiteral("maximumVersion"), installed.version))
            continue;
        // Feed values are text. One that is not a number reads as 0, so as a maximum it rules out
        // every positive build.
        const auto bound = [&](const QString& key) { return item.value(key).toString().toLongLong(); };
        if (item.contains(QStringLiteral("minimumBundleVersion")) && installed.build < bound(QStringLiteral("minimumBundleVersion")))
            continue;
        if (item.contains(QStringLiteral("maximumBundleVersion")) && installed.build > bound(QStringLiteral("maximumBundleVersion")))
            continue;
        // Only something newer than the installed copy counts. With 3.1 (310) installed, 3.1 (312)
        // is offered because the versions are equal and 310 is below 312; 3.1 (310) and 3.0 (400)
        // are passed over.
        const int order = QKNSStringAdditions::compareToVersionString(installed.version, item.value(version).toString());
        if (!(order < 0 || (order == 0 && installed.build < bound(build))))
            continue;
        // The newest applicable item decides: when it is skipped, older ones are not offered instead.
        if (skipList
            && skipList->value(item.value(version).toString()).toList().contains(item.value(build).toString()))
            return std::nullopt;
        return item;
    }
    return std::nullopt;
}

// Maps a version to the list of its skipped builds, both as text, for example "3.2" to "318" and
// "320". chooseItem() looks them up in this form and updateWindowSkipButton() adds to it.
QVariantMap QKUpdateCheck::skippedVersions()
{
    return LWUserDefaults::standardUserDefaults().dictionaryForKey(skipListKey);
}

void QKUpdateCheck::setSkippedVersions(const QVariantMap& list)
{
    LWUserDefaults::standardUserDefaults().setObjectForKey(list, skipListKey);
    LWUserDefaults::standardUserDefaults().synchronize();
}

// ---- Checking ----------------------------------------------------------------------------------------------------

void QKUpdateCheck::checkForUpdates()
{
    // A check the user started is still under way or on screen, so a second request changes
    // nothing.
    if (m_userInitiated)
        return;
    m_userInitiated = true;
    // Someone who asks for a check also gets to see versions skipped earlier.
    m_skipSkippedVersions = false;
    openWindow(progressWindow());
    start(false);
}

void QKUpdateCheck::checkForUpdatesInBackground()
{
    // An unasked check must not bring up a version the user has declined. The progress window
    // stays closed as well.
    m_skipSkippedVersions = true;
    start(true);
}

void QKUpdateCheck::start(bool background)
{
    if (!isAllowedFeedURL(m_feedURL)) {
        QKLog(QStringLiteral("Update check: the feed address %1 is not an HTTPS address.").arg(m_feedURL.toString()));
        // Queued, so that finished() runs after the caller has returned, just as it does with a
        // network reply, and checkFinished is not emitted from inside the call that started the
        // check. The null reply stands for a failed download.
        QMetaObject::invokeMethod(this, [this, background] { finished(nullptr, background); }, Qt::QueuedConnection);
        return;
    }
    QNetworkRequest request(m_feedURL);
    // A transfer that stalls this long is aborted and reaches finished() as an error, so a silent
    // server cannot keep a check open forever.
    request.setTransferTimeout(m_timeout);
    // Each check asks the feed itself, never a cached answer.
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    QNetworkReply* reply = m_network->get(request);
    // A feed larger than any real one is cut off rather than read into memory.
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64) {
        // Aborting makes the reply finish with an error, so finished() still runs and goes on
        // without a feed.
        if (received > maximumFeedSize)
            reply->abort();
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply, background] {
        // The reply is the sender of this signal and is still read below, so it is deleted later
        // from the event loop and not at once.
        reply->deleteLater();
        finished(reply, background);
    });
}

void QKUpdateCheck::finished(QNetworkReply* reply, bool background)
{
    // Stays empty for a null reply, a network error, an oversized feed and one that does not
    // parse. What follows treats these alike; only the log tells them apart.
    std::optional<QKUpdateFeed> feed;
    if (reply) {
        if (reply->error() != QNetworkReply::NoError) {
            QKLog(QStringLiteral("%1").arg(reply->errorString()));
        } else {
            // One byte more than allowed is enough to tell a feed that is too large from one that
            // fits exactly, without reading the rest.
            const QByteArray data = reply->read(maximumFeedSize + 1);
            QString error;
            if (data.size() > maximumFeedSize)
                QKLog(QStringLiteral("Update check: the feed is larger than %1 bytes.").arg(maximumFeedSize));
            else if (!(feed = parseFeed(data, &error)))
                QKLog(QStringLiteral("%1").arg(error));
        }
    }
    if (background) {
        // This choice only finds out whether there is something to offer;
        // checkForUpdates_Complete() chooses again for the window. Failures and the lack of an
        // update stay silent here, and so does any result while the user's own check is open.
        const QVariantMap skipList = skippedVersions();
        const bool show = !m_userInitiated && feed
            && chooseItem(*feed, m_installed, QApplication::queryKeyboardModifiers() & Qt::AltModifier, &skipList);
        if (show)
            checkForUpdates_Complete(feed);
    } else {
        checkForUpdates_Complete(feed);
    }
    // Emitted for every outcome, after any window has been opened.
    Q_EMIT checkFinished(background);
}

void QKUpdateCheck::checkForUpdates_Complete(const std::optional<QKUpdateFeed>& feed)
{
    if (m_progressWindow)
        m_progressWindow->hide();
    // The message view is shared by all checks, so the last release's text goes before a new
    // result is known.
    messageView()->clear();
    if (!feed) {
        openWindow(errorWindow());
        return;
    }
    // The Alt key is read as it is at this moment, since the result comes from the network and
    // carries no key state; holding it lets App Store items in. A null skip list means that
    // skipped versions are offered again.
    const QVariantMap skipList = skippedVersions();
    const auto item = chooseItem(*feed, m_installed, QApplication::queryKeyboardModifiers() & Qt::AltModifier,
        m_skipSkippedVersions ? &skipList : nullptr);
    if (!item) {
        // Called first because it creates the two labels filled below on first use.
        noUpdatesWindow();
        const QString name = LWBundle::bundleName();
        m_noUpdatesStatement->setText(tr("You already have the newest version of %1.").arg(name));
        m_noUpdatesMessage->setText(tr("%1 %2 (%3) is the newest version available.")
                                        .arg(name, m_installed.version, QString::number(m_installed.build)));
        openWindow(m_noUpdatesWindow);
        return;
    }
    // Kept for updateWindowSkipButton(), which needs the version and build after this method has
    // returned.
    m_updateItem = *item;
    // Creates the labels and the button used below, so it has to come before them.
    updateWindow();
    const QString name = LWBundle::bundleName();
    m_updateStatement->setText(tr("A new version of %1 is available!").arg(name));
    m_updateMessage->setText(tr("%1 %2 (%3) is now available.  You have version %4 (%5).")
                                 .arg(name, item->value(QStringLiteral("version")).toString(),
                                     item->value(QStringLiteral("bundleVersion")).toString(), m_installed.version,
                                     QString::number(m_installed.build)));
    // The item's own address goes before the feed's, and the built-in or deployed one is used when
    // neither is given.
    QString moreInfo = item->value(QStringLiteral("moreInfoURL")).toString();
    if (moreInfo.isEmpty())
        moreInfo = feed->moreInfoURL;
    // Text in the feed may have line breaks or spaces around the address, which would spoil it.
    QUrl address = moreInfo.isEmpty() ? defaultMoreInfoURL() : QUrl(moreInfo.trimmed());
    // The button opens a web page, nothing else a feed might name.
    m_moreInfoURL = QKRestrictedTextBrowser::isOpenableLink(address) ? address : QUrl();
    messageView()->setHtml(item->value(QStringLiteral("message")).toString());
    // A refused address leaves m_moreInfoURL invalid: the button is disabled and the title stays
    // empty, but the update is still announced.
    m_moreInfoButton->setEnabled(m_moreInfoURL.isValid());
    m_updateWindow->setWindowTitle(m_moreInfoURL.isValid() ? tr("An update is available!") : QString());
    openWindow(m_updateWindow);
}

// ---- Windows -----------------------------------------------------------------------------------------------------

void QKUpdateCheck::openWindow(QDialog* window)
{
    window->show();
    window->raise();
    window->activateWindow();
}

// Lays out an icon on the left and a column with a bold statement and a message on the right. The
// callers reach the column as item 1 of the layout to add their own widgets, so the icon has to
// stay the first item. Either out pointer may be null when the caller has no later use for the
// label.
QDialog* QKUpdateCheck::makeWindow(const QString& statement, QLabel** statementField, QLabel** messageField)
{
    auto* window = new QDialog;
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    auto* layout = new QHBoxLayout(window);
    auto* icon = new QLabel;
    icon->setPixmap(QApplication::windowIcon().isNull()
            ? window->style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(64, 64)
            : QApplication::windowIcon().pixmap(64, 64));
    icon->setAlignment(Qt::AlignTop);
    layout->addWidget(icon);
    auto* column = new QVBoxLayout;
    layout->addLayout(column, 1);
    auto* statementLabel = new QLabel(statement);
    QFont bold = statementLabel->font();
    bold.setBold(true);
    statementLabel->setFont(bold);
    statementLabel->setWordWrap(true);
    statementLabel->setTextFormat(Qt::PlainText);
    column->addWidget(statementLabel);
    auto* messageLabel = new QLabel;
    messageLabel->setWordWrap(true);
    // The message can contain version text from the feed, which is shown as it stands and not read
    // as markup.
    messageLabel->setTextFormat(Qt::PlainText);
    column->addWidget(messageLabel);
    if (statementField)
        *statementField = statementLabel;
    if (messageField)
        *messageField = messageLabel;
    return window;
}

QDialog* QKUpdateCheck::progressWindow()
{
    if (!m_progressWindow) {
        m_progressWindow = makeWindow(tr("Checking for updates..."), nullptr, nullptr);
        auto* column = static_cast<QVBoxLayout*>(m_progressWindow->layout()->itemAt(1)->layout());
        auto* bar = new QProgressBar;
        // An empty range turns the bar into a busy indicator, as no progress is passed to it.
        bar->setRange(0, 0);
        column->addWidget(bar);
        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel);
        connect(buttons, &QDialogButtonBox::rejected, this, &QKUpdateCheck::cancelUpdateCheckButton);
        column->addWidget(buttons);
        // Escape or the title bar rejects the dialog without calling cancelUpdateCheckButton().
        // Were the flag left set, checkForUpdates() would return early from then on.
        connect(m_progressWindow, &QDialog::rejected, this, [this] { m_userInitiated = false; });
    }
    return m_progressWindow;
}

QDialog* QKUpdateCheck::updateWindow()
{
    if (!m_updateWindow) {
        m_updateWindow = makeWindow(QString(), &m_updateStatement, &m_updateMessage);
        auto* column = static_cast<QVBoxLayout*>(m_updateWindow->layout()->itemAt(1)->layout());
        // The view is created without a parent, possibly before this window; adding it to the
        // layout makes the window its owner.
        column->addWidget(messageView(), 1);
        auto* buttons = new QHBoxLayout;
        m_moreInfoButton = new QPushButton(tr("More Info..."));
        auto* skip = new QPushButton(tr("Skip This Version"));
        auto* ok = new QPushButton(tr("OK"));
        ok->setDefault(true);
        buttons->addWidget(m_moreInfoButton);
        buttons->addStretch();
        buttons->addWidget(skip);
        buttons->addWidget(ok);
        column->addLayout(buttons);
        connect(m_moreInfoButton, &QPushButton::clicked, this, &QKUpdateCheck::updateWindowMoreInfoButton);
        connect(skip, &QPushButton::clicked, this, &QKUpdateCheck::updateWindowSkipButton);
        connect(ok, &QPushButton::clicked, this, &QKUpdateCheck::updateWindowOKButton);
        // Covers closing by Escape or the title bar, which bypasses the three buttons and so
        // closeResultWindow().
        connect(m_updateWindow, &QDialog::rejected, this, [this] { m_userInitiated = false; });
        m_updateWindow->resize(560, 420);
    }
    return m_updateWindow;
}

QDialog* QKUpdateCheck::noUpdatesWindow()
{
    if (!m_noUpdatesWindow) {
        m_noUpdatesWindow = makeWindow(QString(), &m_noUpdatesStatement, &m_noUpdatesMessage);
        auto* column = static_cast<QVBoxLayout*>(m_noUpdatesWindow->layout()->itemAt(1)->layout());
        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok);
        connect(buttons, &QDialogButtonBox::accepted, this, [this] { closeResultWindow(m_noUpdatesWindow); });
        column->addWidget(buttons);
    }
    return m_noUpdatesWindow;
}

QDialog* QKUpdateCheck::errorWindow()
{
    if (!m_errorWindow) {
        // The statement is set once, here, so unlike in the other result windows no member keeps
        // the label.
        QLabel* statement = nullptr;
        m_errorWindow = makeWindow(QString(), &statement, nullptr);
        statement->setText(tr("%1 can't access the latest update information right now.").arg(LWBundle::bundleName()));
        auto* column = static_cast<QVBoxLayout*>(m_errorWindow->layout()->itemAt(1)->layout());
        auto* buttons = new QHBoxLayout;
        auto* moreInfo = new QPushButton(tr("More Info..."));
        auto* ok = new QPushButton(tr("OK"));
        ok->setDefault(true);
        buttons->addWidget(moreInfo);
        buttons->addStretch();
        buttons->addWidget(ok);
        column->addLayout(buttons);
        // Without a feed there is no address from it, so the button falls back to the default
        // page.
        connect(moreInfo, &QPushButton::clicked, this, [this] {
            closeResultWindow(m_errorWindow);
            if (QKRestrictedTextBrowser::linkOpener())
                QKRestrictedTextBrowser::linkOpener()(defaultMoreInfoURL());
        });
        connect(ok, &QPushButton::clicked, this, [this] { closeResultWindow(m_errorWindow); });
    }
    return m_errorWindow;
}

QKRestrictedTextBrowser* QKUpdateCheck::messageView()
{
    if (!m_messageView)
        m_messageView = new QKRestrictedTextBrowser;
    return m_messageView;
}

// Hides the window and keeps it, so that the label pointers stay valid for the next check.
// Clearing the flag is what allows checkForUpdates() to run again; every button of these windows
// ends up here.
void QKUpdateCheck::closeResultWindow(QDialog* window)
{
    if (window)
        window->hide();
    m_userInitiated = false;
}

void QKUpdateCheck::cancelUpdateCheckButton()
{
    // The download goes on; its result is still shown.
    closeResultWindow(m_progressWindow);
}

void QKUpdateCheck::updateWindowMoreInfoButton()
{
    // The address was vetted when the window was filled; here an invalid one or a missing opener
    // merely leaves the closing to be done.
    if (m_moreInfoURL.isValid() && QKRestrictedTextBrowser::linkOpener())
        QKRestrictedTextBrowser::linkOpener()(m_moreInfoURL);
    closeResultWindow(m_updateWindow);
}

void QKUpdateCheck::updateWindowOKButton()
{
    closeResultWindow(m_updateWindow);
}

// Remembers the offered build under its version, next to those skipped before: with "318" stored
// for "3.2", skipping 3.2 (320) leaves "318" and "320". Other builds of that version can still be
// offered.
void QKUpdateCheck::updateWindowSkipButton()
{
    closeResultWindow(m_updateWindow);
    const QString version = m_updateItem.value(QStringLiteral("version")).toString();
    const QString build = m_updateItem.value(QStringLiteral("bundleVersion")).toString();
    if (version.isEmpty())
        return;
    QVariantMap list = skippedVersions();
    QVariantList builds = list.value(version).toList();
    // Already stored, so the list is neither lengthened nor written again.
    if (builds.contains(build))
        return;
    builds.append(build);
    list.insert(version, builds);
    setSkippedVersions(list);
}
