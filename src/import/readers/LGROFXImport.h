#pragma once

#include "import/readers/LGRImport.h"
#include "import/readers/LGROFXTree.h"

#include <QByteArray>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <memory>

// Reads a bank's OFX or QFX download, in its SGML form (OFX 1: a header of "KEY:VALUE" lines, leaf elements without
// end tags, bare ampersands) or its XML form (OFX 2), into one account per statement of the bank, credit card,
// investment and loan kinds. The SGML form is repaired into XML once; the tree is kept and walked by every parse.
class LGROFXImport : public LGRImport {
public:
    // Entry field codes of the swap options: where an OFX element goes in the entry.
    enum : int32_t { NotImported = -100, ToCategory = 0, ToToFrom = 1, ToDescription = 2, ToType = 3, ToNotes = 4,
        ToNumber = 5 };

    // The reader of a file, or none when it is not OFX. A file that cannot be read at all also adds
    // "unableToImport" naming it to the thread's error collector; a file that is not OFX adds nothing (the caller
    // says so in its own words).
    static std::unique_ptr<LGROFXImport> importWithContentsOfFile(const QString& path);
    static std::unique_ptr<LGROFXImport> importWithData(const QByteArray& data);

    // {"accounts", "types"}, both always present.
    QVariantMap parse() override;
    // Without entries, each account's "entries" is left out and "entryCount" says how many it holds: what the
    // options window needs, without making every entry.
    QVariantList accounts(bool withEntries = true) const;
    // Whether the file answers an account-information request: a list of the accounts a bank keeps for a person
    // (the sign-up message set's ACCTINFORS), which holds no statement.
    bool holdsAccountList() const;

    // What the file holds that no account of `accounts` offers, one sentence each: statements after the end of its
    // first OFX message (only that one is read), and statements beside the first of a reply (each reply gives one
    // account). Empty when every statement of the file is offered.
    QStringList statementsNotOffered() const;

    // Status aggregates whose CODE is not 0, each with "parseErrorKeyPath" naming where it was found.
    QVariantList parseErrors() const { return m_parseErrors; }

    int32_t swapOptions_Name() const { return m_swapOptions_Name; }
    void setSwapOptions_Name(int32_t code) { m_swapOptions_Name = code; }
    int32_t swapOptions_Payee() const { return m_swapOptions_Payee; }
    void setSwapOptions_Payee(int32_t code) { m_swapOptions_Payee = code; }
    int32_t swapOptions_Memo() const { return m_swapOptions_Memo; }
    void setSwapOptions_Memo(int32_t code) { m_swapOptions_Memo = code; }
    int32_t swapOptions_TransactionType() const { return m_swapOptions_Type; }
    void setSwapOptions_TransactionType(int32_t code) { m_swapOptions_Type = code; }
    int32_t swapOptions_ReferenceNumber() const { return m_swapOptions_RefNum; }
    void setSwapOptions_ReferenceNumber(int32_t code) { m_swapOptions_RefNum = code; }

    // The repairs of the SGML form, in the order they run.
    static QString removeCommentsInString(const QString& text);
    static QString addMissingEndTagsToElementsInString(const QString& text);
    static QString escapePhysicalEntitiesInElementsInString(const QString& text);

    // Amount text: when both "," and "." occur the right-most one is the decimal mark, a lone "," is one too; then
    // the common cleaning. A date text's first eight digits as YYYYMMDD, or 0 when they name no day.
    static QString tweakAmountString(const QString& text);
    static double amountValue(const QString& text);
    static int32_t dateStringToDateNumber(const QString& text);
    // Whether an amount text is written as a number (LGRImportTextValues::isAmountTextWithSeparators).
    static bool isAmountText(const QString& text);

    // The text whose SHA-1 digest identifies a transaction: its direct leaf values joined with ",".
    static QString aggregateDigestText(const LGROFXNode* transaction);

private:
    LGROFXImport() = default;
    // The value of an amount or date text; one that is no amount, or names no day, reads 0 and is named in the
    // entry's "unreadableValues".
    static double readAmount(QVariantMap& entry, const QString& text);
    static int32_t readDate(QVariantMap& entry, const QString& text);
    // The document's "OFX" (or "ns2:OFX") element; none when the file holds no OFX.
    const LGROFXNode* root() const;
    bool findParseErrors();

    QVariantList statementsToAccounts(const LGROFXNode* messageSet, int kind, bool withEntries) const;
    QVariantMap statementToAccount(const LGROFXNode* statement, int kind, bool withEntries) const;
    // The investment transactions read as entries (the others are counted as unread).
    static bool isReadInvestmentTransaction(const LGROFXNode* transaction);
    QVariantMap bankTransactionAggregateToEntry(const LGROFXNode* transaction, bool loan) const;
    QVariantMap investmentTransactionAggregateToEntry(const LGROFXNode* transaction) const;
    void assignField(QVariantMap& entry, int32_t code, const QString& value) const;

    std::unique_ptr<LGROFXNode> m_tree;
    QVariantList m_parseErrors;
    // The statements and their transactions in the text after the first message's end, which is not read.
    qsizetype m_statementsAfterEnd = 0;
    qsizetype m_transactionsAfterEnd = 0;
    int32_t m_swapOptions_Name = ToDescription;
    int32_t m_swapOptions_Payee = ToToFrom;
    int32_t m_swapOptions_Memo = ToNotes;
    int32_t m_swapOptions_Type = ToType;
    int32_t m_swapOptions_RefNum = ToNumber;
};
