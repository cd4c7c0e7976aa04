#include "model/LGRModelSupport.h"

#include "foundation/QKUIIDAdditions.h"
#include "platform/LWClock.h"

#include <QCollator>
#include <QLocale>

namespace LGRModelSupport {

namespace {

// One collator per thread: QCollator is not safe to share between threads. The "C" locale has no collation
// rules of its own, so it falls back to English ones.
const QCollator& textCollator()
{
    thread_local QCollator collator = [] {
        QLocale locale;
        if (locale.language() == QLocale::C)
            locale = QLocale(QLocale::English, QLocale::UnitedStates);
        QCollator made(locale);
        made.setCaseSensitivity(Qt::CaseInsensitive);
        made.setNumericMode(false);
        made.setIgnorePunctuation(false);
        return made;
    }();
    return collator;
}

bool isDigit(QChar c)
{
    return c.isDigit();
}

// The next run of digits or of other characters from position i.
QStringView nextRun(QStringView text, qsizetype& i)
{
    const qsizetype start = i;
    const bool digits = isDigit(text[i]);
    while (i < text.size() && isDigit(text[i]) == digits)
        ++i;
    return text.mid(start, i - start);
}

int compareDigitRuns(QStringView a, QStringView b)
{
    auto stripZeros = [](QStringView run) {
        qsizetype k = 0;
        while (k + 1 < run.size() && run[k].digitValue() == 0)
            ++k;
        return run.mid(k);
    };
    const QStringView x = stripZeros(a);
    const QStringView y = stripZeros(b);
    if (x.size() != y.size())
        return x.size() < y.size() ? -1 : 1;
    for (qsizetype k = 0; k < x.size(); ++k) {
        const int dx = x[k].digitValue();
        const int dy = y[k].digitValue();
        if (dx != dy)
            return dx < dy ? -1 : 1;
    }
    return 0;
}

} // namespace

int standardCompare(const QString& a, const QString& b)
{
    const QStringView x(a);
    const QStringView y(b);
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < x.size() && j < y.size()) {
        const bool xDigits = isDigit(x[i]);
        const bool yDigits = isDigit(y[j]);
        const QStringView runX = nextRun(x, i);
        const QStringView runY = nextRun(y, j);
        int result = 0;
        if (xDigits && yDigits)
            result = compareDigitRuns(runX, runY);
        else
            result = textCollator().compare(runX, runY);
        if (result != 0)
            return result < 0 ? -1 : 1;
    }
    if (i < x.size())
        return 1;
    if (j < y.size())
        return -1;
    return 0;
}

QByteArray dataWithUIID(const UIID& idee)
{
    return QKNSDataAdditions::dataWithUIID(idee);
}

UIID asUIID(const QByteArray& data)
{
    return QKNSDataAdditions::asUIID(data).value_or(LGRNewRandomIdee());
}

UIID asUIID(const QVariant& value)
{
    return asUIID(value.toByteArray());
}

bool isNumber(const QVariant& value)
{
    switch (value.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Bool:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return true;
    default:
        return false;
    }
}

bool isText(const QVariant& value)
{
    return value.metaType().id() == QMetaType::QString;
}

bool isData(const QVariant& value)
{
    return value.metaType().id() == QMetaType::QByteArray;
}

bool isList(const QVariant& value)
{
    return value.metaType().id() == QMetaType::QVariantList;
}

bool isDictionary(const QVariant& value)
{
    return value.metaType().id() == QMetaType::QVariantMap;
}

double now()
{
    return LWClock::timeIntervalSinceReferenceDate();
}

bool bindIdee(QKStatement& statement, int firstIndex, const UIID& idee)
{
    return statement.bindInt(firstIndex, idee.creator) && statement.bindInt(firstIndex + 1, idee.number);
}

QString columnTextOrNull(sqlite3_stmt* statement, int index)
{
    if (sqlite3_column_type(statement, index) == SQLITE_NULL)
        return QString();
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(statement, index));
    if (!bytes)
        return QStringLiteral("");
    return QString::fromUtf8(bytes, sqlite3_column_bytes(statement, index));
}

} // namespace LGRModelSupport
