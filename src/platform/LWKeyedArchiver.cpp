/*
 * Turns a property-list value into a flat table of objects that point at one another by index, and
 * back. Writing walks the value recursively and appends its parts to the table, where slot 0
 * stands for null; the finished table is then written as XML. Reading parses the data, checks its
 * outer keys, and follows the references from the root, remembering which objects are finished and
 * which are still being read. A failure at any depth gives up the whole result: an empty byte
 * array when writing, std::nullopt with a reason when reading.
 */
#include "platform/LWKeyedArchiver.h"

#include "platform/LWClock.h"
#include "platform/LWPropertyList.h"

#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QVariantList>
#include <QVariantMap>

namespace LWKeyedArchiver {

namespace {

const QString kObjects = QStringLiteral("$objects");
const QString kTop = QStringLiteral("$top");
const QString kClass = QStringLiteral("$class");
const QString kClassName = QStringLiteral("$classname");
const QString kClasses = QStringLiteral("$classes");
const QString kUID = QStringLiteral("CF$UID");
const QString kNull = QStringLiteral("$null");
const QString kKeys = QStringLiteral("NS.keys");
const QString kValues = QStringLiteral("NS.objects");
// The root sits at depth 0 and its elements, keys and values one deeper, so depth 256 is accepted
// and 257 refused; this bounds the recursion. Both directions count alike, so an archive written
// here is not refused for its depth when read.
constexpr int maximumDepth = 256;

QVariant uid(qint64 index)
{
    return QVariantMap { { kUID, index } };
}

// Serves one archive, since the indexes mean something only within its own table. A list holding
// "a" gives 0: $null, 1: the array, 2: "a", 3: the class entry, and encode() returns 1.
class Archiver {
public:
    Archiver() { objects.append(kNull); }

    // The index of the encoded value in the object table, or -1 when it cannot be encoded.
    qint64 encode(const QVariant& value, int depth)
    {
        if (depth > maximumDepth)
            return -1;
        // Must come before the switch, where an invalid value would reach the default case and
        // fail the whole archive. Nulls take no slot of their own but share slot 0.
        if (!value.isValid() || value.isNull())
            return 0;
        switch (value.typeId()) {
        case QMetaType::QString:
        case QMetaType::QByteArray:
        case QMetaType::Bool:
        case QMetaType::Double:
        case QMetaType::Float:
            return append(value);
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::Long:
        case QMetaType::ULong:
        case QMetaType::LongLong:
            return append(QVariant(value.toLongLong()));
        // Kept unsigned, because values above 9223372036854775807 do not fit a qint64.
        case QMetaType::ULongLong:
            return append(value);
        case QMetaType::QDateTime: {
            // Stored as seconds with a fraction, negative before 2001: half a second past midnight
            // UTC on 2 January 2001 becomes 86400.5. Only the moment is kept, not the time zone.
            const double seconds = LWClock::referenceDate().msecsTo(value.toDateTime()) / 1000.0;
            QVariantMap date { { QStringLiteral("NS.time"), seconds } };
            date.insert(kClass, uid(classIndex(QStringLiteral("NSDate"), { QStringLiteral("NSDate") })));
            return append(date);
        }
        case QMetaType::QStringList:
        case QMetaType::QVariantList: {
            // Reserves the container's slot before its elements take theirs. It is filled in at
            // the end by index, not through a kept reference, because the table grows in between
            // and may move in memory.
            const qint64 index = append(QVariant());
            QVariantList references;
            for (const QVariant& element : value.toList()) {
                const qint64 reference = encode(element, depth + 1);
                if (reference < 0)
                    return -1;
                references.append(uid(reference));
            }
            QVariantMap array { { kValues, references } };
            array.insert(kClass,
                uid(classIndex(QStringLiteral("NSMutableArray"),
                    { QStringLiteral("NSMutableArray"), QStringLiteral("NSArray") })));
            objects[index] = array;
            return index;
        }
        case QMetaType::QVariantMap:
        case QMetaType::QVariantHash: {
            const qint64 index = append(QVariant());
            QVariantMap map;
            // A hash has no fixed order; copying it into a sorted map makes equal contents give
            // the same table.
            if (value.typeId() == QMetaType::QVariantHash) {
                const QVariantHash hash = value.toHash();
                for (auto it = hash.begin(); it != hash.end(); ++it)
                    map.insert(it.key(), it.value());
            } else {
                map = value.toMap();
            }
            QVariantList keys;
            QVariantList values;
            for (auto it = map.begin(); it != map.end(); ++it) {
                // Keys and values are matched by position in the two lists. For {"a": 1} in slot
                // 1, "a" goes to slot 2 and 1 to slot 3, so the lists refer to 2 and 3 and the
                // class entry follows in slot 4.
                const qint64 key = encode(it.key(), depth + 1);
                const qint64 element = encode(it.value(), depth + 1);
                if (key < 0 || element < 0)
                    return -1;
                keys.append(uid(key));
                values.append(uid(element));
            }
            QVariantMap dictionary { { kKeys, keys }, { kValues, values } };
            dictionary.insert(kClass,
                uid(classIndex(QStringLiteral("NSMutableDictionary"),
                    { QStringLiteral("NSMutableDictionary"), QStringLiteral("NSDictionary") })));
            objects[index] = dictionary;
            return index;
        }
        // One value of another type, however deep, fails the whole archive, because each container
        // passes the -1 on.
        default:
            return -1;
        }
    }

