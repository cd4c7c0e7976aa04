/*
 * Turns a chosen file of accounts and entries into a new untitled document. Run() drives the work:
 * a reader is made for the file, its parse() fills m_importDictionary, doubts about dates are put
 * to the person through the shell, and ImportAccounts() then builds the accounts and writes them.
 * ImportAccounts() leaves what it could not read, and what is worth telling, in m_unreadable and
 * m_notes for Run() to report. The QIF controller adds an options step before each parse; the
 * Quicken controllers supply their own readers.
 */
#include "import/controllers/LGRImportAccountsController.h"

#include "preferences/LGRPreferences.h"
#include "document/LGRAccountsDocument.h"
#include "foundation/QKErrorController.h"
#include "foundation/QKNSDateAdditions.h"
#include "foundation/QKSQLite3.h"
#include "foundation/QKStringEncodings.h"
#include "import/readers/LGRQEMImport.h"
#include "import/readers/LGRQIFImport.h"
#include "import/readers/LGRQuickenImport.h"
#include "model/LGRAccount.h"
#include "model/LGRAccountEntry.h"
#include "model/LGRAccountEntrySplitLineItem.h"
#include "model/LGRAccountEntryType.h"
#include "model/LGRImportIdentificationData.h"
#include "platform/LWClock.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QHash>
#include <algorithm>
#include <optional>
#include <tuple>

namespace K = LGRImportKeys;

namespace LGRImportOptionsSupport {

// Keeps the three choices distinct after one of them changed: the option that now holds the same
// tag is given the tag nobody holds. From 0, 1, 2, setting category to 2 clashes with description;
// tag 0 has become free, so the result is 2, 1, 0. changed indexes the array and must be 0, 1 or
// 2.
void swapOptions(int32_t& category, int32_t& toFrom, int32_t& description, int changed)
{
    int32_t* destinations[3] = { &category, &toFrom, &description };
    int other = -1;
    for (int i = 0; i < 3; ++i)
        if (i != changed && *destinations[i] == *destinations[changed])
            other = i;
    if (other < 0)
        return;
    for (int32_t tag : { 0, 1, 2 }) {
        if (tag != category && tag != toFrom && tag != description) {
            *destinations[other] = tag;
            return;
        }
    }
}

// Equal separators would leave an amount ambiguous. An empty decimal separator passes whatever the
// other one is, even when both are empty.
bool separatorsAreUsable(const QString& decimal, const QString& thousands)
{
    return decimal.isEmpty() || decimal != thousands;
}

} // namespace LGRImportOptionsSupport

namespace {

// What is said of every entry of the file when it holds entries and none of them can be read; none otherwise.
std::optional<QStringList> unreadableWhole(const QVariantMap& result)
{
    QVariantList entries;
    const QVariantList accounts = result.value(K::accounts).toList();
    for (const QVariant& account : accounts)
        entries += account.toMap().value(K::entries).toList();
    // Entries at the top level count only when the file lists no accounts, the same choice
    // ImportAccounts() makes.
    if (accounts.isEmpty())
        entries = result.value(K::entries).toList();
    QStringList unreadable;
    for (const QVariant& entry : std::as_const(entries)) {
        const QStringList said = entry.toMap().value(K::unreadable).toStringList();
        // One entry without complaints is enough to make the file worth importing, so the search
        // ends here.
        if (said.isEmpty())
            return std::nullopt;
        unreadable << said;
    }
    // A file without entries is not an unreadable one: it may still bring accounts or categories,
    // and Run() goes on with it.
    if (entries.isEmpty())
        return std::nullopt;
    return unreadable;
}

} // namespace

LGRImportAccountsController::LGRImportAccountsController(LGRImportAccountsShell* shell)
    : m_shell(shell)
{
}

LGRImportAccountsController::~LGRImportAccountsController() = default;

