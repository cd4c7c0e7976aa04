#pragma once

#include "import/controllers/LGRCategoryFamily.h"
#include "import/controllers/LGRImportOptionsController.h"
#include "import/preview/LGRImportPreviewSheetValues.h"
#include "model/LGRAccount.h"
#include "model/LGRImportEntry.h"
#include "model/LGRImportPreviewLookups.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <cstdint>
#include <memory>
#include <optional>

class LGRAccountsDocument;
class LGRImport;

using LGRImportEntryList = QList<std::shared_ptr<LGRImportEntry>>;

// What the preview asks of whoever shows it: its alerts, its modal run and the error window. The window library
// answers with real windows; tests answer themselves. Everything runs on the main thread.
class LGRImportPreviewInterface {
public:
    virtual ~LGRImportPreviewInterface() = default;
    // "Are you sure you've selected the right date format?", saying the reader's doubts about the chosen format (none:
    // the earliest entry is dated before 1970): 0 Continue (after its count-down), 1 Go Back.
    virtual int32_t runDateFormatAlert(const QStringList& doubts) = 0;
    // The file's dates name no day in the chosen date format where the pattern reads every one of them (the doubts
    // say how), so nothing is shown or imported: 1 when the person goes back to the options with that format
    // chosen, 0 when the import ends.
    virtual int32_t offerDateFormat(const QString& fileName, const QStringList& doubts, const QString& pattern) = 0;
    // The file's dates read two ways: each of the two date formats (codes, the region's order first) reads every
    // one of them, the example as different days. The chosen code is one of the two, or neither where it misread the
    // file (the doubts say how). Nothing is shown or imported until the person says which the file is written in:
    // the index of that code, or -1 when the import ends.
    virtual int32_t chooseDateFormat(const QString& fileName, const QStringList& doubts, const QList<int32_t>& codes,
        const QString& example, int32_t chosenCode)
    {
        Q_UNUSED(fileName);
        Q_UNUSED(doubts);
        Q_UNUSED(codes);
        Q_UNUSED(example);
        Q_UNUSED(chosenCode);
        return -1;
    }
    // The file's fields can't be read at all (the reason says why: a mark between them the reader does not take), so
    // nothing is shown or imported. Said before anything else.
    virtual void showFieldsNotRead(const QString& fileName, const QString& reason)
    {
        Q_UNUSED(fileName);
        Q_UNUSED(reason);
    }
    // "Please review each Entry's Import checkbox."
    virtual void showReviewAlert() = 0;
    // Shows the built preview modally until Commit (1, after a successful Import_OK), Cancel (0) or Go Back (2).
    virtual int32_t runModal(class LGRImportPreviewController& preview) = 0;
    // Shows the errors collected on this thread (a failed commit or replace, a refused account).
    virtual void displayErrors() = 0;
    // Tells that some entries hold values that could not be read (one sentence each), so they are left unmarked
    // until they are changed, and how values were read that the person should know of (notes: entries marked as
    // read). Before the window runs.
    virtual void showUnreadableValuesAlert(const QStringList& sentences, const QStringList& notes)
    {
        Q_UNUSED(sentences);
        Q_UNUSED(notes);
    }
    // The document changed: its last-modified date moves to now, for the next save or sync.
    virtual void updateLastModifiedDate(LGRAccountsDocument& document) = 0;
};

// One item of a menu the preview offers (types of an entry, categories of the list); the window turns them into
// real menu items. A separator has no title.
struct LGRImportPreviewMenuItem {
    QString title;
    std::shared_ptr<LGRAccountEntryType> type;
    std::shared_ptr<LGRCategory> category;
    bool separator = false;
    bool checked = false;
    int32_t tag = -1; // 0 for "None"
};

// A row of the list: an entry, or one split line of an entry.
struct LGRImportPreviewRow {
    std::shared_ptr<LGRImportEntry> entry;
    std::shared_ptr<LGRAccountEntrySplitLineItem> line; // none for the entry's own row
};

// Which entry-detail text a sheet field or split cell holds.
enum class LGRImportEntryDetailKind { None, ToFrom, Description };

