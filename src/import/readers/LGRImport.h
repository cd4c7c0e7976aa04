#pragma once

#include <QByteArrayView>
#include <QElapsedTimer>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <cstdint>
#include <optional>

// What every import reader offers the import preview and its options controller. A reader turns one outside file
// into a result dictionary: "accounts" (each {"name" or "accountID", "entries"}), "entries", "categories" and "types",
// each present only where the format has them. Every entry is an import entry dictionary (keys in LGRImportKeys).
class LGRImport {
public:
    virtual ~LGRImport() = default;

    // Reads the whole source again with the current settings and builds a fresh result.
    virtual QVariantMap parse() = 0;

    // The reader's own category list; only the document-store readers have one.
    virtual QStringList categories() const { return {}; }

    // Whether the person chooses how the file's dates are read (a date format): only then can an earliest date
    // before 1970 mean that another format was meant.
    virtual bool readsDatesByFormat() const { return false; }
    // The code of the date format the reader reads dates in; -1 for a reader whose dates are not read by a format.
    virtual int32_t chosenDateFormatCode() const { return -1; }
    // The person chose the code over another date format that reads every date of the file on other days: read in
    // it, the file is no longer said to read two ways.
    virtual void settleChosenDateFormat(int32_t) { }

    QString sourceName() const { return m_sourceName; }
    void setSourceName(const QString& name) { m_sourceName = name.isNull() ? QStringLiteral("") : name; }

    // Index into the result's "accounts" of the account to import; -1 takes the result's top-level "entries".
    virtual int32_t importAccount() const { return m_importAccount; }
    void setImportAccount(int32_t index) { m_importAccount = index; }

    bool findDuplicates() const { return m_findDuplicates; }
    void setFindDuplicates(bool on) { m_findDuplicates = on; }
    int32_t findDuplicatesStyle() const { return m_findDuplicatesStyle; }
    void setFindDuplicatesStyle(int32_t style) { m_findDuplicatesStyle = style; }
    int32_t findDuplicatesCompareTo() const { return m_findDuplicatesCompareTo; }
    void setFindDuplicatesCompareTo(int32_t compareTo) { m_findDuplicatesCompareTo = compareTo; }

    // An amount of exactly 0 becomes a deposit when on, a debit when off.
    bool importZeroAmountsAsDeposits() const { return m_importZeroAmountsAsDeposits; }
    void setImportZeroAmountsAsDeposits(bool on) { m_importZeroAmountsAsDeposits = on; }

    int32_t error() const { return m_error; }
    void setError(int32_t error) { m_error = error; }

private:
    QString m_sourceName = QStringLiteral("");
    int32_t m_importAccount = -1;
    bool m_findDuplicates = true;
    int32_t m_findDuplicatesStyle = 0;
    int32_t m_findDuplicatesCompareTo = 0;
    bool m_importZeroAmountsAsDeposits = true;
    int32_t m_error = 0;
};

// Keys of the result and of the import entry dictionary, spelled once.
namespace LGRImportKeys {
inline const QString accounts = QStringLiteral("accounts");
inline const QString entries = QStringLiteral("entries");
inline const QString categories = QStringLiteral("categories");
inline const QString types = QStringLiteral("types");
inline const QString name = QStringLiteral("name");
inline const QString accountID = QStringLiteral("accountID");
inline const QString currency = QStringLiteral("currency");
inline const QString isDeposit = QStringLiteral("isDeposit");
inline const QString date = QStringLiteral("date");
inline const QString amount = QStringLiteral("amount");
inline const QString toFrom = QStringLiteral("toFrom");
inline const QString description = QStringLiteral("description");
inline const QString category = QStringLiteral("category");
inline const QString type = QStringLiteral("type");
inline const QString number = QStringLiteral("number");
inline const QString cleared = QStringLiteral("cleared");
inline const QString reconciled = QStringLiteral("reconciled");
inline const QString taxDeductible = QStringLiteral("taxDeductible");
inline const QString voidKey = QStringLiteral("void");
inline const QString notes = QStringLiteral("notes");
inline const QString splits = QStringLiteral("splits");
inline const QString fitID = QStringLiteral("fitID");
inline const QString version = QStringLiteral("importIdentificationDataVersion");
inline const QString digest = QStringLiteral("importIdentificationDataOriginalDataHash");
// The digest the reader's earlier releases gave the same record, when it differs from "digest": entries imported by
// them still match it.
inline const QString formerDigest = QStringLiteral("importIdentificationDataFormerDataHash");
// Sentences naming the values of the record that could not be read as written (an amount that is no number, a date
// that names no day); such an entry is offered only to be corrected, never imported as it stands.
inline const QString unreadable = QStringLiteral("unreadableValues");
// Sentences telling how a value was read where the file writes it in a way the person should know of (an amount
// beyond the cent, split lines that miss their total); the entry is imported as read. Of the result: the same about
// the file as a whole.
inline const QString readingNotes = QStringLiteral("readingNotes");
// Of the result: sentences saying the chosen date format does not fit the file's dates, asked about before the
// entries are shown.
inline const QString dateFormatDoubts = QStringLiteral("dateFormatDoubts");
// Of the result: the code of the date format that reads every date of the file where the chosen one reads some as no
// day; left out otherwise.
inline const QString dateFormatReadingEveryDate = QStringLiteral("dateFormatReadingEveryDate");
// Of the result: the file's dates read two ways, as different days, in two date formats that each read every one of
// them ("01/05/2026": 5 January month first, 1 May day first), the chosen format among them or not. A map of
// "codes" (the two codes, the region's order first) and "example" (a date text the two read as different days).
inline const QString dateFormatsReadingEveryDate = QStringLiteral("dateFormatsReadingEveryDate");
inline const QString codes = QStringLiteral("codes");
inline const QString example = QStringLiteral("example");
// Of the result: why the file's fields cannot be read at all (they are separated by a mark the reader does not
// take), said before anything else and in place of the entries.
inline const QString fieldsNotRead = QStringLiteral("fieldsNotRead");
// Of an OFX account: transactions of its statement outside its transaction list, and transactions of kinds no
// register holds (buys, sells and the like); both are counts.
inline const QString unplacedTransactions = QStringLiteral("unplacedTransactions");
inline const QString unreadTransactions = QStringLiteral("unreadTransactions");
// Of an account listed without its entries: how many it holds.
inline const QString entryCount = QStringLiteral("entryCount");
// Of an OFX account: what tells two statements of one account number apart. The kind of account as the file names it
// ("CHECKING", "SAVINGS", "CREDITLINE"; a credit card's, investment's or loan's statement names its kind when the file
// does not), and the first and last day the statement covers (date numbers, absent when the file gives none).
inline const QString accountType = QStringLiteral("accountType");
inline const QString statementStart = QStringLiteral("statementStart");
inline const QString statementEnd = QStringLiteral("statementEnd");
} // namespace LGRImportKeys

