/*
 * Looks up, creates and replaces the document's categories, currencies and check payees, mostly by
 * linear search over its in-memory lists. Category lookups by identity or full name go through a
 * flattened cache built from the m_categories tree, and the list of full names is derived from
 * that cache in turn, so code that changes the tree has to recache before the next lookup. Adding
 * or substituting a category changes memory first and SQLite second. The default categories and
 * currencies are read from bundled property lists and handed back without being placed in the
 * document's own lists.
 */
#include "document/LGRAccountsDocument.h"
#include "document/LGRCategoryBatchWrites.h"

#include "foundation/LGRCurrency.h"
#include "foundation/QKLog.h"
#include "foundation/QKNSDateAdditions.h"
#include "foundation/QKNSLocaleAdditions.h"
#include "model/LGRAccount.h"
#include "model/LGRAccountEntry.h"
#include "model/LGRAccountEntrySplitLineItem.h"
#include "model/LGRAccountFolder.h"
#include "model/LGRCategory.h"
#include "model/LGRCheckAddress.h"
#include "model/LGRCheckTo.h"
#include "model/recurring/LGRAccountSchedule.h"
#include "platform/LWBundle.h"
#include "platform/LWClock.h"
#include "platform/LWPropertyList.h"

#include <QCoreApplication>
#include <QLocale>

#include <algorithm>

namespace {

// Makes a new object on each call, so two results are never the same currency to currencyIsInUse,
// which compares pointers.
std::shared_ptr<LGRCurrency> usDollar()
{
    return std::make_shared<LGRCurrency>(QStringLiteral("USD"), QStringLiteral("US Dollar"), QStringLiteral("$"), true,
        QStringLiteral(","), QStringLiteral("."), 1.0, QKNSDateAdditions::dateNumber(LWClock::now()));
}

// Schedules are passed in here as entries too. An entry whose own category differs still counts
// when one of its split lines carries the identity.
bool entryUsesCategory(const LGRAccountEntry& entry, const UIID& idee)
{
    if (entry.category() == idee)
        return true;
    for (const auto& item : entry.splitLineItems())
        if (item->category() == idee)
            return true;
    return false;
}

} // namespace

// ---- Categories --------------------------------------------------------------------------------------------------

const QList<std::shared_ptr<LGRCategory>>& LGRAccountsDocument::allCategories()
{
    // Built on first use. The reference points at the cache itself, so a caller that iterates over
    // it must not trigger a recache, for instance by adding a category, until it has finished.
    if (!m_allCategories)
        recacheAllCategories();
    return *m_allCategories;
}

const QList<std::shared_ptr<LGRCategory>>& LGRAccountsDocument::recacheAllCategories()
{
    // The names are derived from the list rebuilt below. Dropping them here makes
    // allCategoriesFullNames compute them again on its next call instead of serving the old ones.
    m_allCategoriesFullNames.reset();
    QList<std::shared_ptr<LGRCategory>> list;
    // This only saves regrowth while appending; it sets no limit on the number of categories.
    list.reserve(2500);
    for (const auto& category : std::as_const(m_categories)) {
        list.append(category);
        list.append(category->allChildren());
    }
    m_allCategories = list;
    return *m_allCategories;
}

const QStringList& LGRAccountsDocument::allCategoriesFullNames()
{
    if (!m_allCategoriesFullNames) {
        QStringList names;
        for (const auto& category : allCategories())
            names.append(category->fullName());
        m_allCategoriesFullNames = names;
    }
    return *m_allCategoriesFullNames;
}

std::shared_ptr<LGRCategory> LGRAccountsDocument::categoryWithIdee(const UIID& idee)
{
    // A null creator marks an identity that was never assigned, so it must not match a category
    // that also lacks one.
    if (idee.creator == QKNullCreator)
        return nullptr;
    for (const auto& category : allCategories())
        if (category->idee() == idee)
            return category;
    return nullptr;
}

