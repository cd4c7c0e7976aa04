#pragma once

#include "import/readers/LGRImport.h"
#include "import/readers/LGROFXImport.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>
#include <future>
#include <memory>
#include <optional>

class LGRAccount;
class LGRAccountsDocument;
class LGRQIFImport;
class LGRQuickenStoreImport;

namespace LGRImportSteps {
// Walks a step list from the first step: a step answering 1 moves to the next, 2 to the previous, 0 ends the walk,
// which also ends when it leaves the list. The index where it ended (-1 when it went back past the first step).
int walk(const QList<std::function<int32_t()>>& steps);
} // namespace LGRImportSteps

// The import preview as the options controllers reach it; the preview's library fills it. It parses the reader and
// answers 2 when the user went back to the options, 1 otherwise (imported or cancelled alike).
class LGRImportPreviewHook {
public:
    virtual ~LGRImportPreviewHook() = default;
    virtual int32_t runPreview(LGRImport& reader, LGRAccountsDocument* document, LGRAccount* account) = 0;
    // After a run that went back to the options because the chosen date format misread the file: the code of the
    // format that reads every date, for the options to show chosen; none otherwise.
    virtual std::optional<int32_t> dateFormatToChoose() const { return std::nullopt; }
};

// What every options controller of an import into an account shares: the target, the options window (a function
// that shows it and answers 1 for OK, 0 for Cancel; its OK button calls the controller's ImportOptions_OK) and the
// step loop between the window and the preview.
class LGRImportOptionsController {
public:
    using OptionsWindow = std::function<int32_t()>;

    virtual ~LGRImportOptionsController();

    LGRAccountsDocument* document() const { return m_document; }
    void setDocument(LGRAccountsDocument* document) { m_document = document; }
    LGRAccount* account() const { return m_account; }
    void setAccount(LGRAccount* account) { m_account = account; }
    void setPreview(LGRImportPreviewHook* preview) { m_preview = preview; }
    void setOptionsWindow(OptionsWindow window) { m_optionsWindow = std::move(window); }

    LGRImport* import() const { return m_import.get(); }

    // The steps "ImportOptions_Run" and "Import_Run" from the first: 1 moves on, 2 moves back, 0 ends; the loop
    // also ends when it leaves the list. Then UnRun. Always 0.
    int32_t Run();
    int32_t ImportOptions_Run();
    int32_t Import_Run();
    virtual void UnRun() { m_import.reset(); }

    // Stores the options and hands them to the reader; false (nothing stored) when they cannot be used.
    virtual bool ImportOptions_OK() = 0;

protected:
    // Writes the account's settings at once, so they stay stored even when the preview is cancelled.
    void saveAccountSettings();
    // The options window shows the date format of the code next (a format the preview found to read every date).
    virtual void chooseDateFormat(int32_t) { }

    std::unique_ptr<LGRImport> m_import;

private:
    LGRAccountsDocument* m_document = nullptr;
    LGRAccount* m_account = nullptr;
    LGRImportPreviewHook* m_preview = nullptr;
    OptionsWindow m_optionsWindow;
};

struct LGRImportDuplicateOptions {
    bool findDuplicates = true;
    bool onlyDateAndAmount = false; // style 1
    bool onlyImportedEntries = false; // compare-to 1
};

// A QIF import into the current account; the options live in the account.
class LGRQIFImportController : public LGRImportOptionsController {
public:
    struct Options {
        int32_t account = 0; // the index of the file's account; ignored when the file has none
        int32_t dateFormat = 0;
        QString decimalSeparator;
        QString thousandsSeparator;
        bool zeroAmountsAsDeposits = false;
        bool importAllCategories = false;
        bool importSplitLineItems = true;
        int32_t swapOptions_Category = 0;
        int32_t swapOptions_ToFrom = 1;
        int32_t swapOptions_Description = 2;
        LGRImportDuplicateOptions duplicates;
    };

