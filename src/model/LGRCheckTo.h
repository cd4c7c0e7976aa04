#pragma once

#include "foundation/UIID.h"

#include <QString>
#include <QVariantMap>
#include <memory>
#include <sqlite3.h>

// A check payee by name, with the address last used for it. Rows are found by the name, ignoring case.
class LGRCheckTo {
public:
    LGRCheckTo();
    explicit LGRCheckTo(const QVariantMap& dictionary);
    static std::shared_ptr<LGRCheckTo> checkToWithDictionary(const QVariantMap& dictionary);
    void initWithDictionary(const QVariantMap& dictionary);
    QVariantMap asDictionary() const;

    const QString& to() const { return m_to; }
    void setTo(const QString& to); // none stores "Someone"
    UIID lastCheckAddress() const { return m_lastCheckAddress; }
    void setLastCheckAddress(const UIID& idee) { m_lastCheckAddress = idee; }
    double modifiedDate() const { return m_modifiedDate; }
    void setModifiedDate(double date) { m_modifiedDate = date; }
    void updateModifiedDate();

    // A row of "checkTo,lastCheckAddressCreator,lastCheckAddressNumber,modifiedDate"; empty for no statement.
    static QVariantMap SQLite3ToCheckToDictionary(sqlite3_stmt* statement);
    static std::shared_ptr<LGRCheckTo> checkToWithSQLite3(sqlite3_stmt* statement);
    bool writeToSQLite3(sqlite3* db);
    bool removeFromSQLite3(sqlite3* db);

    // Equal names are the same.
    int toIsGreaterThan(const LGRCheckTo& other) const;
    int toIsGreaterThan_Reversed(const LGRCheckTo& other) const { return -toIsGreaterThan(other); }

private:
    QString m_to = QStringLiteral("Someone");
    UIID m_lastCheckAddress;
    double m_modifiedDate = 0.0;
};