// Each pass of the loop prepares the reader, parses the file and checks its dates. A pass ends in
// one of three ways: the result is accepted and the loop is left, a date format is chosen and the
// same reader goes round again, or the run is given up. The answer is 0 in every case, so it does
// not tell whether a document was made. Each way out after the reader exists must release
// m_import.
int32_t LGRImportAccountsController::Run()
{
    const std::optional<QString> path = chooseImportFile();
    if (!path)
        return 0;
    m_import = makeReader(*path);
    if (!m_import) {
        // The reader collected why the file could not be read; no document is made for it.
        m_shell->displayErrors();
        return 0;
    }
    for (;;) {
        if (!prepareReader()) {
            m_import.reset();
            return 0;
        }
        // The whole dictionary is replaced on every pass, so nothing read in an earlier date
        // format remains in it.
        m_importDictionary = m_import->parse();
        if (parseFailed()) {
            m_shell->displayErrors();
            m_import.reset();
            return 0;
        }
        // Dates that two formats read as different days: nothing is made until the person says which the file
        // means. The chosen format makes the document as read; another goes back to the options with it chosen.
        if (const QVariantMap twoWays = m_importDictionary.value(K::dateFormatsReadingEveryDate).toMap();
            !twoWays.isEmpty() && choosesDateFormat()) {
            QList<int32_t> codes;
            for (const QVariant& code : twoWays.value(K::codes).toList())
                if (LGRImportTextValues::isValidDateFormatCode(code.toInt()))
                    codes << code.toInt();
            // A negative code means that no format has been chosen. Codes are compared by their
            // last decimal digit here and below, so two that differ by a multiple of ten, such as
            // 3 and 13, count as the same choice.
            const int32_t chosen = m_import->chosenDateFormatCode();
            const bool chosenReadsEvery = chosen >= 0
                && std::any_of(codes.begin(), codes.end(), [chosen](int32_t code) { return code % 10 == chosen % 10; });
            // A file none of whose entries can be read is refused below: which day its dates are is no question.
            if (codes.size() == 2 && !(chosenReadsEvery && unreadableWhole(m_importDictionary))) {
                // The answer is an index into codes, which is why exactly two must be left after
                // the invalid ones were dropped. Any answer other than 0 or 1 gives up the import.
                const int index = m_shell->chooseDateFormat(QFileInfo(*path).fileName(),
                    m_importDictionary.value(K::dateFormatDoubts).toStringList(), codes,
                    twoWays.value(K::example).toString(), chosen);
                if (index != 0 && index != 1) {
                    m_importDictionary.clear();
                    m_import.reset();
                    return 0;
                }
                const int32_t code = codes.at(index);
                // The reader is told of the answer on both paths, before it is decided whether the
                // file has to be parsed again.
                m_import->settleChosenDateFormat(code);
                if (chosen < 0 || code % 10 != chosen % 10) {
                    m_importDictionary.clear();
                    chooseDateFormat(code);
                    continue;
                }
                // The question has been answered and the parsed result stands. Left in the
                // dictionary, the doubts would be told once more through m_notes after the import.
                m_importDictionary.remove(K::dateFormatsReadingEveryDate);
                m_importDictionary.remove(K::dateFormatDoubts);
            }
        }
        // Dates that name no day in the chosen format where another reads every one: the dates that could be read
        // may well be read on the wrong days too ("1/11/2026" as 11 January), so nothing is made until the file is
        // read in a format that fits it. The person may go back to the options with that format chosen.
        const auto fitting = m_importDictionary.find(K::dateFormatReadingEveryDate);
        // This is the loop's only way on to making a document. A controller without a choice of
        // date format takes it even when the reader names a better one, since there would be
        // nothing to go back to.
        if (fitting == m_importDictionary.end() || !choosesDateFormat()
            || !LGRImportTextValues::isValidDateFormatCode(fitting->toInt()))
            break;
        // Both values are taken out before the dictionary is cleared, because clearing it leaves
        // the iterator fitting pointing at nothing.
        const int32_t code = fitting->toInt();
        const QStringList doubts = m_importDictionary.value(K::dateFormatDoubts).toStringList();
        m_importDictionary.clear();
        if (m_shell->offerDateFormat(QFileInfo(*path).fileName(), doubts, LGRImportTextValues::patternOfCode(code)) != 1) {
            m_import.reset();
            return 0;
        }
        chooseDateFormat(code);
    }
    // A file of which nothing can be read makes no document: it would only hold empty accounts.
    if (const std::optional<QStringList> unreadable = unreadableWhole(m_importDictionary)) {
        QKErrors::addErrorNamedDetails(QStringLiteral("unableToImport"),
            QCoreApplication::translate("LGRImportAccountsController",
                "No entry of \u201C%1\u201D can be read, so no document was made. Values that can't be read:")
                    .arg(QFileInfo(*path).fileName())
                + QLatin1Char('\n') + unreadable->join(QLatin1Char('\n')));
        m_shell->displayErrors();
        m_import.reset();
        return 0;
    }
    // The document is opened only after every check that can refuse the file, so a refused file
    // leaves no empty window behind. Its name is the file's without the last suffix:
    // "bank.old.qif" gives "bank.old".
    m_document = m_shell->openUntitledDocument(QFileInfo(*path).completeBaseName());
    // Without a preview to ask in, how the file's values were read is told after the document is made.
    m_notes = m_importDictionary.value(K::dateFormatDoubts).toStringList()
        + m_importDictionary.value(K::readingNotes).toStringList();
    // The order of these tests matters: ImportAccounts() has to run first because it fills
    // m_unreadable and adds to m_notes, which are looked at after it. Without a document it is not
    // called at all.
    if (m_document && (!ImportAccounts() || !m_unreadable.isEmpty() || !m_notes.isEmpty())) {
        // Entries whose values could not be read were left out: without a preview to correct them in, they are
        // named instead of made up.
        if (!m_unreadable.isEmpty())
            QKErrors::addErrorNamedDetails(QStringLiteral("unableToImport"),
                QCoreApplication::translate("LGRImportAccountsController",
                    "These entries of the file weren't imported, because values in them can't be read:")
                    + QLatin1Char('\n') + m_unreadable.join(QLatin1Char('\n')));
        if (!m_notes.isEmpty())
            QKErrors::addErrorNamedDetails(QStringLiteral("importReadingNotes"), m_notes.join(QLatin1Char('\n')));
        m_shell->displayErrors();
    }
    m_unreadable.clear();
    m_notes.clear();
    m_import.reset();
    return 0;
}

