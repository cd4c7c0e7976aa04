/*
 * Decides when to show two one-time messages, builds them as rich-text alerts and acts on the
 * pressed button. An evaluation takes one snapshot of the user defaults, the folder's age and the
 * entry counts, and pure tests judge it, so that one show method at most is started. That method
 * polls by timer until the idle test passes, runs the alert modally and then records in the
 * defaults that it was shown. The event filter feeds the built-in idle test by restarting the
 * shared timer m_sinceInput on user input.
 */
#include "app/sheets/LGRHelpOffer.h"

#include "preferences/LGRApplicationFolders.h"
#include "document/LGRAccountsDocument.h"
#include "interface/controls/VELMTextAttachmentCell.h"
#include "interface/views/QKAlert.h"
#include "interface/views/VELMNSImageAdditions.h"
#include "model/LGRAccount.h"
#include "model/LGRAccountEntry.h"
#include "platform/LWBundle.h"
#include "platform/LWClock.h"
#include "platform/LWUserDefaults.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QLabel>
#include <QEvent>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>
#include <QUrl>

namespace {

const QString ratingPage = QStringLiteral("https://www.orlix.com/ledgerwick/rate/");

// The message as rich text in the alert's message view; its links are handled by the offer, not opened by the label.
std::unique_ptr<QKAlert> richAlert(const QString& statement, const QString& html, const QString& icon,
    const QStringList& buttons)
{
    auto alert = std::make_unique<QKAlert>(
        QString(), statement, QString(), VELMNSImageAdditions::imageNamed(icon), buttons);
    alert->messageView()->setTextFormat(Qt::RichText);
    alert->messageView()->setOpenExternalLinks(false);
    // These flags let links be reached by keyboard as well as by mouse and make the text
    // selectable; linkActivated, which the show methods rely on, comes from such links.
    alert->messageView()->setTextInteractionFlags(Qt::TextBrowserInteraction);
    alert->setMessage(html);
    // Return presses button 0, which is OK in the help offer but the rating button in the plea.
    alert->buttonAtIndex(0)->setKeyEquivalent(QStringLiteral("\r"));
    alert->layoutSubviews();
    return alert;
}

const QString helpMenuPictureSource = QStringLiteral(":/images/helpmenu.png");

// The Help menu's picture stands in the message as a text attachment, on the baseline of its own centred line. The
// label lays its rich text out in a document of its own; should that document not be found, the markup's image shows
// the same picture.
void attachHelpMenuPicture(QLabel* message)
{
    // Called for its side effect, the height is dropped: asking for it makes the label lay out its
    // text, and until then there may be no document to find. The width is held at 1 or more for a
    // label that has no size yet.
    message->heightForWidth(std::max(1, message->width()));
    auto* document = message->findChild<QTextDocument*>();
    const QImage picture = VELMNSImageAdditions::imageNamed(QStringLiteral("helpmenu"));
    if (!document || picture.isNull())
        return;
    // An image in rich text is a fragment with an image format, so the walk goes through the
    // fragments of each block and compares the image's name with the source used in the markup.
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.charFormat().isImageFormat()
                || fragment.charFormat().toImageFormat().name() != helpMenuPictureSource)
                continue;
            // The document is registered before the insertion, so it already knows the
            // attachment's format when the character carrying it arrives.
            VELMTextAttachmentCell::registerWithDocument(document);
            QTextCharFormat attachment = VELMTextAttachmentCell::attachmentFormat(picture);
            VELMTextAttachmentCell::velmSetCenterCellBaselineOffset(attachment, true);
            // Moving the cursor with KeepAnchor selects the whole image fragment, and insertText
            // then replaces the selection, so the image gives way to the attachment instead of
            // standing beside it.
            QTextCursor cursor(document);
            cursor.setPosition(fragment.position());
            cursor.setPosition(fragment.position() + fragment.length(), QTextCursor::KeepAnchor);
            cursor.insertText(QString(QChar::ObjectReplacementCharacter), attachment);
            // The edit invalidates the block and fragment iterators, so the walk has to end here;
            // one picture is replaced per call.
            return;
        }
}