// The import preview of one run, without its window: it parses the reader, builds entries of the target account
// with their types, categories, split lines and import identifications, unmarks what the account already holds,
// answers for the account and the document while it is open (types, categories, lists, check numbers), carries out
// the list's commands, and commits the marked entries in one savepoint. Nothing reaches the account or the database
// before the commit, except the entry-detail replace, which writes at once. A window sits on it through
// LGRImportPreviewInterface and the plain operations below.
class LGRImportPreviewController : public LGRImportPreviewLookups {
public:
    LGRImportPreviewController();
    ~LGRImportPreviewController() override;
    LGRImportPreviewController(const LGRImportPreviewController&) = delete;
    LGRImportPreviewController& operator=(const LGRImportPreviewController&) = delete;

    // ---- Set-up and run ---------------------------------------------------------------------------------------
    void setInterface(LGRImportPreviewInterface* interface) { m_interface = interface; }
    LGRImport* import() const { return m_import; }
    void setImport(LGRImport* import) { m_import = import; }
    LGRAccountsDocument* document() const { return m_document; }
    void setDocument(LGRAccountsDocument* document) { m_document = document; }
    LGRAccount* account() const { return m_account; }
    // Also takes the account's last check number and last entry date.
    void setAccount(LGRAccount* account);

    // "Importing From:  <source>".
    QString windowTitle() const;
    // The step "Import_Run" walked from the first; 2 after Go Back, 1 otherwise (Commit and Cancel alike).
    int32_t Run();
    // Parses, builds, asks the alerts and runs the window: 2 back, 1 on, 0 end. A locked account is refused before
    // the file is even parsed (its entries would be read, matched and rewritten): 0 with the error shown.
    int32_t Import_Run();
    void UnRun();
    // Builds the preview from a reader's result; false (nothing built) when the account is locked. A result handed
    // over whole is let go dictionary by dictionary as the entries are made.
    bool Import_Init(QVariantMap result);
    // Whether the earliest entry is dated before 1970, so the date format may be wrong (asked only of a reader whose
    // dates are read by a format the person chose). Entries without a readable date are named on their own and left
    // out here.
    bool hasEarlyDates() const;
    // Whether the unmarked entries do not form one run at the start or the end of the date order.
    bool needsReviewAlert() const;

    // ---- The entries ------------------------------------------------------------------------------------------
    // Every previewed entry in date order; the entries the commit writes, in the order they were marked.
    const LGRImportEntryList& entries() const { return m_entries; }
    const LGRImportEntryList& entriesToImport() const { return m_entriesToImport; }
    // The sentences naming an entry's values that could not be read as the file wrote them (an amount that is no
    // number, a date that names no day); empty once the entry was changed in its sheet. Until then the entry cannot
    // be marked for import: its values would be made up.
    QStringList unreadableValues(const LGRImportEntry* entry) const { return m_unreadable.value(entry); }
    // Those of every entry, in date order.
    QStringList unreadableValues() const;
    // How values were read that the person should know of: the file's notes, then each entry's in date order (an
    // amount rounded to the cent, split lines that miss their total). The entries stay marked as read.
    QStringList readingNotes() const;
    // The reader's doubts about the chosen date format, asked about before the entries are shown.
    QStringList dateFormatDoubts() const { return m_dateFormatDoubts; }
    // The date format code the person went back to the options to choose, when the chosen one misread the file's
    // dates and that one reads them all, or when the file's dates read two ways and the person chose the other;
    // none otherwise.
    std::optional<int32_t> dateFormatToChoose() const { return m_dateFormatToChoose; }

    // ---- Duplicates -------------------------------------------------------------------------------------------
    // Unmarks the candidates that the account already holds, by the reader's style and compare-to settings.
    void Import_DoNotImportPotentialDuplicates();
    void doNotImportPotentialDuplicates(int32_t style, int32_t compareTo);