    QVariantList objects;

private:
    qint64 append(const QVariant& value)
    {
        objects.append(value);
        return objects.size() - 1;
    }

    // The first use of a class appends its entry; later uses share that index, so a hundred arrays
    // need one entry. The hierarchy runs from the class itself up to NSObject, which is added
    // here.
    qint64 classIndex(const QString& name, QStringList hierarchy)
    {
        const auto found = classes.constFind(name);
        if (found != classes.constEnd())
            return found.value();
        hierarchy.append(QStringLiteral("NSObject"));
        const qint64 index = append(QVariantMap { { kClassName, name }, { kClasses, hierarchy } });
        classes.insert(name, index);
        return index;
    }

    QHash<QString, qint64> classes;
};

// Reads one object table. It keeps a reference to the list given, which must outlive it.
class Unarchiver {
public:
    explicit Unarchiver(const QVariantList& objects)
        : objects(objects)
    {
    }

    // Accepts both forms of a reference: the property list's own UID type, and a dictionary whose
    // single key is CF$UID with a 64-bit integer. The index is not checked against the table here;
    // decode() and className() do that.
    static std::optional<qint64> reference(const QVariant& value)
    {
        if (value.userType() == qMetaTypeId<LWPropertyListUID>())
            return static_cast<qint64>(value.value<LWPropertyListUID>().value);
        if (value.typeId() == QMetaType::QVariantMap) {
            const QVariantMap map = value.toMap();
            const QVariant index = map.value(kUID);
            if (map.size() == 1 && (index.typeId() == QMetaType::LongLong || index.typeId() == QMetaType::ULongLong))
                return index.toLongLong();
        }
        return std::nullopt;
    }

    std::optional<QVariant> decodeReference(const QVariant& value, int depth)
    {
        const std::optional<qint64> index = reference(value);
        if (!index)
            return fail(QStringLiteral("an object reference was expected"));
        return decode(*index, depth);
    }

    std::optional<QVariant> decode(qint64 index, int depth)
    {
        if (index < 0 || index >= objects.size())
            return fail(QStringLiteral("reference %1 is outside the object table").arg(index));
        if (depth > maximumDepth)
            return fail(QStringLiteral("objects are nested too deeply"));
        // An object referred to from several places is decoded once and its value reused.
        const auto done = decoded.constFind(index);
        if (done != decoded.constEnd())
            return done.value();
        // Reached again while its own contents are still being read: an array in slot 1 with an
        // element referring to 1 ends here instead of recursing. Sharing without a cycle passes,
        // since a finished object has left this set.
        if (inProgress.contains(index))
            return fail(QStringLiteral("an object contains itself"));
        const QVariant& object = objects.at(index);
        // Slot 0 means null whatever it holds. The result is a null QVariant inside the optional,
        // which callers must keep apart from std::nullopt, the failure.
        if (index == 0)
            return QVariant();
        if (object.typeId() != QMetaType::QVariantMap) {
            if (reference(object))
                return fail(QStringLiteral("a reference stands where an object belongs"));
            return object;
        }
        inProgress.insert(index);
        std::optional<QVariant> result = decodeObject(object.toMap(), depth);
        inProgress.remove(index);
        if (result)
            decoded.insert(index, *result);
        return result;
    }

    QString error;

private:
    // Keeps the first reason only. The innermost failure reports first, so the general messages of
    // the containers around it do not hide the actual cause.
    std::optional<QVariant> fail(const QString& reason)
    {
        if (error.isEmpty())
            error = reason;
        return std::nullopt;
    }

    // Reads only the class entry's own name, not its hierarchy. Sets no error itself;
    // decodeObject() reports the failure.
    std::optional<QString> className(const QVariantMap& object)
    {
        const std::optional<qint64> index = reference(object.value(kClass));
        if (!index || *index <= 0 || *index >= objects.size() || objects.at(*index).typeId() != QMetaType::QVariantMap)
            return std::nullopt;
        const QVariant name = objects.at(*index).toMap().value(kClassName);
        if (name.typeId() != QMetaType::QString)
            return std::nullopt;
        return name.toString();
    }

    // Null elements stay in the list, so positions still match between keys and values. When the
    // value is no list at all, no reason is set and the caller's message is the one reported.
    std::optional<QVariantList> decodeList(const QVariant& references, int depth)
    {
        if (references.typeId() != QMetaType::QVariantList)
            return std::nullopt;
        QVariantList list;
        for (const QVariant& element : references.toList()) {
            const std::optional<QVariant> value = decodeReference(element, depth + 1);
            if (!value)
                return std::nullopt;
            list.append(*value);
        }
        return list;
    }