QString mailLink(const QString& address, bool bold)
{
    // The address is escaped once and used both in the href and as the visible text. The
    // two-argument arg() fills both places in a single pass, so a percent sign in the address is
    // not taken for a placeholder.
    const QString escaped = address.toHtmlEscaped();
    const QString text = bold ? QStringLiteral("<b>%1</b>").arg(escaped) : escaped;
    return QStringLiteral("<a href=\"mailto:%1\">%2</a>").arg(escaped, text);
}

} // namespace

QString LGRHelpOffer::supportAddress()
{
    return QStringLiteral("support@orlix.com");
}

// The eight texts go in through one arg() call, numbered by argument and not by position: %8, the
// picture's source, stands before %2 in the markup. The name is escaped because it lands in HTML.
// Swapping in the picture can change the message's height, hence the second layout after richAlert
// has done the first.
std::unique_ptr<QKAlert> LGRHelpOffer::helpOfferAlert()
{
    const QString name = LWBundle::bundleName().toHtmlEscaped();
    const QString item = QStringLiteral("&bull;&nbsp;&nbsp;<b>%1:</b>&nbsp;&nbsp;%2");
    const QString html = QStringLiteral("<p>%1</p><p align=\"center\"><img src=\"%8\"></p>"
                                        "<p>%2<br>%3<br>%4</p>"
                                        "<p>%5 %6%7</p>")
                             .arg(tr("We hope you're enjoying %1!&nbsp; While you learn your way around, check out the "
                                     "Help menu in the menu bar at the top of each %1 window for helpful options like "
                                     "these:")
                                      .arg(name),
                                 item.arg(tr("%1 Help").arg(name), tr("follow easy steps for common tasks")),
                                 item.arg(tr("Forum"), tr("share tips and tricks with the %1 community").arg(name)),
                                 item.arg(tr("Video tutorials"), tr("learn a thing or two with these handy how-tos")),
                                 tr("And if you're looking for a particular feature or have ideas to share please feel "
                                    "free to get in touch with us at"),
                                 mailLink(supportAddress(), true),
                                 tr(".&nbsp; We appreciate your questions and feedback!"), helpMenuPictureSource);
    auto alert = richAlert(tr("Good help isn't so hard to come by."), html, QStringLiteral("alert_icon"),
        { tr("OK"), tr("Send us a message...") });
    attachHelpMenuPicture(alert->messageView());
    alert->layoutSubviews();
    return alert;
}

// Button 0 opens the rating page in showRatingPlea, so the order of the buttons matters. The
// message takes the escaped name because it is HTML, while the button takes it as it is.
std::unique_ptr<QKAlert> LGRHelpOffer::ratingPleaAlert()
{
    const QString name = LWBundle::bundleName().toHtmlEscaped();
    const QString html
        = QStringLiteral("<p>%1</p><p>%2 %3%4</p><p><b>%5</b></p>")
              .arg(tr("Getting noticed takes a lot of energy we'd rather spend creating crazy cool apps for you, so "
                      "we're asking for your help.&nbsp; You've used %1 for a while.&nbsp; You have a good idea of how "
                      "well it works for you.&nbsp; If you really, really like it, would you please take a moment to "
                      "give us a rating?")
                       .arg(name),
                  tr("And if you have any concerns, please get in touch at"), mailLink(supportAddress(), false),
                  tr(".&nbsp; We're pretty good at helping out!"), tr("Thank you for supporting us!"));
    return richAlert(tr("These things are annoying so we'll only ask once."), html, QStringLiteral("ratingplea"),
        { tr("Rate %1...").arg(LWBundle::bundleName()), tr("No thanks") });
}

