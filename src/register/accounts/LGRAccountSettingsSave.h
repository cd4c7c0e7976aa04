#pragma once

#include "foundation/UIID.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

class LGRAccount;
class LGRAccountEntryType;
class LGRAccountsDocument;
class LGRCurrency;

// What the account settings sheet decided, handed over whole when OK is pressed. Nothing of it reaches the account
// before LGRSaveAccountSettings runs.
struct LGRAccountSettings {
    QString name;
    // PNG data of a newly chosen icon; none keeps the account's.
    std::optional<QByteArray> icon;
    std::optional<QByteArray> highResolutionIcon;
    // The new password digest; none keeps the stored one. An empty array removes the password.
    std::optional<QByteArray> passwordDigest;
    double startingBalance = 0.0;
    bool hidden = false;
    bool excludedFromAllAccounts = false;
    bool schedulesDisabled = false;
    std::shared_ptr<LGRCurrency> currency;
    // Divide every amount by this when the currency changes and the user asked for it (new rate ÷ old rate).
    std::optional<double> scaleFactor;
    int32_t descriptionsStyle = 1;
    int32_t descriptionsSomeSelectionCount = 50;
    // The hand-kept lists, given only when the specific style was chosen.
    std::optional<QStringList> debitDescriptions;
    std::optional<QStringList> depositDescriptions;
    int32_t toFromStyle = 1;
    int32_t toFromSomeSelectionCount = 50;
    std::optional<QStringList> tos;
    std::optional<QStringList> froms;
    // The account's entry types as edited, the default types among them (by identity; none for "None"), and the
    // types the user removed.
    QList<std::shared_ptr<LGRAccountEntryType>> types;
    std::optional<UIID> defaultDebitType;
    std::optional<UIID> defaultDepositType;
    QList<std::shared_ptr<LGRAccountEntryType>> removedTypes;
};

// Stores the settings into the account and its rows in one savepoint: the account's own row and lists, the removed
// types' tombstones with every entry and schedule that had such a type given a fresh placeholder type (the same one
// on disk and in memory), the scaled amounts, and, for a new account, the account added to the document and its
// accounts order. On failure nothing stays: the rows are rolled back, the account's fields, entries, schedules and
// transfer partners are put back, and a new account leaves the document's lists again. The errors are collected in
// the caller's error scope.
bool LGRSaveAccountSettings(LGRAccountsDocument& document, const std::shared_ptr<LGRAccount>& account, bool isNew,
    const LGRAccountSettings& settings);

// Removes the account from the document and its database in one savepoint, with its entries and everything it owns;
// afterwards the other halves of its transfers lead nowhere (a fresh placeholder account in memory). On failure the
// account stays, in memory and on disk.
bool LGRRemoveAccount(LGRAccountsDocument& document, const std::shared_ptr<LGRAccount>& account);
