#pragma once

#include "foundation/UIID.h"

#include <QString>
#include <QVariantMap>
#include <memory>
#include <sqlite3.h>

// A payee's address as printed under the payee's name on a check. The document keeps the list.
class LGRCheckAddress {
public:
    LGRCheckAddress();
    explicit LGRCheckAddress(const QVariantMap& dictionary);
    static std::shared_ptr<LGRCheckAddress> checkAddressWithDictionary(const QVariantMap& dictionary);
    std::shared_ptr<LGRCheckAddress> copy() const;
    void initWithDictionary(const QVariantMap& dictionary);
    QVariantMap asDictionary() const;

    UIID idee() const { return m_idee; }
    void setIdee(const UIID& idee) { m_idee = idee; }
    const QString& address() const { return m_address; }
    void setAddress(const QString& address); // none stores "Somewhere"
    const QString& to() const { return m_to; }
    void setTo(const QString& to); // none stores "Someone"
    double modifiedDate() const { return m_modifiedDate; }
    void setModifiedDate(double date) { m_modifiedDate = date; }
    void updateModifiedDate();

    // A row of "creator,number,address,checkTo,modifiedDate"; empty for no statement.
    static QVariantMap SQLite3ToCheckAddressDictionary(sqlite3_stmt* statement);
    static std::shared_ptr<LGRCheckAddress> checkAddressWithSQLite3(sqlite3_stmt* statement);
    bool writeToSQLite3(sqlite3* db);
    bool removeFromSQLite3(sqlite3* db);

    // Ties are broken by identity ascending, in the reversed orders too.
    int addressIsGreaterThan(const LGRCheckAddress& other) const;
    int addressIsGreaterThan_Reversed(const LGRCheckAddress& other) const;
    int toIsGreaterThan(const LGRCheckAddress& other) const;
    int toIsGreaterThan_Reversed(const LGRCheckAddress& other) const;
    int toPrimaryAddressSecondaryIsGreaterThan(const LGRCheckAddress& other) const;
    int toPrimaryAddressSecondaryIsGreaterThan_Reversed(const LGRCheckAddress& other) const;

private:
    UIID m_idee;
    QString m_address = QStringLiteral("Somewhere");
    QString m_to = QStringLiteral("Someone");
    double m_modifiedDate = 0.0;
};