    // Reads the file (in UTF-8 when its text is valid UTF-8 beyond ASCII, unless the person chose the encoding for
    // this file); false (with "unableToImport" naming it collected) when it cannot be read.
    bool ImportOptions_InitWithFileEncoding(const QString& path, uint64_t encoding, bool chosenForThisFile = false);
    // After the file chooser's OK: the encoding chosen in its pop-up becomes the account's and is written at once,
    // so it is offered again next time even when the options window is then cancelled; the file is read in it, and
    // only in it when the person changed the pop-up for this file.
    bool ImportOptions_InitWithChosenFile(const QString& path, bool chosenForThisFile = false);
    void ImportOptions_Populate();
    bool ImportOptions_OK() override;
    // The file chooser's encoding; the import command starts it at the account's.
    uint64_t encoding() const { return m_encoding; }
    void setEncoding(uint64_t encoding) { m_encoding = encoding; }
    // After the destination of the category (0), payee (1) or memo (2) field changed.
    void ImportOptions_SwapOptions(int changed);

    Options& options() { return m_options; }
    // The account items of the options window: the file's account names, or "All Entries" alone.
    QStringList accountItems() const;

protected:
    void chooseDateFormat(int32_t code) override { m_options.dateFormat = code; }

private:
    Options m_options;
    QStringList m_accountNames;
    uint64_t m_encoding = 0;
};

// An OFX import into the current account: the user picks a statement and where five OFX fields go.
class LGROFXImportController : public LGRImportOptionsController {
public:
    struct Options {
        int32_t account = 0;
        bool zeroAmountsAsDeposits = false;
        // Name, payee, memo, transaction type, reference number.
        int32_t fields[5] = { 2, 1, 4, 3, 5 };
        LGRImportDuplicateOptions duplicates;
    };

    // Makes the reader and parses it once; false for a file without statements, false with "unableToImport" for a
    // file that cannot be read or is not well-formed OFX, and false with one "unableToImport" per status error the
    // file reports.
    bool ImportOptions_InitWithFile(const QString& path);

    // The same for the options window: a file of backgroundReadingBytes() or more (a statement of tens of thousands
    // of transactions, seconds to read) is read on a worker thread, so that the window shows at once and takes the
    // person's choices meanwhile. Read: as InitWithFile's true; Failed: as its false; Reading: the options are
    // populated from the account and ImportOptions_FinishReading gives the rest once readingIsDone().
    enum class Start { Failed, Read, Reading };
    Start ImportOptions_StartWithFile(const QString& path);
    // A file read in the background whose statements are not taken yet.
    bool isReading() const { return m_reading.valid(); }
    bool readingIsDone() const;
    // On the main thread, once readingIsDone(): the checks and errors of InitWithFile over what the worker read; true
    // with the statements listed (the options as the person left them), false with the errors collected.
    bool ImportOptions_FinishReading();
    // The last file read in the background ended false: the window closed without a statement to import.
    bool readingFailed() const { return m_readingFailed; }
    static constexpr qint64 defaultBackgroundReadingBytes = 2'000'000;
    qint64 backgroundReadingBytes() const { return m_backgroundReadingBytes; }
    void setBackgroundReadingBytes(qint64 bytes) { m_backgroundReadingBytes = bytes; }

    void ImportOptions_Populate();
    bool ImportOptions_OK() override;
    // After field `changed` (0 name ... 4 reference number) took a new code: the others keep distinct codes.
    void ImportOptions_SwapOptions(int changed);
    // Also lets go of a reading still running: its statements are dropped when it ends.
    void UnRun() override;

    Options& options() { return m_options; }
    // One item a statement: its account number, and where two statements share one, what tells them apart (the
    // kind of account, the currency, the days covered).
    QStringList accountItems() const { return m_accountItems; }
    // What the file holds that no item offers (LGROFXImport::statementsNotOffered), said beside the items.
    QStringList statementsNotOffered() const { return m_statementsNotOffered; }

private:
    // What the reading of a file gives, made on any thread: the reader (none for a file that is not well-formed
    // OFX) and, without status errors, its statements counted.
    struct Reading {
        std::unique_ptr<LGROFXImport> reader;
        QVariantList accounts;
    };
    static Reading read(const QByteArray& data);
    static QStringList statementItems(const QVariantList& accounts);
    bool accept(const QString& path, Reading reading);
    void startFresh();