std::shared_ptr<LGRCategory> LGRAccountsDocument::categoryWithName(const QString& name) const
{
    // Searches from the tree's top-level list and not from the cache, so it does not depend on a
    // recache.
    return LGRCategory::categoryWithNameInList(m_categories, name);
}

std::shared_ptr<LGRCategory> LGRAccountsDocument::categoryWithFullName(const QString& fullName)
{
    if (fullName.isNull())
        return nullptr;
    // An exact match anywhere in the list beats one that differs in case. With "Food:Tea" and
    // "food:tea" both present, asking for "food:tea" gives the second even though the first is met
    // earlier; "FOOD:TEA" falls through to the second loop and gives the first.
    for (const auto& category : allCategories())
        if (category->fullName() == fullName)
            return category;
    for (const auto& category : allCategories())
        if (category->fullName().compare(fullName, Qt::CaseInsensitive) == 0)
            return category;
    return nullptr;
}

// Walks down the levels that exist and creates the rest, storing each as it is made. For
// "Food:Drinks:Tea" with only "Food" present, the walk stops at index 1, then the last loop makes
// "Drinks" under "Food" and "Tea" under "Drinks", and "Tea" is returned. The result is null for an
// empty name or when no identity can be made.
std::shared_ptr<LGRCategory> LGRAccountsDocument::addCategoryWithFullName(const QString& fullName)
{
    if (fullName.isEmpty())
        return nullptr;
    // This lookup falls back to ignoring case, so a path differing only in case returns the
    // existing category and creates nothing.
    if (auto existing = categoryWithFullName(fullName))
        return existing;
    const QStringList components = fullName.split(QLatin1Char(':'));
    sqlite3* db = database();
    std::shared_ptr<LGRCategory> start = categoryWithName(components.first());
    // start stays on the top-level category so its children can be sorted at the end, while
    // current moves down. index is the next component to find or create.
    std::shared_ptr<LGRCategory> current = start;
    qsizetype index = 1;
    if (current) {
        while (index < components.size()) {
            auto child = current->childWithName(components.at(index));
            if (!child)
                break;
            current = child;
            ++index;
        }
    } else {
        auto made = LGRCategory::category();
        made->setName(components.first());
        made->setIdee(nextIdee());
        if (made->idee().creator == QKNullCreator)
            return nullptr; // no identity could be made (the error is collected): nothing is created
        made->setModifiedDate(LWClock::timeIntervalSinceReferenceDate());
        m_categories.append(made);
        // A failed write is only logged: the category stays in memory and is still returned to the
        // caller.
        if (!db || !made->writeToSQLite3(db))
            QKLog(QStringLiteral("addCategoryWithFullName:  the category \"%1\" was not stored").arg(made->name()));
        // The comparison result is read as a three-way value, negative meaning that a comes before
        // b. Only a new top-level category needs this sort; deeper levels are ordered by
        // sortChildren.
        std::stable_sort(m_categories.begin(), m_categories.end(),
            [](const auto& a, const auto& b) { return a->nameIsGreaterThan(*b) < 0; });
        start = current = made;
    }
    for (; index < components.size(); ++index) {
        auto made = LGRCategory::category();
        made->setName(components.at(index));
        made->setIdee(nextIdee());
        if (made->idee().creator == QKNullCreator) {
            // The levels made so far stay (they are stored); the one asked for could not be made.
            start->sortChildren();
            recacheAllCategories();
            return nullptr;
        }
        made->setModifiedDate(LWClock::timeIntervalSinceReferenceDate());
        current->addChild(made);
        if (!db || !made->writeToSQLite3(db))
            QKLog(QStringLiteral("addCategoryWithFullName:  the category \"%1\" was not stored").arg(made->name()));
        current = made;
    }
    start->sortChildren();
    // The lookup at the top has already filled the cache, so without this categoryWithIdee would
    // not find the new levels.
    recacheAllCategories();
    return current;
}

