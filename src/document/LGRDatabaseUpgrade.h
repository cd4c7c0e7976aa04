#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>

class LGRDocumentUserInterface;

// Brings a document database written by an older version to the current data version. One step per data version
// moves the database from version N to N + 1; the steps run from the file's version to the last one and the version
// is stamped at the end.
//
// The whole upgrade works on a copy beside the file inside one transaction; the copy replaces the file by a rename
// only once every step, the check of the finished schema and the stamp have succeeded. A failed or declined upgrade
// therefore leaves the file exactly as it was.
namespace LGRDatabaseUpgrade {

// The oldest data version the steps know how to upgrade; older files are refused.
constexpr int32_t oldestUpgradableDataVersion = 9;

// The schema statements (ALTER TABLE ... ADD COLUMN, CREATE TABLE) that the step for a database at fromVersion
// runs, in their order. The table rebuilds of the steps for 12 and 22 are not among them.
QStringList schemaStatementsOfStep(int32_t fromVersion);

// The question before an upgrade; true to go ahead. A version above the last step answers true at once; without an
// interface to ask, false.
bool handleWillBeUpgradedByLedgerwick(int32_t version, LGRDocumentUserInterface* userInterface);

// Called once the user agreed and before anything is changed, with the path and the version found: the document
// makes its automatic backup here.
using BackupBeforeUpgrading = std::function<void(const QString& path, int32_t fromVersion)>;

// true when the database is at the current data version afterwards (also when it already was); false when the user
// declined, the version cannot be upgraded, or a step failed. Failures are collected inside the scope
// "upgradingDatabase" and shown through the error window (QKErrors::displayErrorsForParentWindow).
bool upgradeAskBeforeUpgrading(const QString& path, bool askBeforeUpgrading,
    LGRDocumentUserInterface* userInterface = nullptr, const BackupBeforeUpgrading& backup = {});

// The upgrade for a file the user never sees by itself (the merge's private copies): no question, nothing shown.
// true when the file is at the current data version afterwards; failures are collected inside the scope
// "upgradingDatabase" of the caller's error collector, for the caller to carry or show.
bool upgradeWithoutAsking(const QString& path);

} // namespace LGRDatabaseUpgrade