    // ---- Types ------------------------------------------------------------------------------------------------
    // The types this import adds (never the account's own).
    const LGRAccountEntryTypeList& types() const { return m_types; }
    LGRAccountEntryTypeList debitTypes() const;
    LGRAccountEntryTypeList depositTypes() const;
    std::shared_ptr<LGRAccountEntryType> DebitTypeWithName(const QString& name) const;
    std::shared_ptr<LGRAccountEntryType> DepositTypeWithName(const QString& name) const;
    std::shared_ptr<LGRAccountEntryType> typeWithIdee(const UIID& idee) const override;
    // The account's and the new types of the entry's side by name, a separator, "None"; the entry's type checked.
    QList<LGRImportPreviewMenuItem> TypeMenuItemsForEntry(const LGRImportEntry* entry) const;
    // The Types menu's action: the type (none for "None") on every selected entry, which counts as changed.
    void setTypeOfEntries(const std::shared_ptr<LGRAccountEntryType>& type, const LGRImportEntryList& selected);

    // ---- Categories (a working copy of the document's tree plus the import's new ones) -----------------------
    LGRCategoryList& categories() { return m_categories.categories(); }
    const LGRCategoryList& allCategories() { return m_categories.allCategories(); }
    void recacheAllCategories() { m_categories.recacheAllCategories(); }
    std::shared_ptr<LGRCategory> categoryWithName(const QString& name) const
    {
        return m_categories.categoryWithName(name);
    }
    std::shared_ptr<LGRCategory> categoryWithFullName(const QString& fullName)
    {
        return m_categories.categoryWithFullName(fullName);
    }
    std::shared_ptr<LGRCategory> addCategoryWithFullName(const QString& fullName)
    {
        return m_categories.addCategoryWithFullName(fullName);
    }
    std::shared_ptr<LGRCategory> categoryWithIdee(const UIID& idee) const override;
    QStringList allCategoriesFullNames();
    // Whether an entry to import or one of its split lines has the category; the children test asks it of every
    // descendant.
    bool categoryIsInUse(const LGRCategory* category) const;
    bool categoryChildrenAreInUse(const LGRCategory* category) const;
    // The category of the most recently changed entry or split line paid to or by that payee (ignoring case); a null
    // identity when none.
    UIID lastCategoryForToFromExceptInEntry(const QString& toFrom, const LGRAccountEntry* except) const;
    // Every category by full name, then "None" (tag 0); marks as categoryMenuMarks would set them.
    QList<LGRImportPreviewMenuItem> categoryMenuItems(const QList<LGRImportPreviewRow>& selection);
    // The marks of such a menu for the selected rows: each category used by a row, and "None" when a row has none.
    void syncCategoryMenuItems(
        QList<LGRImportPreviewMenuItem>& items, const QList<LGRImportPreviewRow>& selection) const;
    // The Categories menu's action on every selected row: entries count as changed, split lines do not.
    void setCategoryOfRows(const std::shared_ptr<LGRCategory>& category, const QList<LGRImportPreviewRow>& selection);

    // ---- List commands and total ------------------------------------------------------------------------------
    // The check boxes of the list's "import", "cleared" and "taxDeductible" columns.
    void toggleImport(const std::shared_ptr<LGRImportEntry>& entry);
    void toggleCleared(const std::shared_ptr<LGRImportEntry>& entry);
    void toggleTaxDeductible(const std::shared_ptr<LGRImportEntry>& entry);
    // All selected marked (or none selected): unmark them all; otherwise mark them all.
    void ImportEntry_Import(const LGRImportEntryList& selected);
    // All marked: unmark all; otherwise mark all, in date order.
    void ImportEntry_ImportAll();
    void ImportEntry_Resolve(const LGRImportEntryList& selected);
    void ImportEntry_MarkAsTaxDeductible(const LGRImportEntryList& selected);
    // Takes the entries out of the preview for good.
    void ImportEntry_Remove(const LGRImportEntryList& selected);
    // The net amount of the marked entries that are not void, rounded to cents.
    double importTotal() const;
    // Import, Import All and Remove need a selected entry; Change exactly one.
    struct EntryDependentButtons {
        bool import = false, importAll = false, remove = false, change = false;
    };
    static EntryDependentButtons entryDependentButtons(qsizetype selectedEntries);

