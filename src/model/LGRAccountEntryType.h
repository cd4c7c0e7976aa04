#pragma once

#include "foundation/UIID.h"

#include <QString>
#include <QVariantMap>
#include <memory>
#include <sqlite3.h>

// A named kind of register entry of one account ("Check", "Payroll Deposit"), on the debit or the deposit side.
// Entries refer to their type by identity; the account keeps the list and writes the table "types".
class LGRAccountEntryType {
public:
    LGRAccountEntryType();
    explicit LGRAccountEntryType(const QVariantMap& dictionary);
    static std::shared_ptr<LGRAccountEntryType> entryTypeWithDictionary(const QVariantMap& dictionary);
    std::shared_ptr<LGRAccountEntryType> copy() const;

    void initWithDictionary(const QVariantMap& dictionary);
    QVariantMap asDictionary() const;

    // A copy of the name: callers never hold the type's own text.
    QString name() const { return QString(m_name.constData(), m_name.size()); }
    void setName(const QString& name); // none keeps the old name
    bool isCheck() const { return m_isCheck; }
    void setIsCheck(bool isCheck) { m_isCheck = isCheck; }
    bool isDeposit() const { return m_isDeposit; }
    void setIsDeposit(bool isDeposit) { m_isDeposit = isDeposit; }
    UIID idee() const { return m_idee; }
    void setIdee(const UIID& idee) { m_idee = idee; }
    double modifiedDate() const { return m_modifiedDate; }
    void setModifiedDate(double date) { m_modifiedDate = date; }

    // The standard text order of the names; no further tie-break.
    int nameIsGreaterThan(const LGRAccountEntryType& other) const;

    // "accountCreator,accountNumber,name,creator,number,isCheck,isDeposit,modifiedDate"
    static const char* typeColumnList();
    // A row of the type column list as a dictionary; empty for no statement.
    static QVariantMap SQLite3ToEntryTypeDictionary(sqlite3_stmt* statement);

private:
    QString m_name = QStringLiteral("");
    UIID m_idee;
    bool m_isCheck = false;
    bool m_isDeposit = false;
    double m_modifiedDate = 0.0;
};

using LGREntryType = LGRAccountEntryType;