    Options m_options;
    QStringList m_accountItems;
    QStringList m_statementsNotOffered;
    std::future<Reading> m_reading;
    QString m_readingPath;
    bool m_readingFailed = false;
    qint64 m_backgroundReadingBytes = defaultBackgroundReadingBytes;
};

// A Quicken for Mac or Quicken Essentials import into the current account.
class LGRQuickenImportController : public LGRImportOptionsController {
public:
    enum Kind { Quicken, QuickenEssentials };
    explicit LGRQuickenImportController(Kind kind = Quicken)
        : m_kind(kind)
    {
    }

    struct Options {
        int32_t account = 0;
        bool zeroAmountsAsDeposits = false;
        bool importAllCategories = true;
    };

    // Opens the store and reads its accounts; false when it cannot be opened or read (errors collected) or has no
    // accounts.
    bool importOptions_InitWithFile(const QString& path);
    void importOptions_Populate() { m_options = Options(); }
    bool ImportOptions_OK() override;

    Options& options() { return m_options; }
    QStringList accountItems() const { return m_accountNames; }

private:
    Kind m_kind;
    Options m_options;
    QStringList m_accountNames;
};

// A delimited-text import into the current account: the user assigns a field to each column.
class LGRTextImportController : public LGRImportOptionsController {
public:
    struct Options {
        QList<int32_t> layout; // one field code per column of the widest row
        int32_t skipFirstRows = 0;
        int32_t dateFormat = 0;
        QString decimalSeparator;
        QString thousandsSeparator;
        bool zeroAmountsAsDeposits = false;
        bool entryKindRuleEnabled = false;
        int32_t entryKindRuleFieldIndex = 0;
        QString entryKindRuleValue;
        LGRImportDuplicateOptions duplicates;
    };

    // Reads the file, in UTF-8 when its text is valid UTF-8 beyond ASCII (unless the person chose the encoding for
    // this file), else in the given encoding; false (with "unableToImport" collected) when it cannot be read or holds
    // a quote that never closes, named by its line.
    bool ImportOptions_InitWithFileDataFormatEncoding(
        const QString& path, int32_t dataFormat, uint64_t encoding, bool chosenForThisFile = false);
    // The person chose another encoding for this file in the options window: the file is read again in it, keeping
    // the other choices of the window; OK then stores it as the account's. False (the file as it was read, the
    // errors collected) when the file cannot be read again.
    bool ImportOptions_ChangeEncoding(uint64_t encoding);
    // The encoding the file was read in.
    uint64_t usedEncoding() const;
    // The file's name, as the window names it.
    QString sourceName() const;
    void ImportOptions_Populate();
    bool ImportOptions_OK() override;

    Options& options() { return m_options; }
    // The field codes of the column menu, in menu order (-1 stands for a separator).
    static const QList<int32_t>& columnMenuTags();
    // The columns of the widest row.
    int32_t columnCount() const { return m_columnCount; }
    // The file read in its encoding holds bytes no text holds, so it shows no rows.
    bool notText() const { return m_notText; }
    // The rule's column titles (the first row's texts, else "1st", "2nd" ...) and the distinct texts of a column.
    QStringList entryKindRuleColumnTitles() const;
    QStringList entryKindRuleValues(int32_t column) const;
    // The preview table: rows after the skipped ones; column 0 is the row's number among all rows.
    int32_t numberOfRows() const;
    QString objectValue(int32_t column, int32_t row) const;

protected:
    void chooseDateFormat(int32_t code) override { m_options.dateFormat = code; }

private:
    bool readFile(const QString& path, int32_t dataFormat, uint64_t encoding, bool chosen);

    Options m_options;
    int32_t m_columnCount = 0;
    QString m_path;
    int32_t m_dataFormat = 0;
    bool m_encodingChosen = false;
    bool m_notText = false;
    // The rule's values of the column last asked for, over the rows after the skipped ones.
    struct RuleValues {
        int32_t column = 0;
        int32_t skip = 0;
        QStringList values;
    };
    mutable std::optional<RuleValues> m_ruleValues;
};
