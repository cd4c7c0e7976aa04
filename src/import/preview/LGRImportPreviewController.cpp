// The preview's set-up, run and building: a reader's result becomes import entries of the target account, in date
// order, with their types, categories, split lines and import identifications.

#include "import/preview/LGRImportPreviewController.h"

#include "document/LGRAccountsDocument.h"
#include "foundation/LGRCurrency.h"
#include "foundation/QKErrorController.h"
#include "foundation/QKNSDateAdditions.h"
#include "foundation/QKRounding.h"
#include "import/readers/LGRImport.h"
#include "import/readers/LGRImportTextValues.h"
#include "model/LGRAccountEntrySplitLineItem.h"
#include "model/LGRAccountEntryType.h"
#include "model/LGRCategory.h"
#include "model/LGRImportIdentificationData.h"
#include "model/LGRModelSupport.h"
#include "platform/LWClock.h"

#include <QCoreApplication>
#include <algorithm>
#include <cmath>

namespace K = LGRImportKeys;

LGRImportPreviewController::LGRImportPreviewController()
    : m_categories([this] { return m_document ? m_document->nextIdee() : LGRNewRandomIdee(); })
{
}

LGRImportPreviewController::~LGRImportPreviewController() = default;

void LGRImportPreviewController::setAccount(LGRAccount* account)
{
    m_account = account;
    if (account) {
        m_lastCheckNumber = account->lastCheckNumber();
        m_lastEntryDate = account->lastEntryDate();
    }
}

QString LGRImportPreviewController::windowTitle() const
{
    return QStringLiteral("%1  %2").arg(QCoreApplication::translate("LGRImportPreviewController", "Importing From:"),
        m_import ? m_import->sourceName() : QString());
}

int32_t LGRImportPreviewController::Run()
{
    const int index = LGRImportSteps::walk({ [this] { return Import_Run(); } });
    UnRun();
    return index < 0 ? 2 : 1;
}

bool LGRImportPreviewController::refuseLockedAccount() const
{
    if (m_account && m_document && m_account->authenticated())
        return false;
    const QKErrorItem scope = QKErrors::beginErrorScopeDetails(QStringLiteral("importing"));
    QKErrors::addErrorNamedDetails(QStringLiteral("unableToImport"),
        m_account ? QCoreApplication::translate("LGRImportPreviewController",
            "The account \"%1\" is locked. Open it with its password before importing into it.")
                        .arg(m_account->name())
                  : QCoreApplication::translate("LGRImportPreviewController", "There is no account to import into."));
    QKErrors::endErrorScope(scope);
    return true;
}