// Gives the path of every level from the top down: "Food:Drinks:Tea" becomes "Food", "Food:Drinks"
// and "Food:Drinks:Tea".
QStringList LGRAccountsDocument::categoryFullNamesInString(const QString& text)
{
    QStringList names;
    QString path;
    for (const QString& component : categoryNamesInString(text)) {
        path = path.isEmpty() ? component : path + QLatin1Char(':') + component;
        names.append(path);
    }
    return names;
}

QStringList LGRAccountsDocument::categoryNamesInString(const QString& text)
{
    // Empty parts are dropped, so ":Food::Tea" yields just "Food" and "Tea".
    return text.split(QLatin1Char(':'), Qt::SkipEmptyParts);
}

// Answers for this one category by identity, over entries and schedules of all accounts. Use of
// its children is not counted; categoryChildrenAreInUse asks about those.
bool LGRAccountsDocument::categoryIsInUse(const LGRCategory* category)
{
    if (!category)
        return false;
    const UIID idee = category->idee();
    for (const auto& account : std::as_const(m_accounts)) {
        for (const auto& entry : account->allEntries())
            if (entryUsesCategory(*entry, idee))
                return true;
        for (const auto& schedule : account->schedules())
            if (entryUsesCategory(*schedule, idee))
                return true;
    }
    return false;
}

bool LGRAccountsDocument::categoryChildrenAreInUse(const LGRCategory* category)
{
    if (!category)
        return false;
    for (const auto& child : category->allChildren())
        if (categoryIsInUse(child.get()))
            return true;
    return false;
}

// Moves every use of oldIdee in entries, schedules and their split lines to newIdee, then writes
// the changed records. When it returns false, the objects in memory have still been changed.
bool LGRAccountsDocument::substituteCategoryIdeeForCategoryIdee(const UIID& newIdee, const UIID& oldIdee)
{
    LGREntryList changed;
    LGRAccountScheduleList changedSchedules;
    sqlite3* db = database();
    for (const auto& account : std::as_const(m_accounts)) {
        for (const auto& entry : account->allEntries()) {
            // One flag per entry keeps the write list free of duplicates: an entry that matches in
            // its own category and in two split lines is appended once.
            bool touched = false;
            for (const auto& item : entry->splitLineItems()) {
                if (item->category() == oldIdee) {
                    item->setCategory(newIdee);
                    touched = true;
                }
            }
            if (entry->category() == oldIdee) {
                entry->setCategory(newIdee);
                touched = true;
            }
            if (touched)
                changed.append(entry);
        }
        for (const auto& schedule : account->schedules()) {
            bool touched = false;
            for (const auto& item : schedule->splitLineItems()) {
                if (item->category() == oldIdee) {
                    item->setCategory(newIdee);
                    touched = true;
                }
            }
            if (schedule->category() == oldIdee) {
                schedule->setCategory(newIdee);
                touched = true;
            }
            if (touched) {
                schedule->setModifiedDate(LWClock::timeIntervalSinceReferenceDate());
                changedSchedules.append(schedule);
            }
        }
    }
    // Written together: a category used across many schedules would otherwise cost a whole write of each.
    const bool ok = changedSchedules.isEmpty() || (db && LGRWriteScheduleCategoriesSQLite3(changedSchedules, db));
    // The call stands to the left of && so that the entries are written even when writing the
    // schedules failed. Swapping the operands would skip them.
    return LGRUpdateEntryCategoriesSQLite3(*this, changed, db) && ok;
}

QList<std::shared_ptr<LGRCategory>> LGRAccountsDocument::defaultCategories()
{
    QList<std::shared_ptr<LGRCategory>> list;
    const QString path = LWBundle::pathForResource(QStringLiteral("categories"), QStringLiteral("plist"));
    if (path.isEmpty())
        return list;
    // A missing or unreadable property list gives an empty list, not an error.
    const std::optional<QVariantMap> root = LWPropertyList::dictionaryFromFile(path, LWPropertyList::Strict);
    if (!root)
        return list;
    for (const QVariant& item : root->value(QStringLiteral("categories")).toList()) {
        if (item.typeId() != QMetaType::QVariantMap)
            continue;
        auto category = LGRCategory::categoryWithDictionary(item.toMap());
        if (!category)
            continue;
        // Identities are drawn for the parent first and then for its children, before the category
        // is handed out.
        category->setIdee(nextIdee());
        for (const auto& child : category->allChildren())
            child->setIdee(nextIdee());
        list.append(category);
    }
    return list;
}

