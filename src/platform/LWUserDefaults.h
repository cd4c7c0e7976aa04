#pragma once

#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <functional>
#include <map>
#include <memory>
#include <mutex>

class QSettings;

// The user-defaults store: one settings file per suite, INI under the XDG config folder, in the maker's folder:
//   standard suite: "$XDG_CONFIG_HOME/Orlix Software, Inc./<application name>.ini"
//   other suites:   "$XDG_CONFIG_HOME/Orlix Software, Inc./<suite name>.ini" (for the application-group suite
//                   "R7TQM2XW4J.com.orlix.ledgerwick", shared by every program of the group).
// Values are property-list values. Dictionaries, lists, dates, data and texts come back with their types, nested
// values too. Numbers and booleans at the top level are kept as plain INI text ("loggingMode=2", "flag=true"), as a
// plain QSettings reader or a person editing the file expects: objectForKey gives them back as that text ("12",
// "true", "0.1") at once and after the file is read again, and the typed getters (integerForKey, boolForKey, ...)
// convert.
// All members are safe to call from any thread.
class LWUserDefaults {
public:
    static constexpr const char* standardSuiteName = "standard";

    // The standard suite; the same object as withSuiteName("standard").
    static LWUserDefaults& standardUserDefaults();
    // The one object of a suite, made on first use.
    static LWUserDefaults& withSuiteName(const QString& suiteName);

    ~LWUserDefaults();
    LWUserDefaults(const LWUserDefaults&) = delete;
    LWUserDefaults& operator=(const LWUserDefaults&) = delete;

    QString suiteName() const { return suite; }
    QString filePath() const;

    // Values answered for keys that hold nothing; kept in memory only, never written.
    void registerDefaults(const QVariantMap& defaults);

    // The stored value, else the registered default, else an invalid QVariant.
    QVariant objectForKey(const QString& key) const;
    // Numbers, booleans and numeric text convert; anything else (or nothing) gives the default.
    qint64 integerForKey(const QString& key, qint64 defaultValue = 0) const;
    double doubleForKey(const QString& key, double defaultValue = 0.0) const;
    // Booleans, numbers (non-zero is true) and the texts YES/NO, true/false, 1/0 (any case) convert.
    bool boolForKey(const QString& key, bool defaultValue = false) const;
    // Text, and numbers as text; anything else gives the default.
    QString stringForKey(const QString& key, const QString& defaultValue = QString()) const;
    QVariantList arrayForKey(const QString& key, const QVariantList& defaultValue = QVariantList()) const;
    QVariantMap dictionaryForKey(const QString& key, const QVariantMap& defaultValue = QVariantMap()) const;
    QByteArray dataForKey(const QString& key, const QByteArray& defaultValue = QByteArray()) const;

    // Stores a property-list value (false, and nothing changed, for anything else). A null QVariant removes the key.
    bool setObjectForKey(const QVariant& value, const QString& key);
    bool setIntegerForKey(qint64 value, const QString& key) { return setObjectForKey(QVariant(value), key); }
    bool setBoolForKey(bool value, const QString& key) { return setObjectForKey(QVariant(value), key); }
    void removeObjectForKey(const QString& key);

    // Every stored key with its value, over the registered defaults.
    QVariantMap dictionaryRepresentation() const;

    // Change observers: called after a value of `key` was set or removed through this object, on the thread that
    // changed it, with no lock held. Answers a token for removeObserver.
    using Observer = std::function<void(const QString& key)>;
    qint64 addObserver(const QString& key, Observer observer);
    void removeObserver(qint64 token);

    // Writes pending changes and reads changes other processes made; false when the file cannot be written or read.
    bool synchronize();

private:
    explicit LWUserDefaults(const QString& suiteName);
    QVariant storedValue(const QString& key) const;

    QString suite;
    mutable std::mutex mutex;
    std::unique_ptr<QSettings> settings;
    QVariantMap registered;
    void notifyObservers(const QString& key);
    std::mutex observersMutex;
    std::map<qint64, std::pair<QString, Observer>> observers;
    qint64 nextObserverToken = 1;
};
