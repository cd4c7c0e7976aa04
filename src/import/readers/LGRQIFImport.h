#pragma once

#include "import/readers/LGRImport.h"
#include "import/readers/LGRImportTextValues.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <memory>
#include <optional>

// Reads a QIF file into accounts, their entries, all entries together and the categories the file lists or uses.
//
// The text is cleaned once (every line preceded by a carriage return, the AutoSwitch account list and accounts
// without a bank-like entry list removed) and every question is answered by searching it again, so a second parse
// after changed options reads the same text with the new date format, separators, swap options and split setting.
// Headers, markers and field letters are found ignoring letter case.
class LGRQIFImport : public LGRImport, public LGRImportTextValues {
public:
    LGRQIFImport(); // no text
    explicit LGRQIFImport(const QString& text);

    // The reader of a file decoded in the given encoding (see LGRImportSupport::decodeImportData: unless the person
    // chose the encoding for this very file, text valid as UTF-8 is read as UTF-8), or none (with "unableToImport"
    // naming the file collected) when the file cannot be read.
    static std::unique_ptr<LGRQIFImport> importWithContentsOfFileEncoding(
        const QString& path, uint64_t encoding, bool chosenForThisFile = false);
    // The same for a file's bytes, named `fileName` in what is said of it. When the bytes can be answered about
    // without decoding them (text in ASCII, or valid UTF-8 read as such, holding a "^" and no NUL), the reader keeps
    // them and decodes them on the first question that needs the text; until then accountNames() is found by a lean
    // pass over the bytes, so the options window of a large file shows at once. Every answer is the same either way.
    static std::unique_ptr<LGRQIFImport> importWithDataEncoding(
        const QByteArray& data, const QString& fileName, uint64_t encoding, bool chosenForThisFile = false);
    // Whether the reader still holds its file's bytes undecoded.
    bool textIsPending() const { return m_pending.has_value(); }

    // Whether the text could be QIF: it holds no NUL, and it is blank or holds a header line ("!"), the end of a
    // record ("^") or a line that starts with a field's letter. The file of another format («.qif» given to a
    // picture) fails one or the other.
    bool looksLikeQIF() const;

    // The list types read as entries, in the order their lists are read.
    static const QStringList& validListTypes();

    void setDataString(const QString& text);
    QString dataString() const
    {
        readPendingText();
        return m_dataString;
    }

    bool importAllCategories() const { return m_importAllCategories; }
    void setImportAllCategories(bool on) { m_importAllCategories = on; }
    bool importSplitLineItems() const { return m_importSplitLineItems; }
    void setImportSplitLineItems(bool on) { m_importSplitLineItems = on; }
    // Destinations of the L, P and M fields: 0 "category", 1 "toFrom", 2 "description"; anything else drops it.
    int32_t swapOptions_Category() const { return m_swapOptions_Category; }
    void setSwapOptions_Category(int32_t code) { m_swapOptions_Category = code; }
    int32_t swapOptions_ToFrom() const { return m_swapOptions_ToFrom; }
    void setSwapOptions_ToFrom(int32_t code) { m_swapOptions_ToFrom = code; }
    int32_t swapOptions_Description() const { return m_swapOptions_Description; }
    void setSwapOptions_Description(int32_t code) { m_swapOptions_Description = code; }

    bool readsDatesByFormat() const override { return true; }
    int32_t chosenDateFormatCode() const override { return dateFormatCode(); }
    void settleChosenDateFormat(int32_t code) override { settleDateFormat(code); }

    // {"accounts", "entries", "categories"}, rebuilt with the current options.
    QVariantMap parse() override;

    // Account names in order of first appearance; names differing only in letter case are one account (its first
    // spelling), since their blocks are found ignoring case.
    QStringList accountNames() const;
    QVariantList accounts();
    QStringList accountsWithName(const QString& name) const;
    QVariantList entriesForAccountWithName(const QString& name) const;
    QVariantList entries();
    QVariantList entryListStringToEntries(QStringView list) const;
    QVariantMap entryStringToEntry(QStringView record) const;
    // The SHA-1 digest of the record as its text stands (what the reader gave before), and of the record with each
    // run of line ends made one, which new imports keep: a copy of the file with other line ends is the same file.
    static QByteArray entryStringToImportIdentificationDatav1(QStringView record);
    static QByteArray entryStringToImportIdentificationData(QStringView record);
    QStringList entryCategories();
    // The amounts of the file's entry lists and split lines as written (their "T" and "$" lines), up to `limit`.
    QStringList amountTexts(qsizetype limit = 2000) const;
    // The date format the file declares for its dates ("!Option:MDY", "!Option:DMY" or "!Option:YMD"), its year
    // written with as many digits as in `code`'s; none when it declares none.
    std::optional<int32_t> declaredDateFormat(int32_t code) const;

private:
    struct Pending {
        QByteArray data;
        uint64_t encoding;
        bool chosenForThisFile;
    };
    // Decodes the bytes kept undecoded into the text every question reads (a cache filled on first use).
    void readPendingText() const;
    // accountNames() found in the kept bytes, as the text would give them.
    QStringList accountNamesOfPendingBytes() const;

    struct Range {
        qsizetype start;
        qsizetype end;
    };
    QList<Range> accountBlocks() const;
    QList<Range> blocksOfAccount(const QString& name) const;
    void removeInvalidAccounts();
    void saveEntryCategoriesListString();
    QStringList entryCategoryListStringToEntryCategories() const;
    QVariantList splitsOfRecord(QStringView record, std::optional<QString>* unreadableAmount) const;
    static void keepSplitsWithTotal(QVariantMap& entry, QVariantList splits, QStringView record);

    QString m_dataString = QStringLiteral("");
    std::optional<QString> m_entryCategoriesListString;
    bool m_importAllCategories = false;
    bool m_importSplitLineItems = true;
    int32_t m_swapOptions_Category = 0;
    int32_t m_swapOptions_ToFrom = 1;
    int32_t m_swapOptions_Description = 2;
    std::optional<QVariantList> m_accounts;
    std::optional<QVariantList> m_entries;
    mutable std::optional<Pending> m_pending;
};
