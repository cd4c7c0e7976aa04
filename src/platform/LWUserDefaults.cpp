/*
 * Keeps settings per suite in an INI file through QSettings, falling back to defaults held in
 * memory. A write is normalised, checked as a property-list value, then stored as a wrapped list,
 * as plain text for a top-level number or boolean, or unchanged. Reads go through objectForKey,
 * which prefers the stored value to the registered default, and the typed getters convert its
 * answer. One mutex guards settings and defaults, another the observers, which are called once
 * both are released. The application name must be set before the standard suite is first used,
 * since it picks that suite's file.
 */
#include "platform/LWUserDefaults.h"

#include "platform/LWApplicationFolders.h"
#include "platform/LWPropertyList.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QDir>
#include <QSettings>
#include <QStandardPaths>
#include <array>
#include <charconv>
#include <vector>
#include <limits>
#include <map>

namespace {

// QSettings writes a list to an INI file as comma-separated text, so a list would come back as strings (and an empty
// list as nothing). Lists are stored inside this wrapper, which QSettings keeps as a typed "@Variant(...)" entry.
// Numbers and booleans stay plain text ("loggingMode=2"), which every reader of the file understands.
struct LWUserDefaultsValue {
    QVariant value;
    friend bool operator==(const LWUserDefaultsValue& a, const LWUserDefaultsValue& b) { return a.value == b.value; }
};

// QSettings saves the wrapper through this operator and loads it through the next, so both must
// handle the same fields in the same order.
QDataStream& operator<<(QDataStream& stream, const LWUserDefaultsValue& wrapped)
{
    return stream << wrapped.value;
}

QDataStream& operator>>(QDataStream& stream, LWUserDefaultsValue& wrapped)
{
    return stream >> wrapped.value;
}

} // namespace

// The macro has to stand at global scope, which is why the unnamed namespace closes before it and
// opens again after.
Q_DECLARE_METATYPE(LWUserDefaultsValue)

namespace {

// Expects a normalised value, so a QStringList has already become a QVariantList. A map needs no
// wrapper: QSettings writes it as a typed entry, lists inside it included.
bool needsWrapping(const QVariant& value)
{
    return value.metaType().id() == QMetaType::QVariantList;
}

// Numbers and booleans as the text the file will hold, so that a value reads the same before and after the file is
// read again.
QVariant asStoredText(const QVariant& value)
{
    switch (value.metaType().id()) {
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QMetaType::Double:
    case QMetaType::Float: {
        std::array<char, 64> buffer {};
        // to_chars gives the shortest text that reads back as the same double, so 0.1 becomes
        // "0.1". A float is widened first, so 0.1f becomes "0.10000000149011612". The text has no
        // terminating zero, hence the explicit length below.
        const auto end = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value.toDouble()).ptr;
        return QString::fromLatin1(buffer.data(), end - buffer.data());
    }
    case QMetaType::Int:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::SChar:
    case QMetaType::Char:
        return QString::number(value.toLongLong());
    case QMetaType::UInt:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
    case QMetaType::UShort:
    case QMetaType::UChar:
        return QString::number(value.toULongLong());
    default:
        return value;
    }
}

// Reduces string lists and hashes to the list and map types that the checks and getters look for.
// Only the outermost value is converted; items inside it keep their types.
QVariant normalised(const QVariant& value)
{
    switch (value.metaType().id()) {
    case QMetaType::QStringList: {
        QVariantList list;
        for (const QString& item : value.toStringList())
            list.append(item);
        return list;
    }
    case QMetaType::QVariantHash: {
        QVariantMap map;
        const QVariantHash hash = value.toHash();
        for (auto it = hash.begin(); it != hash.end(); ++it)
            map.insert(it.key(), it.value());
        return map;
    }
    default:
        return value;
    }
}

