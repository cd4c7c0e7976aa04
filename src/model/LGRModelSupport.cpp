#include "model/LGRModelSupport.h"

#include "foundation/QKNSStringAdditions.h"
#include "foundation/QKUIIDAdditions.h"
#include "platform/LWClock.h"

namespace LGRModelSupport {

int standardCompare(const QString& a, const QString& b)
{
    return QKNSStringAdditions::localizedStandardCompare(a, b);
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
    // Dictionaries come from the pasteboard and other programs too. Only data holds the packed form; a text is read
    // in its own "creator-number" form, as the platform's string would answer; anything else names no record, and
    // must not have its bytes or digits taken for an identity (a number 12345678 converts to the data "12345678").
    if (isData(value))
        return asUIID(value.toByteArray());
    if (isText(value))
        return QKNSStringAdditions::asUIID(value.toString());
    return LGRNewRandomIdee();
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

int lookUpRowOfIdee(sqlite3* db, const char* sql, const UIID& idee)
{
    QKStatement lookUp(db, sql);
    if (!lookUp.isValid() || !bindIdee(lookUp, 1, idee))
        return SQLITE_ERROR;
    return lookUp.step();
}

bool updateModifiedDateOfRow(
    sqlite3* db, const char* table, const UIID& idee, double modifiedDate, const std::function<bool()>& writeWhole)
{
    const QByteArray name(table);
    const QByteArray lookUp = "SELECT rowid FROM " + name + " WHERE creator=? AND number=?";
    const int found = lookUpRowOfIdee(db, lookUp.constData(), idee);
    if (found == SQLITE_DONE)
        return writeWhole();
    if (found != SQLITE_ROW)
        return false;
    const QByteArray stamp = "UPDATE " + name + " SET modifiedDate=? WHERE creator=? AND number=?";
    QKStatement update(db, stamp.constData());
    return update.isValid() && update.bindDouble(1, modifiedDate) && bindIdee(update, 2, idee) && update.stepDone();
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