// Works in three steps: the categories are gathered in a tree of their own, the accounts and
// entries are built in memory, and everything is then written together. Returns false when the
// writing fails, with the accounts and categories in memory put back. Entries left out as
// unreadable do not make it fail.
bool LGRImportAccountsController::ImportAccounts()
{
    LGRAccountsDocument& document = *m_document;
    const double now = LWClock::timeIntervalSinceReferenceDate();
    const int32_t today = QKNSDateAdditions::dateNumber(LWClock::now());
    // Saving and syncing stay off while the document is half filled. Both returns below turn them
    // on again, and any new return must do so too.
    document.setCanSaveOrSync(false);

    // The family draws its identities from the document, so its categories can be handed over
    // later without being renumbered.
    LGRCategoryFamily family([&] { return document.nextIdee(); });
    if (m_importDictionary.contains(K::categories)) {
        for (const QString& name : m_importDictionary.value(K::categories).toStringList())
            if (!name.isEmpty() && !family.categoryWithFullName(name))
                family.addCategoryWithFullName(name);
    }
    // A file names the same few categories over and over: each name is resolved in the family once.
    QHash<QString, UIID> categoryIdees;
    // An empty name, or one made of colons alone, gives a null identity, which stands for no
    // category. Those are not kept in the hash, so each use gets a fresh random number. The hash
    // minds case but the family does not: "Food" and "food" become two keys with one identity.
    const auto categoryIdee = [&](const QString& name) {
        if (name.isEmpty())
            return LGRNewRandomIdee();
        if (const auto it = categoryIdees.constFind(name); it != categoryIdees.constEnd())
            return *it;
        const std::shared_ptr<LGRCategory> category = family.addCategoryWithFullName(name);
        if (!category)
            return LGRNewRandomIdee();
        categoryIdees.insert(name, category->idee());
        return category->idee();
    };

    QVariantList accounts = m_importDictionary.value(K::accounts).toList();
    // A file may hold bare entries with no account around them. They are wrapped in a single
    // account called "Account 1", so the loop below has one shape to deal with.
    if (accounts.isEmpty() && m_importDictionary.contains(K::entries))
        accounts << QVariantMap { { K::name, QCoreApplication::translate("LGRImportAccountsController", "Account %1").arg(1) },
            { K::entries, m_importDictionary.value(K::entries) } };

    QList<std::shared_ptr<LGRAccount>> newAccounts;
    LGREntryList newEntries;
    const LGRImportAccountsShell::AccountIcons icons = m_shell->newAccountIcons();
    for (const QVariant& value : accounts) {
        const QVariantMap dictionary = value.toMap();
        auto account = std::make_shared<LGRAccount>();
        account->setIdee(document.nextIdee());
        account->setAccountsController(&document);
        account->setName(dictionary.value(K::name).toString());
        account->setIcon(icons.icon);
        account->setHighResolutionIcon(icons.highResolutionIcon);
        account->setStartingBalance(0);
        account->setCurrency(document.currency());
        account->setTypes(document.defaultTypes());
        account->setSummaries(document.defaultSummaries());
        account->setSmartFolders(document.defaultSmartFolders());
        account->setModifiedDate(now);
        document.addAccount(account);
        // This list serves twice: to write the accounts, and to take them out of the document
        // again if the writing fails.
        newAccounts << account;

        const QVariantList entryValues = dictionary.value(K::entries).toList();
        newEntries.reserve(newEntries.size() + entryValues.size());
        for (const QVariant& entryValue : entryValues) {
            const QVariantMap e = entryValue.toMap();
            // Left out before an object is made or an identity drawn, so a skipped entry leaves no
            // trace except the text Run() reports. Its reading notes are passed over as well.
            if (const QStringList unreadable = e.value(K::unreadable).toStringList(); !unreadable.isEmpty()) {
                m_unreadable << unreadable;
                continue;
            }
            m_notes << e.value(K::readingNotes).toStringList();
            // Each key is looked up once: a whole file's entries make these string-keyed look-ups the bulk of the
            // work of building them.
            const auto found = [&e](const QString& key) -> const QVariant* {
                // Null tells a missing key from one that holds false or 0, a difference the code
                // below relies on. The pointer leads into e, so it is good only for this turn of
                // the loop.
                const auto it = e.constFind(key);
                return it == e.constEnd() ? nullptr : &it.value();
            };
            const auto text = [&](const QString& key) {
                const QVariant* value = found(key);
                return value ? value->toString() : QString();
            };
            const QVariant* isDeposit = found(K::isDeposit);
            const QVariant* number = found(K::number);
            const QVariant* amount = found(K::amount);
            const QVariant* cleared = found(K::cleared);
            const QVariant* taxDeductible = found(K::taxDeductible);
            const QVariant* date = found(K::date);
            auto entry = std::make_shared<LGRAccountEntry>();
            newEntries << entry;
            entry->setDescription(text(K::description));
            entry->setToFrom(text(K::toFrom));
            // With no such key in the file, neither flag is set here; a missing value is not taken
            // as a debit.
            if (isDeposit) {
                if (isDeposit->toBool())
                    entry->setIsDeposit(true);
                else
                    entry->setIsDebit(true);
            }
            entry->setAmount(amount ? amount->toDouble() : 0.0);
            entry->setCleared(cleared && cleared->toBool());
            entry->setTaxDeductible(taxDeductible && taxDeductible->toBool());
            entry->setDate(date ? date->toInt() : 0);
            // -1 stands for no number, while a 0 from the file is kept as 0.
            entry->setCheckNumber(number ? number->toInt() : -1);
            entry->setNotes(text(K::notes));
            // Relies on the debit flag set above. A debit numbered 1001 becomes a check; a deposit
            // with that number keeps it without becoming one, and so does a debit numbered 0.
            if (entry->isDebit() && number && number->toInt() >= 1)
                entry->setIsCheck(true);
            // A null type holds the place, and stays when the controller does not read types or
            // the entry names none.
            entry->setType(LGRNewRandomIdee());
            if (readsEntryTypes()) {
                if (const QVariant* typeValue = found(K::type)) {
                    const QString name = typeValue->toString();
                    const bool deposit = isDeposit && isDeposit->toBool();
                    // Deposit and debit types are looked up apart, so one name can stand for a
                    // type of each kind. An entry that does not say which it is counts as a debit
                    // here. A type not found is made and added to the account's types, where later
                    // entries can find it.
                    auto type = deposit ? account->depositEntryTypeForName(name) : account->debitEntryTypeForName(name);
                    if (!type) {
                        type = std::make_shared<LGRAccountEntryType>();
                        type->setName(name);
                        type->setIsDeposit(deposit);
                        type->setIdee(document.nextIdee());
                        account->types().append(type);
                    }
                    entry->setType(type->idee());
                }
            }
            entry->setCategory(categoryIdee(text(K::category)));
            if (const QVariant* splits = found(K::splits)) {
                for (const QVariant& splitValue : splits->toList()) {
                    const QVariantMap split = splitValue.toMap();
                    const double splitAmount = split.value(K::amount).toDouble();
                    entry->addSplitLineItem(std::make_shared<LGRAccountEntrySplitLineItem>(
                        categoryIdee(split.value(K::category).toString()), split.value(K::description).toString(),
                        QStringLiteral(""), splitAmount, splitAmount, entry.get()));
                }
            }
            // No exchange rate is applied: an entry of 40 gets a linked amount of 40, and each
            // split line likewise its own amount. This has to follow the setting of the amount and
            // the adding of the splits.
            entry->setLinkedExchangedAmount(entry->amount());
            for (const auto& item : entry->splitLineItems())
                item->setExchangedAmount(item->amount());
            entry->setIsExpandedInEntry(false);
            entry->setIsExpandedInReconcile(false);
            entry->setIsExpandedInAllAccounts(false);
            entry->setIsImported(true);
            // Records the entry's origin: the day of import, the date and amount as read, and the
            // reader's digest of the data, or an empty one. Date and amount are read back from the
            // entry, so they must have been set by now.
            LGRImportIdentificationData identification;
            const QVariant* version = found(K::version);
            identification.setVersion(version ? version->toInt() : 0);
            identification.setImportedDate(today);
            identification.setOriginalDate(entry->date());
            identification.setOriginalAmount(entry->amount());
            const QVariant* digest = found(K::digest);
            identification.setOriginalDataHash(digest ? digest->toByteArray() : QByteArray());
            entry->setImportIdentificationData(&identification);
            entry->setIdee(document.nextIdee());
            entry->setCreatedDate(now);
            entry->setModifiedDates(now);
            account->addNewEntry(entry);
        }
        account->setModifiedDate(now);
        // Done once for each account, after its last entry, instead of after every addition.
        account->cacheRunningBalances();
    }

    // Everything reaches the database in one savepoint: a writer failing midway leaves no half-filled document
    // behind, and memory is put back to match.
    const LGRCategoryList previousCategories = document.categories();
    sqlite3* db = document.database();
    // A missing database counts as a failed write and takes the same way back. Inside, the first
    // step to fail returns false and the later ones are not tried.
    const bool written = db && QKWithSavepoint(db, "ImportAccounts", [&] {
        for (const auto& account : std::as_const(newAccounts))
            if (!account->writeToSQLite3(db))
                return false;
        // The family's tree takes the place of the document's categories and is not merged with
        // them; the flat list is then rebuilt to match.
        document.categories() = family.categories();
        document.recacheAllCategories();
        if (!document.categories_Save(db))
            return false;
        // Every entry was made above with a fresh identity, so none is stored yet: they go in without being looked
        // up, which keeps a whole file's worth of entries linear.
        return document.writeNewEntriesToSQLite3(newEntries, db);
    });
    if (!written) {
        for (const auto& account : std::as_const(newAccounts))
            document.removeAccount(account);
        // Right at whatever step the writing failed: if the categories had not been replaced yet,
        // this puts back an equal list.
        document.categories() = previousCategories;
        document.recacheAllCategories();
        document.setCanSaveOrSync(true);
        return false;
    }
    m_shell->updateLastModifiedDate(document);
    document.setCanSaveOrSync(true);
    return true;
}

