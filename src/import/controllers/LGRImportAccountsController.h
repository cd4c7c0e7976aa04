#pragma once

#include "import/controllers/LGRCategoryFamily.h"
#include "import/readers/LGRImport.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariantMap>
#include <memory>
#include <optional>

class LGRAccountsDocument;
class LGRQIFImportAccountsController;

// What the application shell lends a new document made from another program's file: the file panel, the options
// window of a QIF file, the new untitled document (made with its save panel), the error window and the note that the
// document changed. Tests answer it themselves.
class LGRImportAccountsShell {
public:
    virtual ~LGRImportAccountsShell() = default;
    // The chosen file, or none when the panel was cancelled.
    virtual std::optional<QString> chooseFile(const QString& message) = 0;
    // The panel of a QIF file, which also asks for the file's encoding: the pop-up starts at the controller's
    // encoding and hands each choice to it. Without a panel of its own the shell shows the plain one.
    virtual std::optional<QString> chooseQIFFile(const QString& message, LGRQIFImportAccountsController&)
    {
        return chooseFile(message);
    }
    // Runs the QIF options window over the controller; 1 for OK, 0 for Cancel.
    virtual int runQIFOptions(LGRQIFImportAccountsController& controller) = 0;
    // A new untitled document, saved under a name the user chooses from the one offered; none when cancelled.
    virtual LGRAccountsDocument* openUntitledDocument(const QString& defaultName) = 0;
    // Shows the errors collected on this thread.
    virtual void displayErrors() = 0;
    // Says that the file's dates do not fit the chosen date format (the doubts) where the pattern reads every one of
    // them, and that no document was made; 1 when the person goes back to the options to read the file in that
    // pattern, 0 when the run ends.
    virtual int offerDateFormat(const QString& fileName, const QStringList& doubts, const QString& pattern) = 0;
    // Says that the file's dates read two ways: each of the two formats (codes, the region's order first) reads every
    // one of them, the example as different days; the chosen code is one of them, or neither where it misread the
    // file (the doubts say how). The index of the one the person says the file is written in, or -1 to end the run.
    virtual int chooseDateFormat(const QString& fileName, const QStringList& doubts, const QList<int32_t>& codes,
        const QString& example, int32_t chosenCode)
    {
        Q_UNUSED(fileName);
        Q_UNUSED(doubts);
        Q_UNUSED(codes);
        Q_UNUSED(example);
        Q_UNUSED(chosenCode);
        return -1;
    }
    // The stored pictures (PNG data, small and large) every new account starts with, as an account added by hand.
    struct AccountIcons {
        QByteArray icon;
        QByteArray highResolutionIcon;
    };
    virtual AccountIcons newAccountIcons() = 0;
    // The document's last-modified date moves to now, for the next save or sync.
    virtual void updateLastModifiedDate(LGRAccountsDocument& document) = 0;
};

// Makes a new accounts document from a file: every account of the file with all its entries, split lines and the
// file's categories, without a preview. One run per controller.
class LGRImportAccountsController {
public:
    explicit LGRImportAccountsController(LGRImportAccountsShell* shell);
    virtual ~LGRImportAccountsController();

    // The whole run: the file, the reader, the options (QIF), the parse, the new document, ImportAccounts. Always 0.
    int32_t Run();

    // Fills the document from the result in one savepoint. A failure leaves the database as it was, takes the new
    // accounts and categories out of memory again and answers false with the errors collected.
    bool ImportAccounts();