// ---- Currencies --------------------------------------------------------------------------------------------------

std::shared_ptr<LGRCurrency> LGRAccountsDocument::currency()
{
    // The fallback is not kept in m_currency, so without a currency each call returns a different
    // object.
    if (!m_currency)
        return usDollar();
    return m_currency;
}

std::shared_ptr<LGRCurrency> LGRAccountsDocument::currencyWithCode(const QString& code)
{
    if (code.isNull())
        return nullptr;
    for (const auto& currency : std::as_const(m_currencies))
        if (currency->code().compare(code, Qt::CaseInsensitive) == 0)
            return currency;
    return nullptr;
}

// Compares objects, not codes: a second currency object with the same code does not count as in
// use.
bool LGRAccountsDocument::currencyIsInUse(const LGRCurrency* currency) const
{
    for (const auto& account : m_accounts)
        if (account->currency().get() == currency)
            return true;
    return false;
}

QString LGRAccountsDocument::localCurrencyCode()
{
    const QString code = QKNSLocaleAdditions::systemLocaleFacts().currencyCode;
    // Turns an empty code into a null string, which is what currencyWithCode tests for.
    return code.isEmpty() ? QString() : code;
}

// Tries the local currency, then USD, then the first in the list. With GBP and JPY listed and a
// local code of EUR, the result is GBP. An empty list first receives a blank currency, which is
// why first() below always has an element.
std::shared_ptr<LGRCurrency> LGRAccountsDocument::chooseBaseCurrency()
{
    const QString local = localCurrencyCode();
    std::shared_ptr<LGRCurrency> chosen = local.isEmpty() ? nullptr : currencyWithCode(local);
    if (!chosen)
        chosen = currencyWithCode(QStringLiteral("USD"));
    if (!chosen && m_currencies.isEmpty()) {
        chosen = std::make_shared<LGRCurrency>();
        m_currencies.append(chosen);
    }
    return chosen ? chosen : m_currencies.first();
}

QList<std::shared_ptr<LGRCurrency>> LGRAccountsDocument::defaultCurrencies()
{
    const QStringList languages = QLocale::system().uiLanguages();
    return defaultCurrenciesNamedIn(languages.isEmpty() ? QLocale::system().name() : languages.first());
}