// ---- QIF ----------------------------------------------------------------------------------------------------------

QString LGRQIFImportAccountsController::chooseFileMessage() const
{
    return QCoreApplication::translate("LGRQIFImportAccountsController", "Choose a QIF or QMTF file");
}

// An encoding of 0 means none is set yet, and the stored preference is offered then. The shell is
// handed this controller and may change m_encoding while the file is being chosen, so the offered
// value is kept for comparison. Accepting the offered encoding does not count as choosing one, and
// a cancelled choice stores nothing.
std::optional<QString> LGRQIFImportAccountsController::chooseImportFile()
{
    LGRPreferences* preferences = LGRPreferences::sharedPreferences();
    if (!m_encoding)
        m_encoding = preferences->QIFImportEncoding();
    const uint64_t offered = m_encoding;
    const std::optional<QString> path = m_shell->chooseQIFFile(chooseFileMessage(), *this);
    m_encodingChosen = path && m_encoding != offered;
    if (path && m_encoding)
        preferences->setQIFImportEncoding(m_encoding);
    return path;
}

std::unique_ptr<LGRImport> LGRQIFImportAccountsController::makeReader(const QString& path)
{
    LGRPreferences* preferences = LGRPreferences::sharedPreferences();
    // With no encoding set, the preference is written back as it was, so the reader below is given
    // the stored value in either case.
    preferences->setQIFImportEncoding(m_encoding ? m_encoding : preferences->QIFImportEncoding());
    auto reader = LGRQIFImport::importWithContentsOfFileEncoding(path, preferences->QIFImportEncoding(), m_encodingChosen);
    // Must come before the adjustments below: they use the preferences as their fallback, and
    // filling the options afterwards would wipe out what the file itself says.
    ImportOptions_Populate();
    if (reader) {
        reader->setSourceName(QFileInfo(path).fileName());
        // The preferences' separators (the region's at first), unless the file's amounts are written with others.
        std::tie(m_options.decimalSeparator, m_options.thousandsSeparator) = LGRImportTextValues::separatorsForAmounts(
            reader->amountTexts(), m_options.decimalSeparator, m_options.thousandsSeparator);
        // The order the file says its dates are written in, over the one last chosen.
        m_options.dateFormat = reader->declaredDateFormat(m_options.dateFormat).value_or(m_options.dateFormat);
    }
    return reader;
}