int32_t LGRImportPreviewController::Import_Run()
{
    // Before anything is parsed: the lists, the duplicate scan and the replace offer would read and rewrite the
    // entries of an account the user has not opened.
    if (!m_import || refuseLockedAccount()) {
        if (m_interface)
            m_interface->displayErrors();
        return 0;
    }
    m_dateFormatToChoose.reset();
    QVariantMap result = m_import->parse();
    // Fields the reader cannot tell apart: every question after this one (a date format for a column that holds
    // whole rows, amounts that are no numbers) would be about a misreading, so this is said first, and alone.
    if (const QString reason = result.value(K::fieldsNotRead).toString(); !reason.isEmpty()) {
        result.clear();
        if (m_interface)
            m_interface->showFieldsNotRead(m_import->sourceName(), reason);
        return 0;
    }
    // Dates that two formats read as different days: which the file means, only the person knows. Nothing is shown
    // until the person says; the chosen format shows the entries as read, another goes back to the options with it.
    if (const QVariantMap twoWays = result.value(K::dateFormatsReadingEveryDate).toMap();
        !twoWays.isEmpty() && m_import->readsDatesByFormat()) {
        QList<int32_t> codes;
        for (const QVariant& code : twoWays.value(K::codes).toList())
            if (LGRImportTextValues::isValidDateFormatCode(code.toInt()))
                codes << code.toInt();
        if (codes.size() == 2) {
            const int32_t chosen = m_import->chosenDateFormatCode();
            const QStringList doubts = result.value(K::dateFormatDoubts).toStringList();
            const int32_t index = m_interface ? m_interface->chooseDateFormat(m_import->sourceName(), doubts, codes,
                                      twoWays.value(K::example).toString(), chosen)
                                              : -1;
            if (index != 0 && index != 1)
                return 0;
            const int32_t code = codes.at(index);
            m_import->settleChosenDateFormat(code);
            if (chosen < 0 || code % 10 != chosen % 10) {
                m_dateFormatToChoose = code;
                return 2;
            }
            // The format chosen is the one the file was read in: its entries stand, and what was said of the
            // format is answered.
            result.remove(K::dateFormatsReadingEveryDate);
            result.remove(K::dateFormatDoubts);
        }
    }
    // Dates that name no day in the chosen format where another reads every one: the dates that could be read may
    // well be read on the wrong days too ("1/11/2026" as 11 January), so nothing is shown until the file is read in a
    // format that fits it. The person may go back to the options with that format chosen.
    if (const auto fitting = result.constFind(K::dateFormatReadingEveryDate);
        fitting != result.constEnd() && m_import->readsDatesByFormat()
        && LGRImportTextValues::isValidDateFormatCode(fitting->toInt())) {
        const int32_t code = fitting->toInt();
        const QStringList doubts = result.value(K::dateFormatDoubts).toStringList();
        result.clear();
        if (m_interface
            && m_interface->offerDateFormat(m_import->sourceName(), doubts, LGRImportTextValues::patternOfCode(code))
                == 1) {
            m_dateFormatToChoose = code;
            return 2;
        }
        return 0;
    }
    if (!Import_Init(std::move(result)))
        return 0;
    // The date format first: going back to choose another mends what the alerts after it would name.
    if ((!m_dateFormatDoubts.isEmpty() || (m_import->readsDatesByFormat() && hasEarlyDates())) && m_interface
        && m_interface->runDateFormatAlert(m_dateFormatDoubts) == 1)
        return 2;
    const QStringList sentences = unreadableValues();
    const QStringList notes = readingNotes();
    if ((!sentences.isEmpty() || !notes.isEmpty()) && m_interface)
        m_interface->showUnreadableValuesAlert(sentences, notes);
    if (needsReviewAlert() && m_interface)
        m_interface->showReviewAlert();
    const int32_t code = m_interface ? m_interface->runModal(*this) : 0;
    return code == 2 ? 2 : 1;
}

void LGRImportPreviewController::UnRun()
{
    m_entries.clear();
    m_entriesToImport.clear();
    m_types.clear();
    m_categories.categories().clear();
    m_categories.recacheAllCategories();
    m_savedImportedCategoryNames.clear();
    m_unreadable.clear();
    m_notes.clear();
    m_fileNotes.clear();
    m_dateFormatDoubts.clear();
    m_formerDigests.clear();
}

namespace {

// The list under the key, taken out of the map: when nothing else shares them, the list and its elements are then
// owned by the caller alone and go as soon as it lets them go.
QVariantList takeList(QVariantMap& map, const QString& key)
{
    QVariant value = map.take(key);
    QVariantList list = value.toList();
    value = QVariant();
    return list;
}

} // namespace

bool LGRImportPreviewController::Import_Init(QVariantMap result)
{
    if (refuseLockedAccount())
        return false;
    const double now = LWClock::timeIntervalSinceReferenceDate();
    const int32_t today = QKNSDateAdditions::dateNumber(LWClock::now());

    m_types.clear();
    for (const QVariant& value : result.value(K::types).toList()) {
        const QVariantMap type = value.toMap();
        const bool deposit = type.value(K::isDeposit).toBool();
        const QString name = type.value(K::name).toString();
        typeForEntry(name, deposit); // made only when neither the account nor the import has it
    }
    std::stable_sort(
        m_types.begin(), m_types.end(), [](const auto& a, const auto& b) { return a->nameIsGreaterThan(*b) < 0; });

    // A working copy of the document's tree: same identities, new objects, so nothing the preview adds reaches the
    // document before the commit.
    LGRCategoryList& working = m_categories.categories();
    working.clear();
    for (const auto& category : m_document->categories())
        working.append(category->copy());
    m_categories.recacheAllCategories();
    const QStringList names = result.value(K::categories).toStringList();
    for (const QString& name : names)
        if (!name.isEmpty() && !categoryWithFullName(name))
            addCategoryWithFullName(name);
    if (result.contains(K::categories))
        m_savedImportedCategoryNames = names;

    m_entries.clear();
    m_unreadable.clear();
    m_notes.clear();
    m_formerDigests.clear();
    m_fileNotes = result.value(K::readingNotes).toStringList();
    m_dateFormatDoubts = result.value(K::dateFormatDoubts).toStringList();
    // The entries to import are taken out of the result and the rest of it let go (a QIF result lists every entry
    // twice, in its account and among all entries); each dictionary then goes as soon as its entry is made, so a
    // large file never holds all its dictionaries and all its entries at once.
    QVariantList entries;
    if (m_import && m_import->importAccount() >= 0) {
        QVariantList accounts = takeList(result, K::accounts);
        const int32_t index = m_import->importAccount();
        if (index < accounts.size()) {
            QVariantMap account = accounts[index].toMap();
            accounts.clear();
            entries = takeList(account, K::entries);
            noteForeignCurrency(account.value(K::currency).toString().trimmed());
        }
    } else {
        entries = takeList(result, K::entries);
    }
    result.clear();
    m_entries.reserve(entries.size());
    for (QVariant& value : entries) {
        const QVariantMap dictionary = value.toMap();
        value = QVariant();
        m_entries.append(makeEntry(dictionary, today, now));
    }
    entries.clear();

    std::stable_sort(
        m_entries.begin(), m_entries.end(), [](const auto& a, const auto& b) { return a->dateIsGreaterThan(*b) < 0; });
    std::stable_sort(
        working.begin(), working.end(), [](const auto& a, const auto& b) { return a->nameIsGreaterThan(*b) < 0; });
    m_categories.recacheAllCategories();
    m_entriesToImport.clear();
    for (const auto& entry : std::as_const(m_entries)) {
        entry->setImport(!m_unreadable.contains(entry.get()));
        if (entry->import())
            m_entriesToImport.append(entry);
    }
    if (!m_import || m_import->findDuplicates())
        Import_DoNotImportPotentialDuplicates();
    return true;
}

