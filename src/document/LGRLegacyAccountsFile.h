#pragma once

#include "foundation/UIID.h"

#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <cstdint>
#include <functional>
#include <optional>

// The accounts file of the years before documents were packages with a database: one property list,
// "Accounts.plist", whose records refer to each other by legacy numbers unique per kind. This part reads such a file,
// checks it, brings a 1.x file up to date and turns it into the dictionaries that the record readers of the account
// model take, with fresh identities in place of the numbers and password digests in place of clear text.
//
// Everything here works in memory: the legacy file is only read, and nothing of it (least of all its passwords) is
// written anywhere. Building the document from the result is LGRLegacyAccountsImport's.
namespace LGRLegacyAccountsFile {

// A real accounts file holds years of entries in a few megabytes; anything beyond this is not one.
constexpr qint64 maximumFileSize = 256LL * 1024 * 1024;
// Files whose first account is older than this are 1.x files and are upgraded first.
constexpr int64_t first2xAccountVersion = 8;

// Reads the file with the strict property-list reader and checks it (checkAccountsDictionary). None, with the reason
// in `why`, when it is no regular file, too large, no property list, not a dictionary, or not an accounts file.
std::optional<QVariantMap> readAccountsFileAtPath(const QString& path, QString* why = nullptr);

// Whether the dictionary is an accounts file whose every value that the conversion reads or resolves has the kind and
// range it needs: "accounts" a non-empty list of dictionaries, numbers and references 32-bit integers, lists of
// records lists of dictionaries, passwords text (or a 20-byte digest). Keys it does not read are left to the record
// readers, which pass over what they cannot use. The first fault found is described in `why`.
bool checkAccountsDictionary(const QVariantMap& file, QString* why = nullptr);

// Whether the first account's "version" is below first2xAccountVersion (an absent version counts as 0).
bool isVersion1xFile(const QVariantMap& file);

// The account model's upgrade of one account dictionary to the current account version.
using AccountDictionaryUpdater = std::function<void(QVariantMap& account)>;

// The 1.x upgrade, in memory: a copy of the file whose "currency" is the base currency (when one is given, with rate
// 1.0) and whose accounts are each brought up to date by `updater`. None, with the reason in `why`, when the result
// is not a valid accounts file; the caller must then refuse the conversion rather than make an empty document.
std::optional<QVariantMap> upgrade1xTo2x(const QVariantMap& file, const std::optional<QVariantMap>& baseCurrency,
    const AccountDictionaryUpdater& updater, QString* why = nullptr);

// Every category dictionary of the tree, each followed by its descendants (depth first, through "children").
QVariantList load_PreDatabase_Categories(const QVariantList& categories);
QVariantList load_PreDatabase_CategoryChildren(const QVariantMap& category);

// What the legacy preferences hold for this conversion (the preferences' update data under "2.5"):
// "accountPreferences" (view states naming their account by "accountNumber") and "selectedAccountNumber". The
// conversion adds "account" (the identity) to each view state whose account it converts and "selectedAccountIndex".
using LegacyPreferences = QVariantMap;

// Turns a checked (and, for a 1.x file, upgraded) accounts file into the dictionaries the record readers take.
// Identities come from `nextIdee` in this order: the categories (depth first), the All Accounts summaries, the smart
// folders and their condition groups, then per account: the account, its smart folders and their groups, types,
// entries, schedules, summaries, folders with their entries. Numbers that name no record become placeholders (the
// null creator with a random number); a transfer whose other half is missing loses both of its link keys. Passwords
// become the SHA-1 digest of their UTF-8 text.
QVariantMap preDatabaseDictionary(
    const QVariantMap& file, const std::function<UIID()>& nextIdee, LegacyPreferences* legacyPreferences = nullptr);

// The digest every password is kept as: SHA-1 of the text's UTF-8 bytes, 20 bytes.
QByteArray passwordDigest(const QString& text);

} // namespace LGRLegacyAccountsFile
