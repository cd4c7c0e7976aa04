/*
 * Turns sizes and times into display text, and measures, shortens and draws plain and formatted
 * text. It also gathers sound files, orders strings and asks for access to a path. Work on a
 * QTextDocument is done on a copy, because margin, wrap width and edits would otherwise change the
 * caller's document. Shortening plain text in a given font goes through the document version, so
 * both follow the same steps. The sound folder list is the one state kept between calls: the
 * setter replaces it, and the next sound search reads it.
 */
#include "interface/views/VELMUtilities.h"

#include "foundation/QKFileSystemQueries.h"
#include "foundation/QKLog.h"
#include "foundation/QKStringSorting.h"
#include "interface/views/QKSandboxConfirmFilePathDelegate.h"
#include "platform/LWUserDefaults.h"

#include <QAbstractTextDocumentLayout>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QPainter>
#include <QStandardPaths>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QWidget>
#include <cmath>

namespace {

QString kitText(const char* english)
{
    // Returns the English word itself when no translation is installed for it.
    return QCoreApplication::translate("OrlixKit", english);
}

int32_t roundedSeconds(double seconds)
{
    return static_cast<int32_t>(std::round(seconds));
}

// Width of a document laid out on one line.
double singleLineWidth(const QTextDocument& document)
{
    // The copy drops the document margin, so the result is the width of the text alone and can be
    // compared with a pixel limit.
    QTextDocument copy;
    copy.setDocumentMargin(0);
    copy.setDefaultFont(document.defaultFont());
    copy.setHtml(document.toHtml());
    // A negative width turns wrapping off; idealWidth is then the width of the longest paragraph.
    copy.setTextWidth(-1);
    return copy.idealWidth();
}

QStringList& soundFolders()
{
    // Built on the first call and handed out by reference, so an assignment through it changes
    // what later callers get. The user's folder comes last because later folders override earlier
    // ones.
    static QStringList folders = [] {
        const QString user = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/sounds/";
        return QStringList { "/usr/share/sounds/", "/usr/local/share/sounds/", user };
    }();
    return folders;
}

bool isSoundFile(const QString& path)
{
    static const QStringList suffixes { "oga", "ogg", "wav", "flac", "aif", "aiff", "aifc", "mp3", "m4a", "opus" };
    // Only the part after the last dot counts, in any case: "Bell.WAV" passes, while a name
    // without a suffix does not.
    return suffixes.contains(QFileInfo(path).suffix().toLower());
}

} // namespace

QString VELMByteCountString(uint64_t n)
{
    // The C locale keeps the decimal sign a point whatever the user's language: 1536 gives
    // "1.5KB".
    const QLocale c = QLocale::c();
    if (n < 1024)
        return QStringLiteral("%1 bytes").arg(static_cast<int>(n));
    const double value = static_cast<float>(n);
    if (n < 1048576)
        return c.toString(value * 0.0009765625, 'f', 1) + "KB";
    if (n < 1073741824ull)
        return c.toString(value * 9.5367431640625e-7, 'f', 1) + "MB";
    // Gigabytes are the largest unit, so the number keeps growing: 2^40 bytes give "1024.0GB".
    return c.toString(value * 9.313225746154785e-10, 'f', 1) + "GB";
}

QString VELMClockString(double seconds)
{
    const int32_t r = roundedSeconds(seconds);
    const int hours = r / 3600;
    const int minutes = (r / 60) % 60;
    // Rounding comes before the remainder, so 59.6 becomes 60 and carries into the minutes:
    // "00:01:00", not "00:00:60".
    const int secs = static_cast<int>(std::round(std::fmod(std::round(seconds), 60.0)));
    return QString::asprintf("%02i:%02i:%02i", hours, minutes, secs);
}

QString VELMDurationString(double seconds)
{
    const int32_t r = roundedSeconds(seconds);
    // Hours wrap at 24 here because whole days are written separately. 90061 seconds are 1 day, 1
    // hour, 1 minute and 1 second, shown as "1 day, 1 hour, 1 minute".
    const int h = (r / 3600) % 24;
    const int m = (r / 60) % 60;
    const int s = static_cast<int>(std::fmod(std::round(seconds), 60.0));
    QString text;
    // Each caller passes whether an earlier part has been written, so a comma never starts the
    // text and zero parts leave no gap: 3605 gives "1 hour, 5 seconds".
    auto append = [&text](bool withComma, int count, const char* word) {
        text += QStringLiteral("%1%2 %3").arg(withComma ? QStringLiteral(", ") : QString()).arg(count).arg(kitText(word));
    };
    if (r >= 172800)
        append(false, r / 86400, "days");
    else if (r >= 86400)
        append(false, 1, "day");
    if (h >= 2)
        append(r >= 86400, h, "hours");
    else if (h == 1)
        append(r >= 86400, h, "hour");
    if (m >= 2)
        append(r >= 86400 || h > 0, m, "minutes");
    else if (m == 1)
        append(r >= 86400 || h > 0, m, "minute");
    if (r > -86400 && r < 86400) {
        const bool comma = h >= 1 || m >= 1;
        if (s >= 2)
            append(comma, s, "seconds");
        else if (s == 1)
            append(comma, s, "second");
    }
    // Reached with nothing written for zero, and for negative durations, whose parts never reach
    // 1.
    if (text.isEmpty())
        return QStringLiteral("--:--:--:--");
    return text;
}