    LGRAccountsDocument* document() const { return m_document; }
    void setDocument(LGRAccountsDocument* document) { m_document = document; }
    QVariantMap importDictionary() const { return m_importDictionary; }
    void setImportDictionary(const QVariantMap& result) { m_importDictionary = result; }
    LGRImport* import() const { return m_import.get(); }

protected:
    virtual QString chooseFileMessage() const = 0;
    // The file to read, from the shell's panel; none when the panel was cancelled.
    virtual std::optional<QString> chooseImportFile() { return m_shell->chooseFile(chooseFileMessage()); }
    // The reader of the file; none (with the reason collected) when it cannot be read.
    virtual std::unique_ptr<LGRImport> makeReader(const QString& path) = 0;
    // Whatever the format asks before parsing; false ends the run quietly.
    virtual bool prepareReader() { return true; }
    // Whether the options before parsing offer a date format, and the valid code they offer next.
    virtual bool choosesDateFormat() const { return false; }
    virtual void chooseDateFormat(int32_t) { }
    // Whether the parse could not read the file whole (its reason collected).
    virtual bool parseFailed() const { return false; }
    virtual bool readsEntryTypes() const { return false; }

    LGRImportAccountsShell* m_shell;
    std::unique_ptr<LGRImport> m_import;

private:
    LGRAccountsDocument* m_document = nullptr;
    QVariantMap m_importDictionary;
    // The sentences of the entries ImportAccounts left out because values in them could not be read.
    QStringList m_unreadable;
    // How values of the file were read that the person should know of (its entries imported as read).
    QStringList m_notes;
};

class LGRQIFImportAccountsController : public LGRImportAccountsController {
public:
    using LGRImportAccountsController::LGRImportAccountsController;

    // The options window's values, filled from the preferences and stored back by OK.
    struct Options {
        int32_t dateFormat = 0;
        QString decimalSeparator;
        QString thousandsSeparator;
        bool zeroAmountsAsDeposits = false;
        int32_t swapOptions_Category = 0;
        int32_t swapOptions_ToFrom = 1;
        int32_t swapOptions_Description = 2;
    };
    Options& options() { return m_options; }
    uint64_t encoding() const { return m_encoding; }
    void setEncoding(uint64_t encoding) { m_encoding = encoding; }

    void ImportOptions_Populate();
    // Stores the options in the preferences and hands them to the reader; false (nothing stored) when the decimal
    // and thousands separators are equal, since every amount would then be read a hundredfold.
    bool ImportOptions_OK();
    // Keeps the three destinations distinct after one of them (0 category, 1 payee, 2 memo) changed.
    void ImportOptions_SwapOptions(int changed);

protected:
    QString chooseFileMessage() const override;
    // The panel starts at the encoding set before the run, else the preference's; the one confirmed with the file
    // is stored in the preference.
    std::optional<QString> chooseImportFile() override;
    std::unique_ptr<LGRImport> makeReader(const QString& path) override;
    bool prepareReader() override;
    bool choosesDateFormat() const override { return true; }
    void chooseDateFormat(int32_t code) override;

private:
    Options m_options;
    uint64_t m_encoding = 0;
    // The person changed the panel's encoding for the file it confirmed: the file is read in it and in no other.
    bool m_encodingChosen = false;
};

class LGRQuickenImportAccountsController : public LGRImportAccountsController {
public:
    using LGRImportAccountsController::LGRImportAccountsController;

protected:
    QString chooseFileMessage() const override;
    std::unique_ptr<LGRImport> makeReader(const QString& path) override;
    bool parseFailed() const override;
};

// Quicken Essentials: the same as Quicken for Mac but for its reader, and it reads the entries' types.
class LGRQEMImportAccountsController : public LGRQuickenImportAccountsController {
public:
    using LGRQuickenImportAccountsController::LGRQuickenImportAccountsController;

protected:
    QString chooseFileMessage() const override;
    std::unique_ptr<LGRImport> makeReader(const QString& path) override;
    bool readsEntryTypes() const override { return true; }
};

namespace LGRImportOptionsSupport {
// The destination pop-ups' rule: when the changed one now shares its destination with another, that other takes the
// first destination none of the three holds.
// `changed`: 0 the category field, 1 the payee field, 2 the memo field.
void swapOptions(int32_t& category, int32_t& toFrom, int32_t& description, int changed);
// Separators that would misread every amount: equal ones (amounts a hundredfold).
bool separatorsAreUsable(const QString& decimal, const QString& thousands);
} // namespace LGRImportOptionsSupport