// Tries the words first, then signed, unsigned and real numbers, so that large integers are not
// rounded through a double. "12.7" fails both integer parses and is cut to 12; empty text fails
// them all and gives nullopt.
std::optional<qint64> integerFromText(const QString& text)
{
    bool ok = false;
    const QString trimmed = text.trimmed();
    // Booleans are stored as these words.
    if (trimmed.compare(u"true", Qt::CaseInsensitive) == 0 || trimmed.compare(u"yes", Qt::CaseInsensitive) == 0)
        return 1;
    if (trimmed.compare(u"false", Qt::CaseInsensitive) == 0 || trimmed.compare(u"no", Qt::CaseInsensitive) == 0)
        return 0;
    const qint64 value = trimmed.toLongLong(&ok);
    if (ok)
        return value;
    // Reached by integers above the signed range: "18446744073709551615" parses here and is
    // clamped to 9223372036854775807.
    const quint64 large = trimmed.toULongLong(&ok);
    if (ok)
        return large > quint64(std::numeric_limits<qint64>::max()) ? std::numeric_limits<qint64>::max() : qint64(large);
    const double real = trimmed.toDouble(&ok);
    // The bounds lie just inside the qint64 range of about 9.223e18, because casting a double
    // outside that range is undefined. NaN fails both comparisons and ends as nullopt.
    if (ok && real > -9.2e18 && real < 9.2e18)
        return static_cast<qint64>(real);
    return std::nullopt;
}

QString settingsFolder()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return folder + QLatin1Char('/') + QString::fromUtf8(LWApplicationFolders::makerName);
}

// Maps "a/b" to "a_b.ini" and ".x" to "_.x.ini". The standard suite takes the application's name,
// or its own name while the application has none.
QString fileNameForSuite(const QString& suiteName)
{
    QString name = suiteName;
    if (name == QLatin1String(LWUserDefaults::standardSuiteName)) {
        name = QCoreApplication::applicationName();
        if (name.isEmpty())
            name = QString::fromUtf8(LWUserDefaults::standardSuiteName);
    }
    // A suite name is a file name here, never a path.
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    if (name.startsWith(QLatin1Char('.')))
        name.prepend(QLatin1Char('_'));
    return name + QStringLiteral(".ini");
}

// Held during both lookup and construction in withSuiteName, so two threads asking for a new suite
// get the same object.
std::mutex suitesMutex;

} // namespace

LWUserDefaults& LWUserDefaults::standardUserDefaults()
{
    return withSuiteName(QString::fromUtf8(standardSuiteName));
}

LWUserDefaults& LWUserDefaults::withSuiteName(const QString& suiteName)
{
    // Kept until the process ends, so references handed out stay valid.
    static std::map<QString, std::unique_ptr<LWUserDefaults>>* suites
        = new std::map<QString, std::unique_ptr<LWUserDefaults>>();
    // An empty name means the standard suite and must share its map entry.
    const QString name = suiteName.isEmpty() ? QString::fromUtf8(standardSuiteName) : suiteName;
    std::lock_guard lock(suitesMutex);
    auto it = suites->find(name);
    if (it == suites->end())
        it = suites->emplace(name, std::unique_ptr<LWUserDefaults>(new LWUserDefaults(name))).first;
    return *it->second;
}

LWUserDefaults::LWUserDefaults(const QString& suiteName)
    : suite(suiteName)
{
    // Each stored list carries this type name in the file, and Qt looks the type up by it when
    // loading. Registration must come before the first read, and a changed name would leave lists
    // in existing files unreadable.
    qRegisterMetaType<LWUserDefaultsValue>("LWUserDefaultsValue");
    settings = std::make_unique<QSettings>(
        settingsFolder() + QLatin1Char('/') + fileNameForSuite(suiteName), QSettings::IniFormat);
}

// Defined here because the header only forward-declares QSettings, and unique_ptr needs the
// complete type to delete it.
LWUserDefaults::~LWUserDefaults() = default;

