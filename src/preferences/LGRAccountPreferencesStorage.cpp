/*
 * Converts account preferences to and from archived bytes and replaces the selected identities
 * inside an archive. Rewriting decodes the bytes to a plain dictionary, edits only the selection
 * lists and encodes it again. It does not build an LGRAccountPreferences, whose reading would drop
 * unknown keys and fill in defaults.
 */
#include "preferences/LGRAccountPreferencesStorage.h"

#include "foundation/QKLog.h"
#include "foundation/QKUIIDAdditions.h"
#include "platform/LWKeyedArchiver.h"

namespace LGRAccountPreferencesStorage {

QByteArray archivedPreferences(const LGRAccountPreferences& preferences)
{
    return LWKeyedArchiver::archivedDataWithRootObject(preferences.asDictionary());
}

// Empty data, an unreadable archive and a root that is not a dictionary all give none; only the
// unreadable archive is logged.
std::optional<QVariantMap> preferencesDictionaryFromArchive(const QByteArray& blob)
{
    if (blob.isEmpty())
        return std::nullopt;
    QString reason;
    const std::optional<QVariant> root = LWKeyedArchiver::unarchiveObjectWithData(blob, &reason);
    if (!root) {
        QKLog(QStringLiteral("Unable to read account preferences:  %1").arg(reason));
        return std::nullopt;
    }
    if (root->typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    return root->toMap();
}

std::optional<QByteArray> rewriteSelectedIdees(
    const QByteArray& preferences, const std::function<std::optional<UIID>(const UIID&)>& map)
{
    std::optional<QVariantMap> dictionary = preferencesDictionaryFromArchive(preferences);
    if (!dictionary)
        return std::nullopt;
    const QString tablesKey = QStringLiteral("tables");
    const QString ideesKey = QStringLiteral("selectedIdees");
    // Keeps the order of the identities. Malformed elements, and those for which `map` answers
    // none, are left out, so the list can shrink or become empty.
    const auto mapped = [&map](const QVariant& stored) {
        QVariantList idees;
        for (const QVariant& data : stored.toList()) {
            if (data.typeId() != QMetaType::QByteArray)
                continue;
            if (const std::optional<UIID> idee = QKNSDataAdditions::asUIID(data.toByteArray()))
                if (const std::optional<UIID> target = map(*idee))
                    idees.append(QKNSDataAdditions::dataWithUIID(*target));
        }
        return idees;
    };

    // The selection lives in each table's record; older records may keep one at the top level too.
    bool rewritten = false;
    if (dictionary->value(ideesKey).typeId() == QMetaType::QVariantList) {
        dictionary->insert(ideesKey, mapped(dictionary->value(ideesKey)));
        rewritten = true;
    }
    if (dictionary->value(tablesKey).typeId() == QMetaType::QVariantList) {
        QVariantList tables = dictionary->value(tablesKey).toList();
        for (QVariant& table : tables) {
            if (table.typeId() != QMetaType::QVariantMap)
                continue;
            QVariantMap tableMap = table.toMap();
            if (tableMap.value(ideesKey).typeId() != QMetaType::QVariantList)
                continue;
            tableMap.insert(ideesKey, mapped(tableMap.value(ideesKey)));
            // tableMap is a copy, so it must be assigned back through the loop's reference.
            table = tableMap;
            rewritten = true;
        }
        dictionary->insert(tablesKey, tables);
    }
    // None tells the caller there is nothing to replace. A list that was found counts as rewritten
    // even if its identities came out the same.
    if (!rewritten)
        return std::nullopt;
    const QByteArray archive = LWKeyedArchiver::archivedDataWithRootObject(*dictionary);
    if (archive.isEmpty())
        return std::nullopt;
    return archive;
}

} // namespace LGRAccountPreferencesStorage