// Needs 5 uses, a support folder at least 432000 s (5 days) old and 25 entries not imported. At 4
// days the age is 345600 s and the answer is no; at exactly 5 days the test passes. A folder
// without a known date skips the age test, and the other conditions still hold.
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
    // Any value but 0 counts as shown, not just the 1 that showRatingPlea writes.
    if (inputs.showedRatingPlea != 0)
        return false;
    if (inputs.supportFolderCreated) {
        // A folder older than this fixed day rules the plea out for good, however many entries
        // there are. The next test asks for 1814400 s, which is 21 days.
        if (*inputs.supportFolderCreated < QDateTime(QDate(2015, 11, 30), QTime(0, 0)))
            return false;
        if (inputs.supportFolderCreated->secsTo(inputs.now) < 1814400)
            return false;
    }
    return inputs.nonImportedEntries >= 100;
}

// Stops at the entry that reaches the limit, so large documents are not walked to the end. With a
// limit of 100 and documents holding 70 and 50 such entries, it returns 100 after the 30th of the
// second. Null documents are skipped.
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
    // The cap of 100 is the higher of the two thresholds (25 and 100). Raising the plea's
    // threshold means raising this too, or the count could never reach it.
    inputs.nonImportedEntries = countNonImportedEntries(documents, 100);
    return inputs;
}

LGRHelpOffer::LGRHelpOffer(QObject* parent)
    : QObject(parent)
    , m_idle([this](double idleSeconds) {
        // The application's modal windows and sheets are all modal widgets here.
        return QApplication::activeModalWidget() == nullptr && m_sinceInput.elapsed() >= qint64(idleSeconds * 1000);
    })
    , m_runAlert([](QKAlert& alert) { return alert.runModal(); })
    , m_open([](const QString& url) { QDesktopServices::openUrl(QUrl(url)); })
{
    // Construction counts as input: the timer needs a start before elapsed() means anything, and
    // the built-in idle test cannot pass for 10 s until 10 s after this.
    m_sinceInput.start();
    if (QCoreApplication::instance())
        QCoreApplication::instance()->installEventFilter(this);
}

// Only takes note of the input; the base class lets the event go on to its receiver.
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

// The help offer comes first, and when it is due the plea is not even tested. The inputs are read
// once, so a message waiting for an idle moment is not judged again before it appears.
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
    // Tries again every 10 s until there has been no input for 1 s. The timer is bound to this
    // object and dies with it; a message still waiting then has left no mark in the defaults, so
    // it can come up in a later evaluation.
    if (!m_idle(1.0)) {
        QTimer::singleShot(retryMilliseconds, this, &LGRHelpOffer::showHelpOffer);
        return;
    }
    const auto alert = helpOfferAlert();
    // The address in the message starts a mail as the second button does.
    QObject::connect(alert->messageView(), &QLabel::linkActivated, alert->window(), [this](const QString& link) {
        if (link.startsWith(QStringLiteral("mailto:")))
            m_open(link);
    });
    // Index 1 is the button for sending a message.
    if (m_runAlert(*alert) == 1)
        m_open(QStringLiteral("mailto:") + supportAddress());
    // Recorded whichever button was pressed, and synchronized at once instead of waiting for a
    // later write.
    LWUserDefaults::standardUserDefaults().setBoolForKey(true, QStringLiteral("showedHelpOffer"));
    LWUserDefaults::standardUserDefaults().synchronize();
}

void LGRHelpOffer::showRatingPlea()
{
    // The plea waits for a longer pause than the help offer, 10 s without input.
    if (!m_idle(10.0)) {
        QTimer::singleShot(retryMilliseconds, this, &LGRHelpOffer::showRatingPlea);
        return;
    }
    const auto alert = ratingPleaAlert();
    QObject::connect(alert->messageView(), &QLabel::linkActivated, alert->window(), [this](const QString& link) {
        if (link.startsWith(QStringLiteral("mailto:")))
            m_open(link);
    });
    // Index 0 is the rating button; any other answer opens nothing, but the plea is still marked
    // as shown.
    if (m_runAlert(*alert) == 0)
        m_open(ratingPage);
    LWUserDefaults::standardUserDefaults().setIntegerForKey(1, QStringLiteral("showedRatingPlea"));
    LWUserDefaults::standardUserDefaults().synchronize();
}
