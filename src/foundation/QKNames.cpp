/*
 * Generates identifiers and finds free names, both for lists held in memory and for files on disk.
 * The two searches share a pattern: try the plain name first, then append rising numbers until
 * nothing clashes. The file search also cuts each candidate to the byte limit before looking on
 * disk. It only reports a path that was free when checked and creates nothing there, so another
 * process can still take it before the caller does.
 */
#include "foundation/QKNames.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QUuid>
#include <limits>

namespace {

// The longest file name Linux file systems take, in bytes of UTF-8.
constexpr qsizetype maximumNameBytes = 255;
constexpr qint64 maximumTries = 1'000'000;

bool existsAt(const QString& path)
{
    // exists() follows symbolic links and is false for a dangling one, so the link itself is
    // tested too.
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

qsizetype nameBytes(const QString& name)
{
    return name.toUtf8().size();
}

// `base` shortened at its end, never inside a surrogate pair, until base + suffix fits in a file name.
std::optional<QString> fitted(const QString& base, const QString& suffix)
{
    const qsizetype suffixBytes = nameBytes(suffix);
    if (suffixBytes >= maximumNameBytes)
        return std::nullopt;
    QString cut = base;
    // The limit is in bytes but the cut is in UTF-16 units, so the UTF-8 length is measured again
    // after each cut.
    while (!cut.isEmpty() && nameBytes(cut) + suffixBytes > maximumNameBytes) {
        cut.chop(1);
        // Cutting a low surrogate leaves its high half at the end, which has to go as well.
        if (!cut.isEmpty() && cut.back().isHighSurrogate())
            cut.chop(1);
    }
    // A base cut away completely would leave a name made of the suffix alone, so this counts as
    // failure.
    if (cut.isEmpty() && !base.isEmpty())
        return std::nullopt;
    return cut + suffix;
}

int componentCount(const QString& path)
{
    // The root counts as a component: "/a" gives 2, "a" gives 1.
    int count = path.startsWith(QLatin1Char('/')) ? 1 : 0;
    for (const QString& part : path.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        (void)part;
        ++count;
    }
    return count;
}

} // namespace

QString QKUUIDString()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

QString QKCheckMarkString()
{
    static const QString checkMark(QChar(0x2713));
    return checkMark;
}

QString QKNumberedName(const QString& name, const std::optional<QStringList>& namesInUse)
{
    const QStringList parts = name.split(QLatin1Char(' '));
    QString base = name;
    qint64 counter = 1;
    // A name without a space, such as "7", is kept whole even when it is all digits.
    if (parts.size() >= 2) {
        const QString& last = parts.last();
        bool digitsOnly = !last.isEmpty();
        qint64 value = 0;
        for (QChar c : last) {
            if (!c.isDigit()) {
                digitsOnly = false;
                break;
            }
            // Clamping at every digit keeps a long run of digits from overflowing the 64-bit
            // value.
            value = std::min<qint64>(value * 10 + c.digitValue(), std::numeric_limits<int32_t>::max());
        }
        if (digitsOnly) {
            base = parts.mid(0, parts.size() - 1).join(QLatin1Char(' '));
            counter = value;
        }
    }
    if (!namesInUse)
        return base;
    // Rescanning the whole list after each change of the candidate, as the rule reads, finds the same name as
    // looking each candidate up in a set.
    QSet<QString> taken;
    for (const QString& used : *namesInUse)
        taken.insert(used.toCaseFolded());
    QString candidate = base;
    while (taken.contains(candidate.toCaseFolded())) {
        candidate = QStringLiteral("%1 %2").arg(base, QString::number(counter));
        ++counter;
    }
    return candidate;
}

QString QKUniquePath(const QString& path, bool keepExtension)
{
    if (path.isEmpty() || componentCount(path) < 2)
        return QString();
    const QFileInfo info(path);
    const QString lastComponent = info.fileName();
    // A free path whose last component is too long falls through, to be shortened and numbered
    // below.
    if (!existsAt(path) && nameBytes(lastComponent) <= maximumNameBytes)
        return path;
    const QString folder = info.path();
    if (!QFileInfo(folder).isDir())
        return QString();

    const qsizetype dot = lastComponent.lastIndexOf(QLatin1Char('.'));
    // A leading dot (".profile") or a trailing one ("name.") starts no extension; such names are
    // numbered at their end.
    const bool splitExtension = keepExtension && dot > 0 && dot < lastComponent.size() - 1;
    const QString base = splitExtension ? lastComponent.left(dot) : lastComponent;
    const QString extension = splitExtension ? lastComponent.mid(dot + 1) : QString();

    for (qint64 number = 1; number <= maximumTries; ++number) {
        const QString suffix
            = splitExtension ? QStringLiteral(" %1.%2").arg(number).arg(extension) : QStringLiteral(" %1").arg(number);
        const std::optional<QString> name = fitted(base, suffix);
        if (!name)
            return QString();
        const QString candidate
            = folder.endsWith(QLatin1Char('/')) ? folder + *name : folder + QLatin1Char('/') + *name;
        if (!existsAt(candidate))
            return candidate;
    }
    return QString();
}