void LGRImportPreviewController::noteForeignCurrency(const QString& code)
{
    if (code.isEmpty() || !m_account)
        return;
    // An account without a currency of its own keeps its amounts in the document's.
    const std::shared_ptr<LGRCurrency> own = m_account->currency() ? m_account->currency() : m_document->currency();
    if (!own || own->code().compare(code, Qt::CaseInsensitive) == 0)
        return;
    m_fileNotes << QCoreApplication::translate("LGRImportPreviewController",
        "The statement gives its amounts in %1, but the account \"%2\" keeps its amounts in %3. They are imported as "
        "they stand, as amounts in %3, without conversion.")
                       .arg(code, m_account->name(), own->code());
}

std::shared_ptr<LGRAccountEntryType> LGRImportPreviewController::typeForEntry(const QString& name, bool deposit)
{
    if (auto found = deposit ? DepositTypeWithName(name) : DebitTypeWithName(name))
        return found;
    if (auto found = deposit ? m_account->depositEntryTypeForName(name) : m_account->debitEntryTypeForName(name))
        return found;
    auto made = std::make_shared<LGRAccountEntryType>();
    made->setName(name);
    made->setIsDeposit(deposit);
    made->setIdee(m_document->nextIdee());
    made->setModifiedDate(LWClock::timeIntervalSinceReferenceDate());
    m_types.append(made);
    return made;
}

std::shared_ptr<LGRCategory> LGRImportPreviewController::categoryForName(const QString& name)
{
    if (name.isEmpty())
        return nullptr;
    if (auto found = categoryWithFullName(name))
        return found;
    return addCategoryWithFullName(name);
}

