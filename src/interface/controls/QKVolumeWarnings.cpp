/*
 * Runs the modal warning about where a document is stored. The two global functions at the end
 * turn a path into a kind, a volume name and a format description and hand these to confirm. It
 * looks up the kind's counter in the user defaults, returns at once when that is negative, and
 * otherwise shows the alert and writes the counter back. Nothing here tests whether a location
 * deserves a warning; that has to be settled before the call.
 */
#include "interface/controls/QKVolumeWarnings.h"

#include "foundation/QKFileSystemQueries.h"
#include "interface/views/QKAlert.h"
#include "platform/LWUserDefaults.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QLabel>

namespace QKVolumeWarnings {

namespace {

// The fixed context is part of the lookup key; a text without a translation comes back unchanged.
QString trWarnings(const char* text)
{
    return QCoreApplication::translate("OrlixKit", text);
}

const char* const learnMoreAddress = "https://www.orlix.com/support/where-to-store-documents";

QString learnMore()
{
    return QStringLiteral("<br><br><strong><a href=\"%1\">%2</a></strong>")
        .arg(QLatin1String(learnMoreAddress), trWarnings("Learn more about where to store your data"));
}

// Takes the last component of the volume's path: "/media/USB" gives "USB". The root "/" has no
// file name, so the path itself is shown rather than an empty name.
QString volumeName(const QString& path)
{
    const QString volume = QKNSFileManagerAdditions::volumeOfItemAtPath(path);
    const QString name = QFileInfo(volume).fileName();
    return name.isEmpty() ? volume : name;
}

} // namespace

// The type matters only once the volume is known to be remote. The comparison is exact, so "CIFS"
// in capitals counts as FileSharing.
Kind kindForVolume(bool isLocal, const QString& fileSystemType)
{
    if (isLocal)
        return Kind::FileSystem;
    if (fileSystemType == QLatin1String("cifs") || fileSystemType == QLatin1String("smb3")
        || fileSystemType == QLatin1String("smbfs"))
        return Kind::SMB;
    return Kind::FileSharing;
}

Kind kindOfItemAtPath(const QString& path)
{
    return kindForVolume(QKNSFileManagerAdditions::volumeOfItemAtPathIsLocal(path),
        QKNSFileManagerAdditions::fileSystemTypeOfItemAtPath(path));
}

// The counters are stored under these strings; renaming one cuts the link to its count and to a -1
// the user has set.
QString defaultsKey(Kind kind)
{
    switch (kind) {
    case Kind::FileSystem:
        return QStringLiteral("recommendedAppleFilesystems");
    case Kind::SMB:
        return QStringLiteral("recommendedAppleSMBFlavors");
    case Kind::FileSharing:
        break;
    }
    return QStringLiteral("recommendedAppleFilesharing");
}

// Only the SMB text uses formatDescription; for the other kinds it is ignored.
QString message(Kind kind, const QString& volumeName, const QString& formatDescription)
{
    const QString name = volumeName.toHtmlEscaped();
    QString text;
    switch (kind) {
    case Kind::FileSystem:
        text = trWarnings(
            "The volume \"<strong>%1</strong>\" isn't formatted for a Linux file system such as "
            "<strong>ext4</strong>, <strong>Btrfs</strong> or <strong>XFS</strong>.  Linux provides basic support "
            "for other file system formats but <strong>doesn't guarantee data integrity</strong> on them.  While "
            "we've worked around the issues we know of, there could be others hiding out there.  <strong>We "
            "strongly recommend</strong> saving or moving your document to a volume formatted for "
            "<strong>ext4</strong>, <strong>Btrfs</strong> or <strong>XFS</strong>, if at all possible.")
                   .arg(name);
        break;
    case Kind::SMB:
        // Both values go into one arg call, which fills the places in a single pass: a volume name
        // that itself contains "%2" stays as it is. Two chained calls would put the format into
        // the name.
        text = trWarnings(
            "The volume \"<strong>%1</strong>\" is shared with <strong>%2</strong>, a flavor of the "
            "<strong>SMB</strong> protocol Linux supports with <strong>no guarantee of data integrity</strong>.  "
            "While we've worked around <strong>some</strong> of the issues we know of, others remain and may "
            "appear at random.  <strong>We strongly recommend</strong> saving or moving your document to a local "
            "volume formatted for <strong>ext4</strong>, <strong>Btrfs</strong> or <strong>XFS</strong>, if at "
            "all possible.")
                   .arg(name, formatDescription.toHtmlEscaped());
        break;
    case Kind::FileSharing:
        text = trWarnings(
            "The volume \"<strong>%1</strong>\" is shared with a protocol besides <strong>SMB</strong>.  Linux "
            "provides basic support for network file systems but <strong>doesn't guarantee data "
            "integrity</strong> on them.  While we've worked around the issues we know lead to data loss, there "
            "could be others hiding out there.  <strong>We strongly recommend</strong> saving or moving your "
            "document to a local volume formatted for <strong>ext4</strong>, <strong>Btrfs</strong> or "
            "<strong>XFS</strong>, if at all possible.")
                   .arg(name);
        break;
    }
    return text + learnMore();
}

bool confirm(Kind kind, const QString& volumeName, const QString& formatDescription, const QString& statement,
    const QString& firstButton, const QString& secondButton)
{
    LWUserDefaults& defaults = LWUserDefaults::standardUserDefaults();
    const QString key = defaultsKey(kind);
    const qint64 shown = defaults.integerForKey(key);
    // A negative counter answers as if the second button had been pressed, without building an
    // alert.
    if (shown < 0)
        return true;
    QKAlert alert(QString(), statement, QString(), QImage(), {firstButton, secondButton});
    alert.messageView()->setTextFormat(Qt::RichText);
    // A label opens links itself only when told to; otherwise a click on the link in the message
    // just emits a signal.
    alert.messageView()->setOpenExternalLinks(true);
    alert.setMessage(QStringLiteral("<body>%1</body>").arg(message(kind, volumeName, formatDescription)));
    // The first button (go elsewhere) is the safe answer and takes Return.
    alert.buttonAtIndex(0)->setKeyEquivalent(QStringLiteral("\r"));
    alert.setDontShowThisAgainMessage(trWarnings("Don't show this again"));
    alert.showDontShowThisAgainButton();
    alert.dontShowThisAgainButton()->setChecked(false);
    const int pressed = alert.runModal();
    // The box counts whichever button was pressed: ticking it and going back still stores -1, and
    // later calls for this kind then return true. Unticked, a stored 2 becomes 3.
    if (alert.dontShowThisAgainButton()->isChecked())
        defaults.setIntegerForKey(-1, key);
    else
        defaults.setIntegerForKey(shown + 1, key);
    // The first button has index 0 and means going elsewhere, so it is the one result that gives
    // false.
    return pressed != 0;
}

} // namespace QKVolumeWarnings

bool QKConfirmOpenDocumentLocationFilesystem(const QString& documentPath)
{
    using namespace QKVolumeWarnings;
    const QString statement = trWarnings("We strongly recommend moving \"%1\" to a different location.")
                                  .arg(QFileInfo(documentPath).fileName());
    return confirm(kindOfItemAtPath(documentPath), volumeName(documentPath),
        QKNSFileManagerAdditions::fileSystemFormatDescriptionOfItemAtPath(documentPath), statement,
        trWarnings("Move Document"), trWarnings("Open Anyway"));
}

// Shares its counters with the warning on opening, because the key depends on the kind alone:
// turning one off for SMB volumes turns off the other for them too.
bool QKConfirmDocumentLocationFilesystem(const QString& path)
{
    using namespace QKVolumeWarnings;
    return confirm(kindOfItemAtPath(path), volumeName(path),
        QKNSFileManagerAdditions::fileSystemFormatDescriptionOfItemAtPath(path),
        trWarnings("We strongly recommend selecting a different location."), trWarnings("Go Back"),
        trWarnings("Continue"));
}