void LGRQIFImportAccountsController::ImportOptions_Populate()
{
    const LGRPreferences* preferences = LGRPreferences::sharedPreferences();
    m_options.dateFormat = preferences->QIFImportDateFormat();
    m_options.decimalSeparator = preferences->QIFImportDecimalSeparator();
    m_options.thousandsSeparator = preferences->QIFImportThousandsSeparator();
    m_options.zeroAmountsAsDeposits = preferences->QIFImportZeroAmountsAsDeposits();
    m_options.swapOptions_Category = preferences->QIFImport_SwapOptions_Category();
    m_options.swapOptions_ToFrom = preferences->QIFImport_SwapOptions_ToFrom();
    m_options.swapOptions_Description = preferences->QIFImport_SwapOptions_Description();
}

// Makes the edited options count. Until this succeeds they live in m_options alone; then they go
// to the preferences and, when there is one, to the reader. Unusable separators are refused before
// anything is stored, so a false answer leaves both as they were.
bool LGRQIFImportAccountsController::ImportOptions_OK()
{
    if (!LGRImportOptionsSupport::separatorsAreUsable(m_options.decimalSeparator, m_options.thousandsSeparator))
        return false;
    LGRPreferences* preferences = LGRPreferences::sharedPreferences();
    preferences->setQIFImportDateFormat(m_options.dateFormat);
    preferences->setQIFImportDecimalSeparator(m_options.decimalSeparator);
    preferences->setQIFImportThousandsSeparator(m_options.thousandsSeparator);
    preferences->setQIFImportZeroAmountsAsDeposits(m_options.zeroAmountsAsDeposits);
    preferences->setQIFImport_SwapOptions_Category(m_options.swapOptions_Category);
    preferences->setQIFImport_SwapOptions_ToFrom(m_options.swapOptions_ToFrom);
    preferences->setQIFImport_SwapOptions_Description(m_options.swapOptions_Description);
    // The unchecked cast holds because makeReader() of this class makes no other kind of reader.
    if (auto* reader = static_cast<LGRQIFImport*>(m_import.get())) {
        reader->setDateFormat(m_options.dateFormat);
        reader->setDecimalSeparator(preferences->QIFImportDecimalSeparator());
        reader->setThousandsSeparator(preferences->QIFImportThousandsSeparator());
        reader->setImportZeroAmountsAsDeposits(m_options.zeroAmountsAsDeposits);
        // A new document takes every category and every split line of the file.
        reader->setImportAllCategories(true);
        reader->setImportSplitLineItems(true);
        reader->setSwapOptions_Category(m_options.swapOptions_Category);
        reader->setSwapOptions_ToFrom(m_options.swapOptions_ToFrom);
        reader->setSwapOptions_Description(m_options.swapOptions_Description);
    }
    return true;
}