std::shared_ptr<LGRImportEntry> LGRImportPreviewController::makeEntry(const QVariantMap& e, int32_t today, double now)
{
    const auto found = [&e](const QString& key) -> const QVariant* {
        const auto it = e.constFind(key);
        return it == e.constEnd() ? nullptr : &it.value();
    };
    auto entry = LGRImportEntry::importEntry();
    entry->setImportPreview(this);
    if (const QVariant* date = found(K::date))
        entry->setDate(date->toInt()); // a negative date is ignored and stays 0
    if (const QVariant* amount = found(K::amount))
        entry->setAmount(amount->toDouble());
    const QVariant* isDeposit = found(K::isDeposit);
    if (isDeposit) {
        if (isDeposit->toBool())
            entry->setIsDeposit(true);
        else
            entry->setIsDebit(true);
    }
    if (const QVariant* text = found(K::toFrom))
        entry->setToFrom(text->toString());
    if (const QVariant* text = found(K::description))
        entry->setDescription(text->toString());
    if (const QVariant* text = found(K::notes))
        entry->setNotes(text->toString());
    if (const QVariant* category = found(K::category))
        entry->setActualCategory(categoryForName(category->toString()));
    else
        entry->setActualCategory(nullptr);
    if (const QVariant* type = found(K::type))
        entry->setActualType(typeForEntry(type->toString(), entry->isDeposit()));
    if (const QVariant* number = found(K::number)) {
        entry->setCheckNumber(number->toInt());
        if (entry->isDebit() && number->toInt() >= 1)
            entry->setIsCheck(true);
    }
    if (const QVariant* flag = found(K::cleared))
        entry->setCleared(flag->toBool());
    if (const QVariant* flag = found(K::taxDeductible))
        entry->setTaxDeductible(flag->toBool());
    if (const QVariant* flag = found(K::voidKey))
        entry->setVoid(flag->toBool());
    if (const QVariant* splits = found(K::splits)) {
        for (const QVariant& value : splits->toList()) {
            const QVariantMap split = value.toMap();
            const auto category = categoryForName(split.value(K::category).toString());
            const double amount = QKRoundToCents(split.value(K::amount).toDouble());
            entry->addSplitLineItem(
                std::make_shared<LGRAccountEntrySplitLineItem>(category ? category->idee() : LGRNewRandomIdee(),
                    split.value(K::description).toString(), QStringLiteral(""), amount, amount, entry.get()));
        }
    }
    LGRImportIdentificationData identification;
    const QVariant* version = found(K::version);
    identification.setVersion(version ? version->toInt() : 0);
    identification.setImportedDate(today);
    identification.setOriginalDate(entry->date());
    identification.setOriginalAmount(QKRoundToCents(entry->amount()));
    const QVariant* digest = found(K::digest);
    identification.setOriginalDataHash(digest ? digest->toByteArray() : QByteArray());
    entry->setImportIdentificationData(&identification);
    if (const QVariant* former = found(K::formerDigest))
        m_formerDigests.insert(entry.get(), former->toByteArray());
    const QVariant* unreadableValue = found(K::unreadable);
    const QVariant* notesValue = found(K::readingNotes);
    QStringList unreadable = unreadableValue ? unreadableValue->toStringList() : QStringList();
    QStringList notes = notesValue ? notesValue->toStringList() : QStringList();
    const auto about = [&entry] { return !entry->toFrom().isEmpty() ? entry->toFrom() : entry->description(); };
    // An entry without a date cannot be placed among the others, nor in a report's dates: it is named, whatever
    // reader made it, and marked only once the person gives it one.
    if (unreadable.isEmpty() && entry->date() == 0)
        unreadable << LGRImportSupport::missingValuesSentence(about(), true, false);
    if (const QVariant* amount = found(K::amount)) {
        const double value = amount->toDouble();
        if (std::fabs(value - QKRoundToCents(value)) > 1e-9 * std::max(1.0, std::fabs(value)))
            notes << QCoreApplication::translate("LGRImportPreviewController",
                "The amount %1 of the entry \"%2\" is written beyond the cent and is rounded to %3.")
                         .arg(QString::number(value, 'g', QLocale::FloatingPointShortest), about(),
                             QString::number(QKRoundToCents(value), 'f', 2));
    }
    if (!unreadable.isEmpty())
        m_unreadable.insert(entry.get(), unreadable);
    if (!notes.isEmpty())
        m_notes.insert(entry.get(), notes);
    entry->setIdee(m_document->nextIdee());
    // Equal stamps: an entry the user has not changed brings nothing to the preferred lists.
    entry->setCreatedDate(now);
    entry->setModifiedDates(now);
    entry->setImport(true);
    return entry;
}

QStringList LGRImportPreviewController::unreadableValues() const
{
    QStringList sentences;
    for (const auto& entry : m_entries)
        sentences << m_unreadable.value(entry.get());
    return sentences;
}

QStringList LGRImportPreviewController::readingNotes() const
{
    QStringList notes = m_fileNotes;
    for (const auto& entry : m_entries)
        notes << m_notes.value(entry.get());
    return notes;
}

bool LGRImportPreviewController::hasEarlyDates() const
{
    for (const auto& entry : m_entries)
        if (!m_unreadable.contains(entry.get()))
            return entry->date() < 19700101;
    return false;
}

bool LGRImportPreviewController::needsReviewAlert() const
{
    // Entries left unmarked because their values could not be read were named already; only the others count.
    LGRImportEntryList readable;
    for (const auto& entry : m_entries)
        if (!m_unreadable.contains(entry.get()))
            readable.append(entry);
    if (m_entriesToImport.size() >= readable.size() || readable.isEmpty())
        return false;
    bool last = readable.first()->import();
    int changes = 0;
    for (const auto& entry : std::as_const(readable)) {
        if (entry->import() != last) {
            last = entry->import();
            if (++changes == 2)
                return true;
        }
    }
    return false;
}