// Identification scheme numbers of each reader's first version; stored with every imported entry, so they never
// change.
enum : int32_t {
    LGRQIFImportIdentificationVersion = 1001,
    LGRQEMImportIdentificationVersion = 2001,
    LGROFXImportIdentificationVersion = 3001,
    LGRTextImportIdentificationVersion = 4001,
    LGRQuickenImportIdentificationVersion = 5001,
};

namespace LGRImportSupport {

// Reads an import file whole. A file that cannot be read adds "unableToImport" naming the file to the thread's error
// collector and answers false: an unreadable file must never pass for an empty import.
bool readImportFile(const QString& path, QByteArray* data);

// Reads and decodes an import file (see decodeImportData); false with the error collected when it cannot be read.
bool readImportText(const QString& path, uint64_t encoding, QString* text, bool chosenForThisFile = false,
    uint64_t* usedEncoding = nullptr);

// The text without the spaces and tabs at both ends (line breaks stay: they end QIF fields and text rows).
QStringView trimSpacesAndTabs(QStringView text);

// Decodes an import file's bytes. A byte-order mark wins over any encoding (a UTF-8 file with its mark read as Windows
// Latin 1 would turn every accented payee into mojibake). Then, unless the person chose the encoding for this very
// file, text that is valid UTF-8 and not plain ASCII is UTF-8: a one-byte encoding decodes any bytes without failing,
// so a stored or default encoding alone would garble it silently. Otherwise the given encoding (one chosen for the
// file holds even over bytes not valid in it); bytes not valid in a given encoding are UTF-8 when they are valid
// UTF-8, else Windows Latin 1. The encoding used is stored through `usedEncoding`.
QString decodeImportData(
    const QByteArray& data, uint64_t encoding, bool chosenForThisFile = false, uint64_t* usedEncoding = nullptr);

// Whether every byte is below 128. Such bytes, in an encoding whose bytes below 128 are ASCII (isASCIISuperset), read
// as they stand without a converter (as fast as a copy); a reader scans its file once and keeps the answer.
bool isASCII(QByteArrayView data);
// Whether the encoding's bytes below 128 are ASCII, one byte a character.
bool isASCIISuperset(uint64_t encoding);

// A sentence naming a value that could not be read, for an entry's "unreadableValues".
QString unreadableAmountSentence(const QString& text);
QString unreadableDateSentence(const QString& text);
// A sentence naming an entry, shown by `about` (its text as the file writes it; may be empty), that lacks its date,
// its amount or both.
QString missingValuesSentence(const QString& about, bool date, bool amount);
// A sentence naming the last record of a file (its excerpt) that does not end as its other records do.
QString cutShortRecordSentence(QStringView record);
// A record's text on one line for a sentence: its lines joined by spaces, cut after 60 characters.
QString excerpt(QStringView record);
// A sentence naming a record (its excerpt) that held a NUL, a character no text holds: bytes the file lost there.
QString damagedRecordSentence(QStringView record);
// Adds the sentence to the entry's "unreadableValues".
void addUnreadable(QVariantMap& entry, const QString& sentence);
// Names an entry that lacks its date, its amount or both (by its record's excerpt) in its "unreadableValues"; adds
// nothing when it lacks neither.
void addMissingValues(QVariantMap& entry, QStringView record, bool date, bool amount);
// Adds the sentence to the entry's or result's "readingNotes".
void addReadingNote(QVariantMap& map, const QString& sentence);

// Splits are kept when their sum is within a cent of the entry's amount, negated when the negated sum is, and left
// out otherwise, so that the entry's kind and sign always agree with its amount. Answers false when they are left out.
bool fitSplitsToAmount(QVariantList& splits, double amount);
void negateSplitAmounts(QVariantList& splits);
// The sum of the splits' amounts.
double splitsSum(const QVariantList& splits);

// The entry kind of an amount: above 0 a deposit, below a debit, exactly 0 by the zero-amount choice.
inline bool isDepositAmount(double amount, bool zeroAmountsAsDeposits)
{
    return amount > 0 || (amount == 0 && zeroAmountsAsDeposits);
}

// Logs how long a parse took since the timer started.
void logTimeToParse(const QElapsedTimer& timer);

// Lists each pair of type name and kind that the entries name once, in order of first appearance.
QVariantList entryTypesInEntries(const QVariantList& entries, QVariantList types = {});

} // namespace LGRImportSupport