double VELMWidthOfString(const QString& text, const QFont& font)
{
    return QFontMetricsF(font).horizontalAdvance(text);
}

void VELMTruncatedString(QWidget* control, float width)
{
    if (!control)
        return;
    // The limit is 4 less than the given width, and text exactly as wide as the limit is kept
    // whole.
    const float limit = width - 4.0f;
    QString value = control->property("text").toString();
    if (VELMWidthOfString(value, control->font()) <= limit)
        return;
    const QString start = value;
    // Each pass keeps one character fewer of the starting text; "..." alone is as short as it gets.
    for (qsizetype k = start.size() - 1; k >= 0; --k) {
        // Cuts from the untouched starting text, not from the last attempt, so the dots never pile
        // up: "abcdef" is tried as "abcde...", then "abcd...".
        value = start.left(k) + QStringLiteral("...");
        if (VELMWidthOfString(value, control->font()) <= limit)
            break;
    }
    control->setProperty("text", value);
}

QTextDocument* VELMTruncatedAttributedString(const QTextDocument* text, float width)
{
    if (!text)
        return nullptr;
    QTextDocument* copy = text->clone();
    const float limit = width - 4.0f;
    if (singleLineWidth(*copy) <= limit)
        return copy;
    // The characters a cursor can take out of the document, leaving its final paragraph separator alone.
    auto length = [copy] { return copy->characterCount() - 1; };
    // An empty document has no last character to replace, so it is returned as it is even when the
    // limit is below zero.
    if (length() < 1)
        return copy;
    QTextCursor last(copy);
    last.setPosition(length() - 1);
    last.setPosition(length(), QTextCursor::KeepAnchor);
    // Read before the replacement: with the cursor at the end of the selection, this is the format
    // of the last character, which insertText then overwrites with the dots.
    const QTextCharFormat format = last.charFormat();
    last.insertText(QStringLiteral("..."), format);
    // Takes out the character just before the dots on each pass. "abcde..." has length 8, so
    // positions 4 to 5, the "e", go first. At length 3 only the dots remain and the loop ends,
    // even if they are still too wide.
    while (singleLineWidth(*copy) > limit && length() >= 4) {
        QTextCursor cursor(copy);
        cursor.setPosition(length() - 4);
        cursor.setPosition(length() - 3, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
    }
    return copy;
}

QString VELMTruncatedStringWithAttributes(const QString& text, const QFont& font, float width)
{
    // Needed because a document does not keep null apart from empty.
    if (text.isNull())
        return QString();
    QTextDocument document;
    document.setDocumentMargin(0);
    document.setDefaultFont(font);
    document.setPlainText(text);
    std::unique_ptr<QTextDocument> shortened(VELMTruncatedAttributedString(&document, width));
    return shortened->toPlainText();
}

QStringList VELMSystemSoundFolders()
{
    return soundFolders();
}

void VELMSetSystemSoundFolders(const QStringList& folders)
{
    soundFolders() = folders;
}

QStringList VELMSystemSoundPaths()
{
    QStringList paths;
    bool first = true;
    for (const QString& folder : soundFolders()) {
        // Lists the files directly in the folder, not those in subfolders; a folder that doesn't
        // exist adds nothing.
        const QFileInfoList entries = QDir(folder).entryInfoList(QDir::Files, QDir::Name);
        for (const QFileInfo& entry : entries) {
            const QString path = entry.absoluteFilePath();
            if (!isSoundFile(path))
                continue;
            qsizetype same = -1;
            // Names are compared only from the second folder on, so files of the first folder
            // whose names differ just in case all stay. The suffix is part of the name: a user's
            // "Bell.oga" takes the place of "bell.oga", but not of "bell.wav".
            if (!first) {
                for (qsizetype i = 0; i < paths.size() && same < 0; ++i) {
                    if (QFileInfo(paths[i]).fileName().compare(entry.fileName(), Qt::CaseInsensitive) == 0)
                        same = i;
                }
            }
            if (same >= 0)
                paths[same] = path;
            else
                paths.append(path);
        }
        first = false;
    }
    std::sort(paths.begin(), paths.end(), [](const QString& a, const QString& b) { return VELMCollateStrings(a, b) < 0; });
    return paths;
}

int VELMCollateStrings(const QString& a, const QString& b)
{
    // Only null is caught here; an empty string that isn't null is still compared.
    if (a.isNull() || b.isNull())
        return 0;
    return QKCFStringCompare(
        a, b, QKCompareCaseInsensitive | QKCompareLocalized | QKCompareNumerically);
}

int VELMCompareStringsNumerically(const QString& a, const QString& b)
{
    if (a.isNull() || b.isNull())
        return 0;
    return QKCFStringCompare(a, b, QKCompareCaseInsensitive | QKCompareNumerically);
}

float VELMHeightOfAttributedString(const QTextDocument* text, float width)
{
    if (!text)
        return 0;
    std::unique_ptr<QTextDocument> copy(text->clone());
    copy->setDocumentMargin(0);
    copy->setTextWidth(width);
    return static_cast<float>(copy->documentLayout()->documentSize().height());
}

void VELMDrawAttributedStringInRect(QPainter* painter, const QTextDocument* text, const QRectF& rect)
{
    if (!painter || !text)
        return;
    std::unique_ptr<QTextDocument> copy(text->clone());
    copy->setDocumentMargin(0);
    copy->setTextWidth(rect.width());
    painter->save();
    painter->translate(rect.topLeft());
    // The painter has been moved to the rect's corner, so the document draws from its own origin.
    // The rect passed here clips lines that reach below the height.
    copy->drawContents(painter, QRectF(0, 0, rect.width(), rect.height()));
    painter->restore();
}

std::pair<int, int> VELMCharacterRangeInRect(const QTextDocument* text, const QRectF& rect)
{
    if (!text)
        return { 0, 0 };
    std::unique_ptr<QTextDocument> copy(text->clone());
    copy->setDocumentMargin(0);
    copy->setTextWidth(rect.width());
    // Asking for the size forces the layout, so the lines and block positions read below exist.
    copy->documentLayout()->documentSize();
    int first = -1;
    int end = 0;
    // Only the rect's size matters, not its position: the text is taken to start at its top left
    // corner.
    const QRectF local(0, 0, rect.width(), rect.height());
    for (QTextBlock block = copy->begin(); block.isValid(); block = block.next()) {
        const QTextLayout* layout = block.layout();
        const QPointF origin = copy->documentLayout()->blockBoundingRect(block).topLeft();
        for (int i = 0; i < layout->lineCount(); ++i) {
            const QTextLine line = layout->lineAt(i);
            const QRectF lineRect = line.rect().translated(origin);
            // A line counts only when its whole height fits, with half a unit of tolerance for
            // rounding. Width needs no test, since the text was wrapped to it.
            if (lineRect.top() >= local.top() - 0.5 && lineRect.bottom() <= local.bottom() + 0.5) {
                // Line starts count from their block, so the block's position is added. With "ab"
                // and "cd" as two paragraphs, the second block starts at 3; if both fit, the
                // result is (0, 5).
                const int start = block.position() + line.textStart();
                if (first < 0)
                    first = start;
                end = start + line.textLength();
            }
        }
    }
    if (first < 0)
        return { 0, 0 };
    return { first, end - first };
}

bool VELMConfirmSandboxAccessToPath(const QString& path, const QString& message)
{
    if (QKNSFileManagerAdditions::isAccessibleFileAtPath(path))
        return true;
    LWUserDefaults& defaults = LWUserDefaults::standardUserDefaults();
    const QVariant lastRoot = defaults.objectForKey(QStringLiteral("NSNavLastRootDirectory"));

    QFileDialog panel;
    // Set before the other properties because the proxy model, which limits what can be chosen,
    // works only in Qt's own dialog.
    panel.setOption(QFileDialog::DontUseNativeDialog, true);
    panel.setWindowTitle(QCoreApplication::translate("OrlixMacOSXKit", "Allow Access"));
    panel.setLabelText(QFileDialog::Accept, QCoreApplication::translate("OrlixMacOSXKit", "Allow"));
    const QString name = QCoreApplication::applicationName();
    const QString text = !message.isEmpty()
        ? message
        : QCoreApplication::translate("OrlixMacOSXKit", "%@ needs to access this path to continue.  Click Allow to continue.")
              .replace(QStringLiteral("%@"), name);
    panel.setLabelText(QFileDialog::LookIn, text);
    panel.setToolTip(text);
    const QFileInfo info(path);
    if (info.exists()) {
        panel.setFileMode(info.isDir() ? QFileDialog::Directory : QFileDialog::ExistingFile);
        panel.setDirectory(info.isDir() ? path : info.absolutePath());
        if (!info.isDir())
            panel.selectFile(path);
    } else {
        // For a path that doesn't exist, the panel opens in the folder that would hold it, with
        // nothing preselected.
        panel.setDirectory(info.absolutePath());
    }
    auto* filter = new QKSandboxConfirmFilePathDelegate(path, &panel);
    panel.setProxyModel(filter);
    const int response = panel.exec();
    panel.setProxyModel(nullptr);
    if (response != QDialog::Accepted)
        QKLog(QStringLiteral("The user denied access to %1.").arg(path));
    // Leave the user's last open-panel folder as it was before the prompt.
    if (lastRoot.isValid())
        defaults.setObjectForKey(lastRoot, QStringLiteral("NSNavLastRootDirectory"));
    else
        defaults.removeObjectForKey(QStringLiteral("NSNavLastRootDirectory"));
    // Choosing the path in a panel grants nothing on this system: only the file's own permissions decide.
    return response == QDialog::Accepted && QKNSFileManagerAdditions::isAccessibleFileAtPath(path);
}

int VELMRunModalSessionForWindow(QDialog* window)
{
    // Without a window, the caller gets the same answer as for a cancelled dialog.
    if (!window)
        return QDialog::Rejected;
    return window->exec();
}