    std::optional<QVariant> decodeObject(const QVariantMap& object, int depth)
    {
        const std::optional<QString> name = className(object);
        if (!name)
            return fail(QStringLiteral("an object names no class"));
        if (*name == QLatin1String("NSDictionary") || *name == QLatin1String("NSMutableDictionary")) {
            const std::optional<QVariantList> keys = decodeList(object.value(kKeys), depth);
            const std::optional<QVariantList> values = decodeList(object.value(kValues), depth);
            if (!keys || !values || keys->size() != values->size())
                return fail(QStringLiteral("a dictionary's keys and values do not match"));
            QVariantMap map;
            for (qsizetype i = 0; i < keys->size(); ++i) {
                // A null key is refused here too. Should a key occur twice, the later value
                // replaces the earlier one.
                if (keys->at(i).typeId() != QMetaType::QString)
                    return fail(QStringLiteral("a dictionary key is not a text"));
                map.insert(keys->at(i).toString(), values->at(i));
            }
            return QVariant(map);
        }
        if (*name == QLatin1String("NSArray") || *name == QLatin1String("NSMutableArray")) {
            const std::optional<QVariantList> values = decodeList(object.value(kValues), depth);
            if (!values)
                return fail(QStringLiteral("an array's elements cannot be read"));
            return QVariant(*values);
        }
        if (*name == QLatin1String("NSString") || *name == QLatin1String("NSMutableString")) {
            const QVariant text = object.value(QStringLiteral("NS.string"));
            if (text.typeId() == QMetaType::QString)
                return text;
            const QVariant bytes = object.value(QStringLiteral("NS.bytes"));
            if (bytes.typeId() == QMetaType::QByteArray)
                return QVariant(QString::fromUtf8(bytes.toByteArray()));
            return fail(QStringLiteral("a text object holds no text"));
        }
        if (*name == QLatin1String("NSData") || *name == QLatin1String("NSMutableData")) {
            const QVariant bytes = object.value(QStringLiteral("NS.data"));
            if (bytes.typeId() == QMetaType::QByteArray)
                return bytes;
            return fail(QStringLiteral("a data object holds no data"));
        }
        if (*name == QLatin1String("NSDate")) {
            const QVariant time = object.value(QStringLiteral("NS.time"));
            // A whole number of seconds may be stored as an integer, so both number types are
            // accepted.
            if (time.typeId() != QMetaType::Double && time.typeId() != QMetaType::LongLong)
                return fail(QStringLiteral("a date holds no time"));
            // Rounding, not truncating, brings back the exact millisecond when the fraction has no
            // exact binary form. The date comes back in UTC.
            return QVariant(LWClock::referenceDate().addMSecs(qRound64(time.toDouble() * 1000.0)));
        }
        return fail(QStringLiteral("objects of the class %1 are not supported").arg(*name));
    }

    const QVariantList& objects;
    // Finished objects by index; failed ones are not entered, as a failure ends the reading.
    QHash<qint64, QVariant> decoded;
    QSet<qint64> inProgress;
};

} // namespace

// A null root still gives an archive, one whose root refers to slot 0. The result is also empty
// when the property-list writer returns nothing.
QByteArray archivedDataWithRootObject(const QVariant& root)
{
    Archiver archiver;
    const qint64 rootIndex = archiver.encode(root, 0);
    if (rootIndex < 0)
        return QByteArray();
    const QVariantMap archive { { QStringLiteral("$archiver"), QStringLiteral("NSKeyedArchiver") },
        { QStringLiteral("$version"), qint64(100000) },
        { kTop, QVariantMap { { QStringLiteral("root"), uid(rootIndex) } } }, { kObjects, archiver.objects } };
    return LWPropertyList::toXMLData(archive, LWPropertyList::Strict).value_or(QByteArray());
}

std::optional<QVariant> unarchiveObjectWithData(const QByteArray& data, QString* errorMessage)
{
    // The caller's message is written on failure only; after a success it keeps its former
    // content.
    const auto fail = [errorMessage](const QString& reason) -> std::optional<QVariant> {
        if (errorMessage)
            *errorMessage = reason;
        return std::nullopt;
    };
    QString reason;
    // AllowUID admits the UID type that reference() understands besides the dictionary form.
    const std::optional<QVariantMap> archive = LWPropertyList::dictionaryFromData(
        data, LWPropertyList::Options(LWPropertyList::Strict) | LWPropertyList::AllowUID, &reason);
    if (!archive)
        return fail(reason);
    if (archive->value(QStringLiteral("$archiver")).toString() != QLatin1String("NSKeyedArchiver"))
        return fail(QStringLiteral("the data is not a keyed archive"));
    const QVariant objects = archive->value(kObjects);
    const QVariant top = archive->value(kTop);
    if (objects.typeId() != QMetaType::QVariantList || top.typeId() != QMetaType::QVariantMap)
        return fail(QStringLiteral("the archive has no object table"));
    const QVariantList table = objects.toList();
    Unarchiver unarchiver(table);
    // A missing root yields an invalid value, which decodeReference() refuses as no reference.
    const std::optional<QVariant> root = unarchiver.decodeReference(top.toMap().value(QStringLiteral("root")), 0);
    if (!root)
        return fail(unarchiver.error);
    return root;
}

} // namespace LWKeyedArchiver
