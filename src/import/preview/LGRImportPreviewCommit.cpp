// The commit: the marked entries become entries of the target account, with the types and categories they use, the
// account with its balance and its stored last date and check number, all written in one savepoint. A register that shows entries
// the file lacks would lose them at the next opening, so memory follows the database: on failure it is put back.

#include "import/preview/LGRImportPreviewController.h"

#include "document/LGRAccountsDocument.h"
#include "foundation/QKErrorController.h"
#include "foundation/QKSQLite3.h"
#include "model/LGRAccountEntrySplitLineItem.h"
#include "model/LGRAccountEntryType.h"
#include "model/LGRAccountFolder.h"
#include "model/LGRCategory.h"
#include "platform/LWClock.h"

#include <QCoreApplication>
#include <algorithm>

namespace {

// The categories the commit hands the document: a copy of the working tree without the categories the file named
// that the document lacks and that no entry to import (nor a descendant's) uses. The working tree itself stays as
// it is, so a commit that fails can be tried again.
LGRCategoryList keptCategories(LGRImportPreviewController& preview, LGRAccountsDocument& document,
    const QStringList& namedByFile, bool keepAll)
{
    LGRCategoryFamily copy([] { return LGRNewRandomIdee(); });
    for (const auto& category : preview.categories())
        copy.categories().append(category->copy());
    copy.recacheAllCategories();
    if (keepAll)
        return copy.categories();
    for (const QString& name : namedByFile) {
        const auto category = copy.categoryWithFullName(name);
        if (!category || document.categoryWithFullName(name))
            continue;
        if (preview.categoryIsInUse(category.get()) || preview.categoryChildrenAreInUse(category.get()))
            continue;
        if (const auto parent = category->parent())
            parent->removeChild(category);
        else
            copy.categories().removeOne(category);
        copy.recacheAllCategories();
    }
    return copy.categories();
}

} // namespace

bool LGRImportPreviewController::Import_OK()
{
    if (m_committed)
        return true; // a preview commits at most once
    if (refuseLockedAccount())
        return false;
    sqlite3* db = m_document->database();
    if (!db)
        return false;
    const QKErrorItem scope = QKErrors::beginErrorScopeDetails(QStringLiteral("importing"));
    const double now = LWClock::timeIntervalSinceReferenceDate();

    // The account's new entries: copies with fresh identities. The preview's own entries keep theirs until the
    // write succeeded.
    LGRAccountEntryList made;
    made.reserve(m_entriesToImport.size());
    for (const auto& entry : std::as_const(m_entriesToImport)) {
        auto copy = LGRAccountEntry::entryWithEntry(*entry);
        copy->setIdee(m_document->nextIdee());
        copy->setLinkedExchangedAmount(copy->amount());
        for (const auto& line : copy->splitLineItems())
            line->setExchangedAmount(line->amount());
        copy->setIsImported(true);
        copy->setModifiedDates(now);
        copy->setCreatedDate(now);
        made.append(copy);
    }
    LGRAccountEntryTypeList usedTypes;
    for (const auto& type : std::as_const(m_types)) {
        const bool used = std::any_of(m_entriesToImport.cbegin(), m_entriesToImport.cend(),
            [&](const auto& entry) { return entry->type() == type->idee(); });
        if (used)
            usedTypes.append(type);
    }
    const LGRCategoryList categories
        = keptCategories(*this, *m_document, m_savedImportedCategoryNames, m_account->QIFImportAllCategories());

    // What the writers read from memory is put in place, and everything is taken back when the write fails.
    const LGRAccountEntryTypeList previousTypes = m_account->types();
    const LGRCategoryList previousCategories = m_document->categories();
    const int32_t previousLastEntryDate = m_account->lastEntryDate();
    const int32_t previousLastCheckNumber = m_account->lastCheckNumber();
    const QList<QVariantMap> previousPreferences = m_document->accountPreferences();
    const std::shared_ptr<LGRAccountFolder> folder = m_account->folder();
    const qsizetype previousEntryCount = m_account->entries().size();
    const qsizetype previousFolderCount = folder ? folder->entries().size() : 0;

    m_account->types().append(usedTypes);
    std::stable_sort(m_account->types().begin(), m_account->types().end(),
        [](const auto& a, const auto& b) { return a->nameIsGreaterThan(*b) < 0; });
    m_document->categories() = categories;
    m_document->recacheAllCategories();
    for (const auto& entry : std::as_const(made))
        m_account->addNewEntry(entry); // into the selected folder too, which the entries' rows name
    m_account->setLastEntryDate(m_lastEntryDate);
    m_account->setLastCheckNumber(m_lastCheckNumber);
    // The account's row carries its balance: it is written with the new entries counted, not the balance from
    // before them.
    m_account->cacheRunningBalances();
    QVariantMap& preferences = m_document->accountPreferencesForAccountWithIdee(m_account->idee());
    preferences.insert(QStringLiteral("lastEntryDate"), m_lastEntryDate);
    preferences.insert(QStringLiteral("lastCheckNumber"), m_lastCheckNumber);

    const bool written = QKWithSavepoint(db, "Import_OK", [&] {
        return m_account->writeToSQLite3(db) && m_document->categories_Save(db)
            && m_document->writeNewEntriesToSQLite3(made, db) && m_document->accountPreferences_Save(db);
    });
    if (!written) {
        m_account->types() = previousTypes;
        m_document->categories() = previousCategories;
        m_document->recacheAllCategories();
        m_account->entries().resize(previousEntryCount);
        if (folder)
            folder->entries().resize(previousFolderCount);
        m_account->setLastEntryDate(previousLastEntryDate);
        m_account->setLastCheckNumber(previousLastCheckNumber);
        m_account->cacheRunningBalances();
        m_document->accountPreferences() = previousPreferences;
        QKErrors::addErrorNamedDetails(QStringLiteral("unableToImport"),
            QCoreApplication::translate("LGRImportPreviewController",
                "The entries could not be written to the document. Nothing was imported into \"%1\".")
                .arg(m_account->name()));
        QKErrors::endErrorScope(scope);
        return false;
    }
    QKErrors::endErrorScope(scope);

    for (qsizetype i = 0; i < made.size(); ++i) {
        const auto& entry = m_entriesToImport.at(i);
        entry->setIdee(made.at(i)->idee());
        entry->setAccount(m_account);
        entry->setIsImported(true);
        entry->setModifiedDates(now);
        entry->setCreatedDate(now);
    }
    m_types = usedTypes;
    m_committed = true;
    m_committedEntries = made;
    if (m_interface)
        m_interface->updateLastModifiedDate(*m_document);
    return true;
}