QString LWUserDefaults::filePath() const
{
    std::lock_guard lock(mutex);
    return settings->fileName();
}

// Merges into earlier defaults, with later values replacing those of the same key. Values keep
// their number types here, unlike stored ones: a registered 2 comes back as an integer, a stored 2
// as the text "2". The typed getters handle both forms for that reason.
void LWUserDefaults::registerDefaults(const QVariantMap& defaults)
{
    std::lock_guard lock(mutex);
    for (auto it = defaults.begin(); it != defaults.end(); ++it)
        registered.insert(it.key(), normalised(it.value()));
}

// The caller must already hold the mutex; it is not recursive, so locking again here would
// deadlock.
QVariant LWUserDefaults::storedValue(const QString& key) const
{
    const QVariant value = settings->value(key);
    if (value.metaType() == QMetaType::fromType<LWUserDefaultsValue>())
        return value.value<LWUserDefaultsValue>().value;
    return value;
}

QVariant LWUserDefaults::objectForKey(const QString& key) const
{
    std::lock_guard lock(mutex);
    if (settings->contains(key))
        return storedValue(key);
    return registered.value(key);
}

// Stored numbers arrive as text and take the QString case; the numeric cases serve registered
// defaults. Fractions are cut towards zero.
qint64 LWUserDefaults::integerForKey(const QString& key, qint64 defaultValue) const
{
    const QVariant value = objectForKey(key);
    switch (value.metaType().id()) {
    case QMetaType::Bool:
        return value.toBool() ? 1 : 0;
    case QMetaType::Double:
    case QMetaType::Float: {
        const double real = value.toDouble();
        return real > -9.2e18 && real < 9.2e18 ? static_cast<qint64>(real) : defaultValue;
    }
    case QMetaType::QString:
        return integerFromText(value.toString()).value_or(defaultValue);
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
        return value.toLongLong();
    case QMetaType::ULongLong: {
        const quint64 integer = value.toULongLong();
        return integer > quint64(std::numeric_limits<qint64>::max()) ? std::numeric_limits<qint64>::max()
                                                                     : qint64(integer);
    }
    default:
        return defaultValue;
    }
}

double LWUserDefaults::doubleForKey(const QString& key, double defaultValue) const
{
    const QVariant value = objectForKey(key);
    switch (value.metaType().id()) {
    case QMetaType::Bool:
        return value.toBool() ? 1.0 : 0.0;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        return value.toDouble();
    case QMetaType::QString: {
        bool ok = false;
        const double real = value.toString().trimmed().toDouble(&ok);
        if (ok)
            return real;
        // Plain numbers were parsed above, so this catches the words: "yes" gives 1.0 and "false"
        // gives 0.0.
        const std::optional<qint64> word = integerFromText(value.toString());
        return word ? double(*word) : defaultValue;
    }
    default:
        return defaultValue;
    }
}

bool LWUserDefaults::boolForKey(const QString& key, bool defaultValue) const
{
    const QVariant value = objectForKey(key);
    switch (value.metaType().id()) {
    case QMetaType::Bool:
        return value.toBool();
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        return value.toDouble() != 0.0;
    case QMetaType::QString: {
        const QString text = value.toString().trimmed().toLower();
        if (text == u"yes" || text == u"true")
            return true;
        if (text == u"no" || text == u"false")
            return false;
        // Handles numeric text such as "1" or "0"; text that is neither a known word nor a number
        // leads to the default.
        if (std::optional<qint64> number = integerFromText(text))
            return *number != 0;
        return defaultValue;
    }
    default:
        return defaultValue;
    }
}

QString LWUserDefaults::stringForKey(const QString& key, const QString& defaultValue) const
{
    const QVariant value = objectForKey(key);
    switch (value.metaType().id()) {
    case QMetaType::QString:
        return value.toString();
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        return value.toString();
    default:
        return defaultValue;
    }
}

