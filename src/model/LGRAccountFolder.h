#pragma once

#include "foundation/UIID.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <memory>
#include <optional>
#include <sqlite3.h>

class LGRAccount;
class LGRAccountEntry;

// A named group of entries inside one account. The folder's list holds only its own entries; the account's list
// holds them as well, merged after the account's own entries.
class LGRAccountFolder {
public:
    LGRAccountFolder();
    explicit LGRAccountFolder(const QVariantMap& dictionary);
    QVariantMap asDictionary() const;

    static QVariantMap SQLite3ToFolderDictionary(sqlite3_stmt* statement);
    static std::shared_ptr<LGRAccountFolder> folderWithSQLite3(sqlite3_stmt* statement);

    // Builds an entry from each dictionary and makes them the folder's entries; an empty optional (and no change)
    // when the value is not a list.
    std::optional<QList<std::shared_ptr<LGRAccountEntry>>> initEntries(const QVariant& array);
    void setEntries(const QList<std::shared_ptr<LGRAccountEntry>>& entries);
    // Loaded from the database of the account's document on first request.
    QList<std::shared_ptr<LGRAccountEntry>>& entries();
    bool entriesAreLoaded() const { return m_entries.has_value(); }
    // false when the last load stopped on a database failure.
    bool entriesLoadedCompletely() const { return m_entriesLoadedCompletely; }

    const QString& name() const { return m_name; }
    void setName(const QString& name);
    UIID idee() const { return m_idee; }
    void setIdee(const UIID& idee) { m_idee = idee; }
    LGRAccount* account() const { return m_account; }
    void setAccount(LGRAccount* account) { m_account = account; }
    double modifiedDate() const { return m_modifiedDate; }
    void setModifiedDate(double date) { m_modifiedDate = date; }

    double total();
    double todaysTotal() const;

private:
    void loadEntries();

    QString m_name;
    UIID m_idee;
    std::optional<QList<std::shared_ptr<LGRAccountEntry>>> m_entries;
    bool m_entriesLoadedCompletely = true;
    LGRAccount* m_account = nullptr;
    double m_modifiedDate = 0.0;
};