    // ---- Commit -----------------------------------------------------------------------------------------------
    // Writes the marked entries (into the account's selected folder when there is one), the types and categories
    // they use, the account and its stored "lastEntryDate" and "lastCheckNumber", all in one savepoint. Memory
    // (the account's entries and types, the document's categories, the last date and number, the preferences, the
    // entries' identities) changes only with a successful write; on failure nothing changes, the errors are
    // collected and false comes back, so the preview stays open for another try.
    bool Import_OK();
    bool hasCommitted() const { return m_committed; }
    // The account's entries made by the commit, in the order of entriesToImport.
    const LGRAccountEntryList& committedEntries() const { return m_committedEntries; }

    // ---- Preferred lists and check numbers --------------------------------------------------------------------
    LGRImportEntryList modifiedEntries() const;
    QStringList preferredTos();
    QStringList preferredFroms();
    QStringList preferredDebitDescriptions();
    QStringList preferredDepositDescriptions();
    QStringList tos_All();
    QStringList froms_All();
    QStringList debitDescriptions_All();
    QStringList depositDescriptions_All();
    QStringList tos_Some(int32_t count);
    QStringList froms_Some(int32_t count);
    QStringList debitDescriptions_Some(int32_t count);
    QStringList depositDescriptions_Some(int32_t count);
    // The preview's debits, then the account's.
    LGRAccountEntryList debits() const;
    int32_t highestCheckNumber() const;
    // The smallest number above the last check number that no counted check uses; -1 when that would pass the
    // largest number a check number holds.
    int32_t nextAvailableCheckNumber() const;
    int32_t lastEntryDate() const { return m_lastEntryDate; }
    void setLastEntryDate(int32_t date) { m_lastEntryDate = date; }
    int32_t lastCheckNumber() const { return m_lastCheckNumber; }
    void setLastCheckNumber(int32_t number) { m_lastCheckNumber = number; }

    // ---- The entry sheets' work on entries in memory ----------------------------------------------------------
    // The entry's split lines as a sheet edits them: dictionaries whose "category" is the full name (empty for none).
    QList<QVariantMap> sheetSplitLines(const LGRImportEntry& entry) const;
    // The full name of the category of that identity in the working tree; empty for none.
    QString categoryFullNameForIdee(const UIID& idee) const;
    // OK of a sheet: stores the values into the entry (categories typed anew join the working tree, committed only
    // with the import), makes it a user-changed entry, and takes its date (and check number, for a debit check) as
    // the last ones. Nothing reaches the account or the database.
    void storeSheetValues(LGRImportEntry& entry, const LGRImportPreviewSheetValues& values);
    // The category a payee filled in before: the preview's last one, else the account's; empty for none.
    QString autofillCategoryForToFrom(const QString& toFrom, const LGRAccountEntry* except) const;

    // ---- Completion lists of the entry sheets ------------------------------------------------------------------
    // What a list is built from besides the preferred lists: the entry edited (a debit or not), the sheet field's
    // own value while it is not being edited (empty otherwise), and the texts of the edited split lines.
    struct CompletionSources {
        bool editing = false;
        bool debit = false;
        QString fieldValue;
        QStringList splitLineTexts;
    };
    // The builders: the cached list when the text is none or the one it was built for; else the sorted items,
    // grouped under headers (ending in four U+200B) when the text is not empty.
    QStringList entrySheetToFroms(const std::optional<QString>& text, const std::optional<QString>& lastString,
        const std::optional<QStringList>& cached, const CompletionSources& sources);
    QStringList entrySheetDescriptions(const std::optional<QString>& text, const std::optional<QString>& lastString,
        const std::optional<QStringList>& cached, const CompletionSources& sources);
    QStringList entrySheetCategories(const std::optional<QString>& text, const std::optional<QString>& lastString,
        const std::optional<QStringList>& cached, const CompletionSources& sources);
    static const QString& headerMarker();
    static bool isHeader(const QString& item) { return item.endsWith(headerMarker()); }
    // The first plain item starting with the text ignoring case; for categories a trailing ":" is kept.
    static std::optional<QString> completedString(const QStringList& items, const QString& text, bool categories);

