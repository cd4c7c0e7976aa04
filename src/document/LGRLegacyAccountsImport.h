#pragma once

#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <functional>
#include <optional>

class LGRAccountsDocument;

// What the conversion of a legacy accounts file uses of layers beside or above the document. Each owner installs
// its functions once at start-up, so the document library keeps depending downward only. Main thread only.
struct LGRLegacyAccountsImportServices {
    // The legacy preferences' part for this conversion (the preferences' update data under "2.5"), read before and
    // written back after the conversion. Not installed: no view states are carried over.
    std::function<QVariantMap()> legacyPreferences;
    std::function<void(const QVariantMap&)> setLegacyPreferences;
    // A view-state record from a legacy view state whose "account" is set. Not installed: the dictionary as it is.
    std::function<QVariantMap(const QVariantMap& legacyViewState)> accountPreferencesWithDictionary;

    static LGRLegacyAccountsImportServices& shared();
    // The names of the functions not installed: the assembled program installs every one.
    QStringList missingHooks() const;
};

// Converting "Accounts.plist" into a new accounts package. The legacy file is only read; the new package appears at
// its place complete or not at all (it is built elsewhere and moved there last), and nothing of the legacy file, its
// passwords least of all, is written anywhere but into the new document's database as digests.
namespace LGRLegacyAccountsImport {

// Asks where the new package goes: the alert, then the save panel, through the document's user interface. None when
// the user declined or there is nobody to ask.
std::optional<QString> askUserToCreateDocumentForAccountsFile(LGRAccountsDocument& document, const QString& legacyPath);

// Converts the legacy file at legacyPath into a new package at packagePath (asking the user when none is given) and
// loads it into the document, which becomes that package's document. 1 when converted and loaded; 0 on failure
// (errors collected: a damaged or hostile file is refused with the reason, before anything is made); -1 when the user
// declined. On 0 and -1 nothing is left at the package path and the document's working copy is removed.
int openLegacyAccountsFileAtPath(
    LGRAccountsDocument& document, const QString& legacyPath, const std::optional<QString>& packagePath);

// Fills the document's lists from a converted dictionary (LGRLegacyAccountsFile::preDatabaseDictionary) whose
// identities the document's generator drew, on top of a new document's defaults. `legacyPreferences` is the part of
// the legacy preferences that the conversion updated. false (errors collected) when part of it cannot be made.
bool load_PreDatabase(
    LGRAccountsDocument& document, const QVariantMap& converted, const QVariantMap& legacyPreferences);

} // namespace LGRLegacyAccountsImport