QVariantList LWUserDefaults::arrayForKey(const QString& key, const QVariantList& defaultValue) const
{
    // QSettings reads a hand-written entry such as "names=a, b" as a string list, which this turns
    // into a list of two texts.
    const QVariant value = normalised(objectForKey(key));
    return value.metaType().id() == QMetaType::QVariantList ? value.toList() : defaultValue;
}

QVariantMap LWUserDefaults::dictionaryForKey(const QString& key, const QVariantMap& defaultValue) const
{
    const QVariant value = objectForKey(key);
    return value.metaType().id() == QMetaType::QVariantMap ? value.toMap() : defaultValue;
}

QByteArray LWUserDefaults::dataForKey(const QString& key, const QByteArray& defaultValue) const
{
    const QVariant value = objectForKey(key);
    return value.metaType().id() == QMetaType::QByteArray ? value.toByteArray() : defaultValue;
}

// True means the value was accepted, not that it has reached the disk; synchronize reports that.
// Observers are told even when the new value equals the old one.
bool LWUserDefaults::setObjectForKey(const QVariant& value, const QString& key)
{
    if (key.isEmpty())
        return false;
    if (!value.isValid()) {
        removeObjectForKey(key);
        return true;
    }
    // Converted before the check, so that string lists and hashes are judged in the form that will
    // be stored.
    const QVariant stored = normalised(value);
    if (!LWPropertyList::isPropertyListValue(stored, LWPropertyList::Strict))
        return false;
    {
        std::lock_guard lock(mutex);
        if (needsWrapping(stored))
            settings->setValue(key, QVariant::fromValue(LWUserDefaultsValue { stored }));
        else
            settings->setValue(key, asStoredText(stored));
    }
    // The mutex is released by now, so an observer can call the getters or setters without
    // deadlock.
    notifyObservers(key);
    return true;
}

// Afterwards reads fall back to the registered default, if there is one. Observers are called even
// if the key held nothing.
void LWUserDefaults::removeObjectForKey(const QString& key)
{
    {
        std::lock_guard lock(mutex);
        settings->remove(key);
    }
    notifyObservers(key);
}

// Tokens start at 1 and rise, so 0 is never handed out. The map is ordered by token, so observers
// of a key run in the order they were added.
qint64 LWUserDefaults::addObserver(const QString& key, Observer observer)
{
    std::lock_guard lock(observersMutex);
    const qint64 token = nextObserverToken++;
    observers.emplace(token, std::make_pair(key, std::move(observer)));
    return token;
}

// An unknown token is ignored. A notification that has already copied its list may still call the
// observer after this returns, so whatever it captured must live that long.
void LWUserDefaults::removeObserver(qint64 token)
{
    std::lock_guard lock(observersMutex);
    observers.erase(token);
}

void LWUserDefaults::notifyObservers(const QString& key)
{
    // Copied out first: an observer may add or remove observers, or change another value.
    std::vector<Observer> toCall;
    {
        std::lock_guard lock(observersMutex);
        for (const auto& [token, entry] : observers) {
            if (entry.first == key)
                toCall.push_back(entry.second);
        }
    }
    for (const Observer& observer : toCall)
        observer(key);
}

QVariantMap LWUserDefaults::dictionaryRepresentation() const
{
    std::lock_guard lock(mutex);
    // Starts from the defaults so that stored values overwrite them: a registered loggingMode of 0
    // with a stored 2 is listed as the text "2".
    QVariantMap all = registered;
    for (const QString& key : settings->allKeys())
        all.insert(key, storedValue(key));
    return all;
}

// Changes read in from other processes do not call observers. Suites are never destroyed, so no
// QSettings destructor writes the last changes; a program that ends without returning to its event
// loop should call this first.
bool LWUserDefaults::synchronize()
{
    std::lock_guard lock(mutex);
    settings->sync();
    return settings->status() == QSettings::NoError;
}