// changed follows the order of the arguments: 0 for category, 1 for toFrom, 2 for description.
void LGRQIFImportAccountsController::ImportOptions_SwapOptions(int changed)
{
    LGRImportOptionsSupport::swapOptions(
        m_options.swapOptions_Category, m_options.swapOptions_ToFrom, m_options.swapOptions_Description, changed);
}

// Sets the option only. The reader and the preferences learn of it when ImportOptions_OK() accepts
// the options, so Run() has to pass through prepareReader() again before parsing.
void LGRQIFImportAccountsController::chooseDateFormat(int32_t code)
{
    m_options.dateFormat = code;
}

bool LGRQIFImportAccountsController::prepareReader()
{
    // Any answer but 1 makes Run() drop the reader and stop without a document.
    return m_shell->runQIFOptions(*this) == 1;
}

// ---- Quicken for Mac and Quicken Essentials -----------------------------------------------------------------------

QString LGRQuickenImportAccountsController::chooseFileMessage() const
{
    return QCoreApplication::translate("LGRQuickenImportAccountsController", "Choose a Quicken for Mac document");
}

std::unique_ptr<LGRImport> LGRQuickenImportAccountsController::makeReader(const QString& path)
{
    // A null result makes Run() show the collected errors and stop.
    return LGRQuickenImport::importWithFile(path);
}

bool LGRQuickenImportAccountsController::parseFailed() const
{
    // The cast is not checked, so the reader in use must derive from LGRQuickenStoreImport. Run()
    // asks this only after parse(), when m_import is set.
    return static_cast<const LGRQuickenStoreImport*>(m_import.get())->parseFailed();
}

QString LGRQEMImportAccountsController::chooseFileMessage() const
{
    return QCoreApplication::translate("LGRQEMImportAccountsController", "Choose a Quicken Essentials for Mac document");
}

std::unique_ptr<LGRImport> LGRQEMImportAccountsController::makeReader(const QString& path)
{
    return LGRQEMImport::importWithFile(path);
}
