#include "app/sheets/LGRHelpOffer.h"

#include "app/prefs/LGRApplicationFolders.h"
#include "document/LGRAccountsDocument.h"
#include "interface/views/QKAlert.h"
#include "model/LGRAccount.h"
#include "model/LGRAccountEntry.h"
#include "platform/LWBundle.h"
#include "platform/LWClock.h"
#include "platform/LWUserDefaults.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QEvent>
#include <QTimer>
#include <QUrl>

namespace {

const QString supportAddress = QStringLiteral("support@orlix.com");
const QString ratingPage = QStringLiteral("https://www.orlix.com/ledgerwick/rate/");

} // namespace

bool LGRHelpOffer::shouldShowHelpOffer(const Inputs& inputs)
{
    if (inputs.showedHelpOffer || inputs.useCount < 5)
        return false;
    if (inputs.supportFolderCreated && inputs.supportFolderCreated->secsTo(inputs.now) < 432000)
        return false;
    return inputs.nonImportedEntries >= 25;
}

bool LGRHelpOffer::shouldShowRatingPlea(const Inputs& inputs)
{
    if (inputs.showedRatingPlea != 0)
        return false;
    if (inputs.supportFolderCreated) {
        if (*inputs.supportFolderCreated < QDateTime(QDate(2015, 11, 30), QTime(0, 0)))
            return false;
        if (inputs.supportFolderCreated->secsTo(inputs.now) < 1814400)
            return false;
    }
    return inputs.nonImportedEntries >= 100;
}

int64_t LGRHelpOffer::countNonImportedEntries(const QList<LGRAccountsDocument*>& documents, int64_t enough)
{
    int64_t count = 0;
    for (LGRAccountsDocument* document : documents) {
        if (!document)
            continue;
        for (const auto& account : document->accounts())
            for (const auto& entry : account->allEntries()) {
                if (!entry->isImported() && ++count >= enough)
                    return count;
            }
    }
    return count;
}

LGRHelpOffer::Inputs LGRHelpOffer::currentInputs(const QList<LGRAccountsDocument*>& documents)
{
    LWUserDefaults& defaults = LWUserDefaults::standardUserDefaults();
    Inputs inputs;
    inputs.useCount = defaults.integerForKey(QStringLiteral("useCount"));
    inputs.showedHelpOffer = defaults.boolForKey(QStringLiteral("showedHelpOffer"));
    inputs.showedRatingPlea = defaults.integerForKey(QStringLiteral("showedRatingPlea"));
    const QFileInfo folder(LGRApplicationSupportPath());
    // Linux file systems that keep no birth time give none, which skips the age tests as unreadable attributes do.
    if (folder.exists() && folder.birthTime().isValid())
        inputs.supportFolderCreated = folder.birthTime();
    inputs.now = LWClock::now();
    inputs.nonImportedEntries = countNonImportedEntries(documents, 100);
    return inputs;
}

LGRHelpOffer::LGRHelpOffer(QObject* parent)
    : QObject(parent)
    , m_idle([this](double idleSeconds) {
        // The application's modal windows and sheets are all modal widgets here.
        return QApplication::activeModalWidget() == nullptr && m_sinceInput.elapsed() >= qint64(idleSeconds * 1000);
    })
    , m_runAlert([](const QString& statement, const QString& message, const QStringList& buttons) {
        auto alert = QKAlert::alertWithTitle(QString(), statement, message, QImage(), buttons.value(0),
            buttons.value(1));
        return alert->runModal();
    })
    , m_open([](const QString& url) { QDesktopServices::openUrl(QUrl(url)); })
{
    m_sinceInput.start();
    if (QCoreApplication::instance())
        QCoreApplication::instance()->installEventFilter(this);
}

bool LGRHelpOffer::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
    case QEvent::Wheel:
        m_sinceInput.restart();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void LGRHelpOffer::evaluateWhetherToShowHelpOfferAndRatingPlea(const QList<LGRAccountsDocument*>& documents)
{
    const Inputs inputs = currentInputs(documents);
    if (shouldShowHelpOffer(inputs))
        showHelpOffer();
    else if (shouldShowRatingPlea(inputs))
        showRatingPlea();
}

void LGRHelpOffer::showHelpOffer()
{
    if (!m_idle(1.0)) {
        QTimer::singleShot(retryMilliseconds, this, &LGRHelpOffer::showHelpOffer);
        return;
    }
    const QString name = LWBundle::bundleName();
    const QString message = tr("We hope you're enjoying %1!  While you learn your way around, check out the Help menu "
                               "for helpful options like these:\n\n"
                               "•  %1 Help:  follow easy steps for common tasks\n"
                               "•  Forum:  share tips and tricks with the %1 community\n"
                               "•  Video tutorials:  learn a thing or two with these handy how-tos\n\n"
                               "And if you're looking for a particular feature or have ideas to share please feel "
                               "free to get in touch with us at %2.  We appreciate your questions and feedback!")
                                .arg(name, supportAddress);
    const int answer = m_runAlert(
        tr("Good help isn't so hard to come by."), message, { tr("OK"), tr("Send us a message...") });
    if (answer == 1)
        m_open(QStringLiteral("mailto:") + supportAddress);
    LWUserDefaults::standardUserDefaults().setBoolForKey(true, QStringLiteral("showedHelpOffer"));
    LWUserDefaults::standardUserDefaults().synchronize();
}

void LGRHelpOffer::showRatingPlea()
{
    if (!m_idle(10.0)) {
        QTimer::singleShot(retryMilliseconds, this, &LGRHelpOffer::showRatingPlea);
        return;
    }
    const QString name = LWBundle::bundleName();
    const QString message
        = tr("Getting noticed takes a lot of energy we'd rather spend creating crazy cool apps for you, so we're asking "
             "for your help.  You've used %1 for a while.  You have a good idea of how well it works for you.  If you "
             "really, really like it, would you please take a moment to give us a rating?\n\nAnd if you have any "
             "concerns, please get in touch at %2.  We're pretty good at helping out!\n\nThank you for supporting us!")
              .arg(name, supportAddress);
    const int answer = m_runAlert(tr("These things are annoying so we'll only ask once."), message,
        { tr("Rate %1...").arg(name), tr("No thanks") });
    if (answer == 0)
        m_open(ratingPage);
    LWUserDefaults::standardUserDefaults().setIntegerForKey(1, QStringLiteral("showedRatingPlea"));
    LWUserDefaults::standardUserDefaults().synchronize();
}