QList<std::shared_ptr<LGRCurrency>> LGRAccountsDocument::defaultCurrenciesNamedIn(const QString& language)
{
    // Every currency is named in the one language, the local one and the others alike.
    const auto currencyDisplayName
        = [&language](const QString& code) { return QKNSLocaleAdditions::currencyDisplayName(language, code); };
    QList<std::shared_ptr<LGRCurrency>> list;
    const QString path = LWBundle::pathForResource(QStringLiteral("currencies"), QStringLiteral("plist"));
    if (!path.isEmpty()) {
        if (const auto root = LWPropertyList::dictionaryFromFile(path, LWPropertyList::Strict)) {
            for (const QVariant& item : root->value(QStringLiteral("currencies")).toList()) {
                if (item.typeId() != QMetaType::QVariantMap)
                    continue;
                auto currency = std::make_shared<LGRCurrency>(item.toMap());
                // The description from the property list stays when the language has no name for
                // the code.
                const QString name = currencyDisplayName(currency->code());
                if (!name.isEmpty())
                    currency->setDescription(name);
                list.append(currency);
            }
        }
    }
    // Sorting comes before the local currency is looked up, so a local currency missing from the
    // property list is appended at the end and not placed by code.
    std::stable_sort(
        list.begin(), list.end(), [](const auto& a, const auto& b) { return a->codeIsGreaterThan(*b) < 0; });
    // Guarantees at least one currency when the property list is missing or holds no usable item.
    if (list.isEmpty()) {
        auto dollar = usDollar();
        const QString name = currencyDisplayName(QStringLiteral("USD"));
        if (!name.isEmpty())
            dollar->setDescription(name);
        list.append(dollar);
    }
    const QString localCode = localCurrencyCode();
    if (localCode.isEmpty())
        return list;
    std::shared_ptr<LGRCurrency> local;
    for (const auto& currency : std::as_const(list))
        if (currency->code().compare(localCode, Qt::CaseInsensitive) == 0)
            local = currency;
    const QString localName = currencyDisplayName(localCode);
    if (local) {
        if (!localName.isEmpty())
            local->setDescription(localName);
    } else {
        local = std::make_shared<LGRCurrency>();
        local->setCode(localCode);
        local->setDescription(
            localName.isEmpty() ? QCoreApplication::translate("LGRAccountsDocument", "Local Currency") : localName);
        list.append(local);
    }
    // local shares its object with the list, so the system's settings show up in the returned
    // currency whether it was found or just added.
    QKNSLocaleAdditions::takePreferredLocaleCurrencySettings(
        *local, QKNSLocaleAdditions::preferredLocaleCurrencySettings());
    return list;
}

// ---- Check payees ------------------------------------------------------------------------------------------------

std::shared_ptr<LGRCheckTo> LGRAccountsDocument::checkToWithTo(const QString& to) const
{
    for (const auto& checkTo : m_checkTos)
        if (checkTo->to().compare(to, Qt::CaseInsensitive) == 0)
            return checkTo;
    return nullptr;
}

std::shared_ptr<LGRCheckAddress> LGRAccountsDocument::checkAddressWithIdee(const UIID& idee) const
{
    for (const auto& address : m_checkAddresses)
        if (address->idee() == idee)
            return address;
    return nullptr;
}

QList<std::shared_ptr<LGRCheckAddress>> LGRAccountsDocument::checkAddressesWithTo(const QString& to) const
{
    QList<std::shared_ptr<LGRCheckAddress>> list;
    for (const auto& address : m_checkAddresses)
        if (address->to().compare(to, Qt::CaseInsensitive) == 0)
            list.append(address);
    return list;
}

bool LGRAccountsDocument::checkAddressIsInUse(const UIID& idee)
{
    for (const auto& account : std::as_const(m_accounts))
        for (const auto& entry : account->entries())
            if (entry->checkAddress() == idee)
                return true;
    return false;
}

// Collects the payee's last used address and then those on entries to or from the same name.
// Addresses whose text differs only in case are listed once, as the one met first, so the last
// used address wins over a twin.
QList<std::shared_ptr<LGRCheckAddress>> LGRAccountsDocument::checkAddressesRelatedToTo(const QString& to)
{
    QList<std::shared_ptr<LGRCheckAddress>> list;
    if (auto checkTo = checkToWithTo(to))
        if (auto last = checkAddressWithIdee(checkTo->lastCheckAddress()))
            list.append(last);
    for (const auto& entry : allAccountsEntries()) {
        if (entry->toFrom().compare(to, Qt::CaseInsensitive) != 0)
            continue;
        auto address = checkAddressWithIdee(entry->checkAddress());
        // The null test has to come first, because the text comparison below dereferences address.
        if (!address || list.contains(address))
            continue;
        const bool sameText = std::any_of(list.cbegin(), list.cend(),
            [&](const auto& known) { return known->address().compare(address->address(), Qt::CaseInsensitive) == 0; });
        if (!sameText)
            list.append(address);
    }
    // The final order is by address, so the last used one is not necessarily first in the result.
    std::stable_sort(
        list.begin(), list.end(), [](const auto& a, const auto& b) { return a->addressIsGreaterThan(*b) < 0; });
    return list;
}