    // ---- Entry-detail replace offer ---------------------------------------------------------------------------
    // Whether a text of that kind differing from the typed one only in letter case is in use (account entries,
    // schedules, preview entries with their split lines, the account's stored lists).
    bool shouldPresentReplaceOption(LGRImportEntryDetailKind kind, const QString& text);
    static QString replaceMessage(const QString& text);
    static QString replaceToolTip(const QString& text);
    static QString replaceConfirmationStatement(LGRImportEntryDetailKind kind, const QString& text);
    // Respells every case variant: the edited split lines (maps with "toFrom"/"description"), the preview's entries,
    // the account's entries and schedules and its stored lists. The account's records and lists are written in one
    // savepoint; when that fails every text goes back, the errors are collected and false comes back.
    bool replaceEntryDetail(LGRImportEntryDetailKind kind, const QString& text, QList<QVariantMap>* editedSplitLines);

private:
    std::shared_ptr<LGRImportEntry> makeEntry(const QVariantMap& dictionary, int32_t today, double now);
    std::shared_ptr<LGRAccountEntryType> typeForEntry(const QString& name, bool deposit);
    // Notes that the statement's amounts are in another currency than the account's (its code from the file).
    void noteForeignCurrency(const QString& code);
    std::shared_ptr<LGRCategory> categoryForName(const QString& name);
    void rebuildEntriesToImport();
    void markEntry(const std::shared_ptr<LGRImportEntry>& entry, bool on);
    QStringList preferredList(int kind);
    QStringList allNames(int kind) const;
    QStringList someNames(int kind, int32_t count) const;
    LGRAccountEntryList examinedEntries() const;
    bool refuseLockedAccount() const;

    LGRImportPreviewInterface* m_interface = nullptr;
    LGRImport* m_import = nullptr;
    LGRAccountsDocument* m_document = nullptr;
    LGRAccount* m_account = nullptr;
    LGRImportEntryList m_entries;
    LGRImportEntryList m_entriesToImport;
    QHash<const LGRAccountEntry*, QStringList> m_unreadable;
    QHash<const LGRAccountEntry*, QStringList> m_notes;
    QStringList m_fileNotes;
    QStringList m_dateFormatDoubts;
    std::optional<int32_t> m_dateFormatToChoose;
    // The digest a reader's earlier release gave an entry's record, where it differs: entries imported by that
    // release still match it.
    QHash<const LGRAccountEntry*, QByteArray> m_formerDigests;
    LGRAccountEntryTypeList m_types;
    // Looked up from const answers too; its flat list is a cache.
    mutable LGRCategoryFamily m_categories;
    QStringList m_savedImportedCategoryNames;
    int32_t m_lastCheckNumber = -1;
    int32_t m_lastEntryDate = 0;
    bool m_committed = false;
    LGRAccountEntryList m_committedEntries;
};

// The preview as the options controllers run it: a new preview for every run of their import step, shown through
// the given interface.
class LGRImportPreviewRunner : public LGRImportPreviewHook {
public:
    explicit LGRImportPreviewRunner(LGRImportPreviewInterface* interface)
        : m_interface(interface)
    {
    }
    int32_t runPreview(LGRImport& reader, LGRAccountsDocument* document, LGRAccount* account) override
    {
        LGRImportPreviewController preview;
        preview.setInterface(m_interface);
        preview.setImport(&reader);
        preview.setDocument(document);
        preview.setAccount(account);
        const int32_t code = preview.Run();
        m_dateFormatToChoose = preview.dateFormatToChoose();
        return code;
    }
    std::optional<int32_t> dateFormatToChoose() const override { return m_dateFormatToChoose; }

private:
    LGRImportPreviewInterface* m_interface;
    std::optional<int32_t> m_dateFormatToChoose;
};
