/*
 * Reads an old property-list accounts document, checks it, brings 1.x accounts up to 2.x form and
 * rewrites it so that records refer to one another by identity instead of by number. Checker walks
 * the parts the conversion uses and keeps the first fault; Converter then works in two passes,
 * handing out identities and noting numbers first, and resolving links between accounts second.
 * Reading runs the check, and the upgrade runs it again on its result. The conversion reports no
 * fault: it replaces or removes references it cannot resolve, so it relies on a checked
 * dictionary.
 */
#include "document/LGRLegacyAccountsFile.h"

#include "foundation/QKUIIDAdditions.h"
#include "platform/LWPropertyList.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFileInfo>
#include <QHash>
#include <QStringList>
#include <cmath>
#include <limits>

namespace LGRLegacyAccountsFile {

namespace {

// The texts are looked up in the translation context "LGRAccountsDocument"; one without a
// translation there comes back in English.
QString trLegacyFile(const char* english)
{
    return QCoreApplication::translate("LGRAccountsDocument", english);
}

// ---- Values of the file ----------------------------------------------------------------------------------------

bool isMap(const QVariant& value)
{
    // These tests compare the exact stored type, because conversions such as toMap() answer an
    // empty value for the wrong kind instead of failing.
    return value.typeId() == QMetaType::QVariantMap;
}

bool isList(const QVariant& value)
{
    return value.typeId() == QMetaType::QVariantList;
}

bool isText(const QVariant& value)
{
    return value.typeId() == QMetaType::QString;
}

// Integers of the file, and reals that hold a whole number (older writers stored some numbers as reals).
std::optional<int64_t> integerValue(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
        return value.toLongLong();
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        // A larger unsigned value would turn negative in the cast below.
        if (value.toULongLong() > static_cast<quint64>(std::numeric_limits<int64_t>::max()))
            return std::nullopt;
        return static_cast<int64_t>(value.toULongLong());
    case QMetaType::Double: {
        const double d = value.toDouble();
        // The bound 9.0e15 lies just under 2^53 (about 9.007e15), up to which a double holds whole
        // numbers exactly. So 12.0 gives 12, while 12.5, an infinity or 1e16 gives nothing.
        if (!std::isfinite(d) || d != std::trunc(d) || std::fabs(d) > 9.0e15)
            return std::nullopt;
        return static_cast<int64_t>(d);
    }
    default:
        return std::nullopt;
    }
}

// Narrows without wrapping: 3000000000 passes integerValue() but answers nothing here. Text such
// as "12" is not parsed and answers nothing either.
std::optional<int32_t> int32Value(const QVariant& value)
{
    const auto integer = integerValue(value);
    if (!integer || *integer < std::numeric_limits<int32_t>::min() || *integer > std::numeric_limits<int32_t>::max())
        return std::nullopt;
    return static_cast<int32_t>(*integer);
}

bool isFiniteNumber(const QVariant& value)
{
    // Reals are tested here because integerValue() would refuse a fraction such as 12.5.
    if (value.typeId() == QMetaType::Double)
        return std::isfinite(value.toDouble());
    return integerValue(value).has_value();
}

bool isBoolean(const QVariant& value)
{
    // A 32-bit whole number passes too; Converter::entry() reads a nonzero "cleared" as yes.
    return value.typeId() == QMetaType::Bool || int32Value(value).has_value();
}

// Filter data of the file: text, a number, or a list of texts and numbers.
bool isFilterData(const QVariant& value)
{
    if (isText(value) || int32Value(value))
        return true;
    if (!isList(value))
        return false;
    // An empty list passes and later becomes empty text. A list within the list is refused, since
    // the joined text has room for one level.
    for (const QVariant& element : value.toList())
        if (!isText(element) && !int32Value(element))
            return false;
    return true;
}

// Flattens filter data to text: 42 becomes "42", a list of "a" and 7 becomes "a,7", and text stays
// as it is, so "007" keeps its zeros.
QString filterDataText(const QVariant& value)
{
    if (const auto number = int32Value(value))
        return QString::number(*number);
    if (isList(value)) {
        QStringList parts;
        // The 0 stands in for an element that isFilterData() would have refused.
        for (const QVariant& element : value.toList())
            parts.append(isText(element) ? element.toString() : QString::number(int32Value(element).value_or(0)));
        return parts.join(QLatin1Char(','));
    }
    return value.toString();
}

// ---- Checking ----------------------------------------------------------------------------------------------------

// Walks the parts of the file that the conversion reads and notes the first fault with where it is, so the person
// told about a damaged file learns what is wrong with it.
class Checker {
public:
    // Doubles as the state of the check: empty means that nothing has failed so far.
    QString fault;

    bool failed() const { return !fault.isEmpty(); }

    void fail(const QString& where, const char* expected)
    {
        // Later faults are dropped, so the checks may simply run on after one has failed without
        // testing failed() between them.
        if (fault.isEmpty())
            fault = trLegacyFile("The value of \"%1\" is not %2.").arg(where, trLegacyFile(expected));
    }

    // Each check passes an absent key; a present key must have the right kind.
    void integer(const QVariantMap& map, const char* key, const QString& where)
    {
        const auto found = map.constFind(QLatin1String(key));
        if (found != map.constEnd() && !int32Value(*found))
            fail(at(where, key), "a whole number");
    }
    void number(const QVariantMap& map, const char* key, const QString& where)
    {
        const auto found = map.constFind(QLatin1String(key));
        if (found != map.constEnd() && !isFiniteNumber(*found))
            fail(at(where, key), "a number");
    }
    void boolean(const QVariantMap& map, const char* key, const QString& where)
    {
        const auto found = map.constFind(QLatin1String(key));
        if (found != map.constEnd() && !isBoolean(*found))
            fail(at(where, key), "a yes or no value");
    }
    void filterData(const QVariantMap& map, const char* key, const QString& where)
    {
        const auto found = map.constFind(QLatin1String(key));
        if (found != map.constEnd() && !isFilterData(*found))
            fail(at(where, key), "text, a number or a list of them");
    }
    // Text is a plain password that the conversion still has to digest. Data must be 20 bytes, the
    // length of the SHA-1 digest that passwordDigest() makes.
    void password(const QVariantMap& map, const QString& where)
    {
        const auto found = map.constFind(QStringLiteral("password"));
        if (found == map.constEnd())
            return;
        if (isText(*found))
            return;
        if (found->typeId() == QMetaType::QByteArray && found->toByteArray().size() == 20)
            return;
        fail(at(where, "password"), "a password");
    }
    void dictionary(const QVariantMap& map, const char* key, const QString& where)
    {
        const auto found = map.constFind(QLatin1String(key));
        if (found != map.constEnd() && !isMap(*found))
            fail(at(where, key), "a dictionary");
    }
    // A list of dictionaries, each handed to `each` with its place.
    void records(const QVariantMap& map, const char* key, const QString& where,
        const std::function<void(const QVariantMap&, const QString&)>& each)
    {
        const auto found = map.constFind(QLatin1String(key));
        if (found == map.constEnd())
            return;
        if (!isList(*found)) {
            fail(at(where, key), "a list");
            return;
        }
        const QVariantList list = found->toList();
        // The walk ends at the first fault. A null `each` checks no more than that the elements
        // are dictionaries, as is done for "currencies".
        for (qsizetype i = 0; i < list.size() && !failed(); ++i) {
            // Places count from zero and grow with the nesting, for example
            // "accounts[2].entries[0]".
            const QString place = QStringLiteral("%1[%2]").arg(at(where, key)).arg(i);
            if (!isMap(list.at(i)))
                fail(place, "a dictionary");
            else if (each)
                each(list.at(i).toMap(), place);
        }
    }

    void category(const QVariantMap& category, const QString& where)
    {
        integer(category, "number", where);
        // `this->` is needed because the parameter hides the method's name. Children are followed
        // as deep as the file nests them.
        records(category, "children", where, [this](const QVariantMap& c, const QString& w) { this->category(c, w); });
    }
    void filter(const QVariantMap& filter, const QString& where)
    {
        // Of a condition just "data" is looked at, since that is the value convertFilterData()
        // rewrites.
        records(filter, "conditionGroups", where, [this](const QVariantMap& group, const QString& w) {
            records(group, "conditions", w,
                [this](const QVariantMap& condition, const QString& c) { filterData(condition, "data", c); });
        });
    }
    void summary(const QVariantMap& summary, const QString& where)
    {
        filterData(summary, "filterData", where);
        boolean(summary, "groupEntryDetailsByAccount", where);
    }
    // Serves schedules as well, which carry the same keys. The conversion looks up types,
    // categories and links by these numbers, so a present one must be a 32-bit whole number.
    void entry(const QVariantMap& entry, const QString& where)
    {
        for (const char* key : { "number", "entryFlags", "type", "category", "linkedEntry", "linkedAccount" })
            integer(entry, key, where);
        boolean(entry, "cleared", where);
        records(entry, "splitLineItems", where,
            [this](const QVariantMap& item, const QString& w) { integer(item, "category", w); });
    }
    void schedule(const QVariantMap& schedule, const QString& where)
    {
        entry(schedule, where);
        const auto found = schedule.constFind(QStringLiteral("committedDates"));
        if (found == schedule.constEnd())
            return;
        if (!isList(*found)) {
            fail(at(where, "committedDates"), "a list");
            return;
        }
        // A bad date is reported against the list as a whole, without its position, and one is
        // enough to end the walk.
        for (const QVariant& date : found->toList())
            if (!int32Value(date)) {
                fail(at(where, "committedDates"), "a list of date numbers");
                return;
            }
    }
    // Entries lie both directly in the account and inside its folders, and are checked alike in
    // both places. Both summary keys are checked because the conversion may read either.
    void account(const QVariantMap& account, const QString& where)
    {
        for (const char* key :
            { "version", "number", "defaultDebitType", "defaultDepositType", "lastToAccount", "lastFromAccount" })
            integer(account, key, where);
        password(account, where);
        number(account, "startingBalance", where);
        filterData(account, "entryFilterData", where);
        filterData(account, "reconcileFilterData", where);
        records(
            account, "types", where, [this](const QVariantMap& type, const QString& w) { integer(type, "number", w); });
        records(account, "entries", where, [this](const QVariantMap& e, const QString& w) { entry(e, w); });
        records(account, "folders", where, [this](const QVariantMap& folder, const QString& w) {
            records(folder, "entries", w, [this](const QVariantMap& e, const QString& f) { entry(e, f); });
        });
        records(account, "schedules", where, [this](const QVariantMap& s, const QString& w) { schedule(s, w); });
        records(account, "smartFolders", where, [this](const QVariantMap& f, const QString& w) { filter(f, w); });
        records(account, "accountSummaries", where, [this](const QVariantMap& s, const QString& w) { summary(s, w); });
        records(account, "summaries", where, [this](const QVariantMap& s, const QString& w) { summary(s, w); });
    }

    // With "accounts[2]" and "version" this gives "accounts[2].version"; at the top level, where
    // `where` is empty, the key stands alone without a leading dot.
    static QString at(const QString& where, const char* key)
    {
        return where.isEmpty() ? QString::fromLatin1(key) : where + QLatin1Char('.') + QLatin1String(key);
    }
};

// ---- Conversion ------------------------------------------------------------------------------------------------

const QString kIdee = QStringLiteral("idee");
const QString kNumber = QStringLiteral("number");

QByteArray ideeData(const UIID& idee)
{
    return QKNSDataAdditions::dataWithUIID(idee);
}

// A fresh random identity for a reference that resolves to nothing, so that the key still holds a
// value of the right kind. It does not come from the converter's generator, so placeholders never
// shift the identities that records receive.
QByteArray placeholderData()
{
    return ideeData(LGRNewRandomIdee());
}

// Replaces the list under `key` (when it is one) by the result of `each` applied to every dictionary in it.
void forEachRecord(QVariantMap& map, const QString& key, const std::function<void(QVariantMap&)>& each)
{
    auto found = map.find(key);
    if (found == map.end() || !isList(*found))
        return;
    // toList() and toMap() answer copies, so a changed record is put back into the list and the
    // list back into the map. `each` must not change `map` itself, since `found` still points into
    // it. Elements that are not dictionaries keep their place unchanged.
    QVariantList list = found->toList();
    for (QVariant& element : list) {
        if (!isMap(element))
            continue;
        QVariantMap record = element.toMap();
        each(record);
        element = record;
    }
    *found = list;
}

// An absent key stays absent; no empty filter text is added for it.
void convertFilterData(QVariantMap& map, const QString& key)
{
    auto found = map.find(key);
    if (found != map.end())
        *found = filterDataText(*found);
}

// Converts one file. The number tables fill up during convert() and are not cleared, so another
// file needs another converter. The generator is kept by reference and must outlive the object.
// The order in which records are visited decides which generated identity each one receives, so
// moving a step changes the result for a generator with a fixed sequence.
class Converter {
public:
    Converter(const std::function<UIID()>& nextIdee, LegacyPreferences* legacyPreferences)
        : m_nextIdee(nextIdee)
        , m_legacyPreferences(legacyPreferences)
    {
    }

    QVariantMap convert(QVariantMap file)
    {
        // Categories first: every reference to one is resolved through the numbers noted here.
        if (file.contains(QStringLiteral("categories"))) {
            // An empty list counts as no categories; categoryData() then answers placeholders
            // without a lookup.
            m_fileHasCategories = isList(file.value(QStringLiteral("categories")))
                && !file.value(QStringLiteral("categories")).toList().isEmpty();
            forEachRecord(file, QStringLiteral("categories"), [this](QVariantMap& c) { category(c); });
        }
        forEachRecord(file, QStringLiteral("accountSummaries"), [this](QVariantMap& s) { summary(s); });
        // The All Accounts summaries keep their place in the file, which the selected-summary index refers to.
        if (isList(file.value(QStringLiteral("accountSummaries")))) {
            QVariantList summaries = file.value(QStringLiteral("accountSummaries")).toList();
            // The position replaces a number the summary may have had: three summaries are
            // numbered 0, 1 and 2.
            for (qsizetype i = 0; i < summaries.size(); ++i) {
                QVariantMap summary = summaries.at(i).toMap();
                summary.insert(kNumber, static_cast<qlonglong>(i));
                summaries[i] = summary;
            }
            file.insert(QStringLiteral("accountSummaries"), summaries);
        }
        forEachRecord(file, QStringLiteral("smartFolders"), [this](QVariantMap& f) { filter(f); });
        hashPassword(file);
        if (auto found = file.find(QStringLiteral("allAccountsFilter")); found != file.end() && isMap(*found)) {
            QVariantMap settings = found->toMap();
            if (settings.contains(QStringLiteral("allAccountsFilterData")))
                convertFilterData(settings, QStringLiteral("allAccountsFilterData"));
            *found = settings;
        }

        QVariantList viewStates;
        std::optional<int64_t> selectedAccountNumber;
        // The preferences are optional. The view states are copied out here, completed as their
        // accounts are reached, and written back at the end.
        if (m_legacyPreferences) {
            viewStates = m_legacyPreferences->value(QStringLiteral("accountPreferences")).toList();
            selectedAccountNumber = integerValue(m_legacyPreferences->value(QStringLiteral("selectedAccountNumber")));
        }

        QVariantList accounts = file.value(QStringLiteral("accounts")).toList();
        for (qsizetype index = 0; index < accounts.size(); ++index) {
            QVariantMap account = accounts.at(index).toMap();
            const UIID idee = m_nextIdee();
            account.insert(kIdee, ideeData(idee));
            const std::optional<int64_t> number = integerValue(account.value(kNumber));
            if (number) {
                // When two accounts share a number, the later one replaces the earlier, here and
                // in the view states below. Categories and types do the opposite and keep the
                // first.
                m_accountIdees.insert(*number, idee);
                if (selectedAccountNumber && *selectedAccountNumber == *number && m_legacyPreferences)
                    m_legacyPreferences->insert(QStringLiteral("selectedAccountIndex"), static_cast<qlonglong>(index));
                for (QVariant& state : viewStates) {
                    QVariantMap record = state.toMap();
                    const auto stateNumber = integerValue(record.value(QStringLiteral("accountNumber")));
                    // A view state whose accountNumber is 4 gains an "account" key with the
                    // identity of account 4; the number stays beside it.
                    if (isMap(state) && stateNumber && *stateNumber == *number) {
                        record.insert(QStringLiteral("account"), ideeData(idee));
                        state = record;
                    }
                }
            }
            convertFilterData(account, QStringLiteral("entryFilterData"));
            hashPassword(account);
            // The starting balance is copied, not moved, so both keys are present afterwards.
            if (account.contains(QStringLiteral("startingBalance")))
                account.insert(QStringLiteral("balance"), account.value(QStringLiteral("startingBalance")));
            convertFilterData(account, QStringLiteral("reconcileFilterData"));
            forEachRecord(account, QStringLiteral("smartFolders"), [this](QVariantMap& f) { filter(f); });

            // Types are numbered per account.
            QHash<int64_t, UIID> types;
            // Without a "types" key the type numbers of the account and its entries are left as
            // they are. With one, even an empty list, they are replaced by identities or
            // placeholders.
            const bool hasTypes = account.contains(QStringLiteral("types"));
            forEachRecord(account, QStringLiteral("types"), [this, &types](QVariantMap& type) {
                const UIID typeIdee = m_nextIdee();
                type.insert(kIdee, ideeData(typeIdee));
                // A repeated number keeps pointing at the first type that had it, though the later
                // type still gets an identity of its own.
                if (const auto typeNumber = integerValue(type.value(kNumber));
                    typeNumber && !types.contains(*typeNumber))
                    types.insert(*typeNumber, typeIdee);
            });
            if (hasTypes) {
                resolveType(account, QStringLiteral("defaultDebitType"), types);
                resolveType(account, QStringLiteral("defaultDepositType"), types);
            }

            const std::optional<int64_t> accountNumber = number;
            // Used for the account's own entries and for those in its folders, so a transfer is
            // found wherever its other half lies. Schedules do not pass through here and so cannot
            // be the target of a transfer.
            auto treatEntry = [&](QVariantMap& e) {
                entry(e, hasTypes, types, false);
                // An entry is noted as a half when it links somewhere itself. A link to an entry
                // without "linkedEntry" therefore finds nothing in resolveTransfer() and is
                // removed.
                if (e.contains(QStringLiteral("linkedEntry"))) {
                    const auto entryNumber = integerValue(e.value(kNumber));
                    // The identity read back here was stored by the call of entry() above, so that
                    // call has to come first. An entry or account without a number cannot be
                    // referred to and is not noted.
                    if (entryNumber && accountNumber)
                        m_transferHalves.insert(TransferKey { *accountNumber, *entryNumber },
                            TransferHalf { *QKNSDataAdditions::asUIID(e.value(kIdee).toByteArray()), idee });
                }
            };
            forEachRecord(account, QStringLiteral("entries"), treatEntry);
            forEachRecord(account, QStringLiteral("schedules"), [&](QVariantMap& s) { schedule(s, hasTypes, types); });
            // The account upgrade copies "accountSummaries" to "summaries", the key the account reads; after a 1.x
            // upgrade both are there and must carry the same identities.
            const QString summariesKey = account.contains(QStringLiteral("accountSummaries"))
                ? QStringLiteral("accountSummaries")
                : QStringLiteral("summaries");
            forEachRecord(account, summariesKey, [this](QVariantMap& s) { summary(s); });
            if (account.contains(QStringLiteral("accountSummaries")) && account.contains(QStringLiteral("summaries")))
                account.insert(QStringLiteral("summaries"), account.value(QStringLiteral("accountSummaries")));
            forEachRecord(account, QStringLiteral("folders"), [&](QVariantMap& folder) {
                folder.insert(kIdee, ideeData(m_nextIdee()));
                forEachRecord(folder, QStringLiteral("entries"), treatEntry);
            });
            account.insert(QStringLiteral("modDate"), 0.0);
            accounts[index] = account;
        }

        // References between accounts can point forward, so they are resolved once every account has its identity.
        for (QVariant& element : accounts) {
            QVariantMap account = element.toMap();
            resolveAccount(account, QStringLiteral("lastToAccount"));
            resolveAccount(account, QStringLiteral("lastFromAccount"));
            forEachRecord(account, QStringLiteral("entries"), [this](QVariantMap& e) { resolveTransfer(e); });
            forEachRecord(account, QStringLiteral("folders"), [this](QVariantMap& folder) {
                forEachRecord(folder, QStringLiteral("entries"), [this](QVariantMap& e) { resolveTransfer(e); });
            });
            // A schedule needs just the other account to be known: its number becomes an identity.
            // Otherwise both link keys go, so that no half of a link is left behind.
            forEachRecord(account, QStringLiteral("schedules"), [this](QVariantMap& s) {
                if (!s.contains(QStringLiteral("linkedAccount")))
                    return;
                const auto linked = integerValue(s.value(QStringLiteral("linkedAccount")));
                if (linked && m_accountIdees.contains(*linked)) {
                    s.insert(QStringLiteral("linkedAccount"), ideeData(m_accountIdees.value(*linked)));
                } else {
                    s.remove(QStringLiteral("linkedAccount"));
                    s.remove(QStringLiteral("linkedEntry"));
                }
            });
            element = account;
        }
        file.insert(QStringLiteral("accounts"), accounts);
        // Written back when the key was there before, so that preferences without view states do
        // not gain an empty list.
        if (m_legacyPreferences && m_legacyPreferences->contains(QStringLiteral("accountPreferences")))
            m_legacyPreferences->insert(QStringLiteral("accountPreferences"), viewStates);
        return file;
    }

private:
    // The account number is part of the key so that entry 5 of account 1 and entry 5 of account 2
    // stay apart. Equality and hash must cover the same fields, or lookups in the QHash would
    // miss.
    struct TransferKey {
        int64_t account;
        int64_t entry;
        friend bool operator==(const TransferKey&, const TransferKey&) = default;
        friend size_t qHash(const TransferKey& key, size_t seed = 0)
        {
            return qHashMulti(seed, key.account, key.entry);
        }
    };
    // What the partner's link is rewritten to: the identity of this entry and that of the account
    // holding it.
    struct TransferHalf {
        UIID entry;
        UIID account;
    };

    // Parents and children share one number table whatever their depth. With a repeated number,
    // references go to the category met first, a parent before its children.
    void category(QVariantMap& category)
    {
        const UIID idee = m_nextIdee();
        category.insert(kIdee, ideeData(idee));
        if (const auto number = integerValue(category.value(kNumber)); number && !m_categoryIdees.contains(*number))
            m_categoryIdees.insert(*number, idee);
        forEachRecord(category, QStringLiteral("children"), [this](QVariantMap& child) { this->category(child); });
    }

    // The filter and its condition groups receive identities; the conditions do not, and just have
    // their data turned into text.
    void filter(QVariantMap& filter)
    {
        filter.insert(kIdee, ideeData(m_nextIdee()));
        forEachRecord(filter, QStringLiteral("conditionGroups"), [this](QVariantMap& group) {
            group.insert(kIdee, ideeData(m_nextIdee()));
            forEachRecord(group, QStringLiteral("conditions"),
                [](QVariantMap& condition) { convertFilterData(condition, QStringLiteral("data")); });
        });
    }

    void summary(QVariantMap& summary)
    {
        summary.insert(kIdee, ideeData(m_nextIdee()));
        convertFilterData(summary, QStringLiteral("filterData"));
        const auto grouped = summary.constFind(QStringLiteral("groupEntryDetailsByAccount"));
        if (grouped != summary.constEnd() && grouped->typeId() == QMetaType::Bool)
            summary.insert(QStringLiteral("groupEntriesStyle"), grouped->toBool() ? 1 : 0);
    }

    // A password already stored as data is left alone, since digesting a digest would make it
    // match no password.
    static void hashPassword(QVariantMap& map)
    {
        auto found = map.find(QStringLiteral("password"));
        if (found != map.end() && isText(*found))
            *found = passwordDigest(found->toString());
    }

    // With types 1 and 3, the number 3 becomes the identity of that type, while 7, -1 or an absent
    // key gives a placeholder. The key is thus present afterwards in either case.
    static void resolveType(QVariantMap& record, const QString& key, const QHash<int64_t, UIID>& types)
    {
        const auto number = integerValue(record.value(key));
        if (number && *number >= 0 && types.contains(*number))
            record.insert(key, ideeData(types.value(*number)));
        else
            record.insert(key, placeholderData());
    }

    // `negativeLooksUp`: split lines of schedules look up even a negative number.
    QByteArray categoryData(const QVariant& value, bool negativeLooksUp) const
    {
        const auto number = integerValue(value);
        // With a category numbered 12, the value 12 gives its identity, while 99 or an absent
        // value gives a placeholder. A value of -1 is looked up just when negativeLooksUp is set,
        // and still needs a category of that number.
        if (!m_fileHasCategories || !number || (*number < 0 && !negativeLooksUp) || !m_categoryIdees.contains(*number))
            return placeholderData();
        return ideeData(m_categoryIdees.value(*number));
    }

    // Gives the entry its identity and resolves type and categories. Links are left as numbers,
    // because the other account may not have been reached yet; resolveTransfer() treats them in
    // the second pass.
    void entry(QVariantMap& entry, bool hasTypes, const QHash<int64_t, UIID>& types, bool isSchedule)
    {
        entry.insert(kIdee, ideeData(m_nextIdee()));
        int64_t flags = integerValue(entry.value(QStringLiteral("entryFlags"))).value_or(0);
        const QVariant cleared = entry.value(QStringLiteral("cleared"));
        // The value may be a boolean or a number; an absent one reads as 0 and sets nothing.
        if (cleared.typeId() == QMetaType::Bool ? cleared.toBool() : integerValue(cleared).value_or(0) != 0)
            flags |= 0x100;
        const QVariant items = entry.value(QStringLiteral("splitLineItems"));
        if (isList(items) && !items.toList().isEmpty())
            flags |= 0x200;
        // For example, entryFlags 3 on a cleared entry with one split line gives 3 | 0x100 | 0x200
        // = 0x303. An entry that had no flags and gains none stays without the key.
        if (entry.contains(QStringLiteral("entryFlags")) || flags != 0)
            entry.insert(QStringLiteral("entryFlags"), static_cast<qlonglong>(static_cast<int32_t>(flags)));
        if (hasTypes)
            resolveType(entry, QStringLiteral("type"), types);
        // A schedule's own category passes false here too; isSchedule matters for its split lines
        // alone.
        entry.insert(QStringLiteral("category"), categoryData(entry.value(QStringLiteral("category")), false));
        forEachRecord(entry, QStringLiteral("splitLineItems"), [this, isSchedule](QVariantMap& item) {
            item.insert(QStringLiteral("category"), categoryData(item.value(QStringLiteral("category")), isSchedule));
        });
    }

    void schedule(QVariantMap& schedule, bool hasTypes, const QHash<int64_t, UIID>& types)
    {
        entry(schedule, hasTypes, types, true);
        // The dates 100 and 107 become two dictionaries in "committedEntries", in the same order.
        // The old list holds dates without entries, so the entry of each is a placeholder.
        if (schedule.contains(QStringLiteral("committedDates"))) {
            QVariantList committed;
            for (const QVariant& date : schedule.value(QStringLiteral("committedDates")).toList())
                committed.append(QVariantMap {
                    { QStringLiteral("entry"), placeholderData() },
                    { QStringLiteral("committedDate"), static_cast<qlonglong>(int32Value(date).value_or(0)) },
                });
            schedule.remove(QStringLiteral("committedDates"));
            schedule.insert(QStringLiteral("committedEntries"), committed);
        }
    }

    // Unlike resolveType(), this leaves an absent key absent; a number that no account has becomes
    // a placeholder.
    void resolveAccount(QVariantMap& account, const QString& key) const
    {
        if (!account.contains(key))
            return;
        const auto number = integerValue(account.value(key));
        account.insert(key,
            number && m_accountIdees.contains(*number) ? ideeData(m_accountIdees.value(*number)) : placeholderData());
    }

    // Say entry 5 of account 1 links to entry 9 of account 2: the lookup uses {2, 9}, and the
    // identities found replace both numbers. If nothing is found, both keys go and the entry stays
    // without a link. It must run once per entry, since identities no longer read as numbers and a
    // second run would remove the link.
    void resolveTransfer(QVariantMap& entry) const
    {
        if (!entry.contains(QStringLiteral("linkedEntry")) && !entry.contains(QStringLiteral("linkedAccount")))
            return;
        const auto linkedEntry = integerValue(entry.value(QStringLiteral("linkedEntry")));
        const auto linkedAccount = integerValue(entry.value(QStringLiteral("linkedAccount")));
        const auto half = linkedEntry && linkedAccount ? m_transferHalves.constFind({ *linkedAccount, *linkedEntry })
                                                       : m_transferHalves.constEnd();
        if (half == m_transferHalves.constEnd()) {
            entry.remove(QStringLiteral("linkedEntry"));
            entry.remove(QStringLiteral("linkedAccount"));
            return;
        }
        entry.insert(QStringLiteral("linkedEntry"), ideeData(half->entry));
        entry.insert(QStringLiteral("linkedAccount"), ideeData(half->account));
    }

    const std::function<UIID()>& m_nextIdee;
    LegacyPreferences* m_legacyPreferences;
    bool m_fileHasCategories = false;
    QHash<int64_t, UIID> m_categoryIdees;
    // Complete after the first pass over the accounts, unlike m_categoryIdees, which is filled
    // before the first entry is read.
    QHash<int64_t, UIID> m_accountIdees;
    QHash<TransferKey, TransferHalf> m_transferHalves;
};

// Appending a QVariantList to another joins the elements rather than nesting the list, so the
// result stays flat, with a parent directly before its descendants.
void appendCategoryTree(const QVariantMap& category, QVariantList& into)
{
    into.append(category);
    into.append(load_PreDatabase_CategoryChildren(category));
}

} // namespace

// The text is digested as UTF-8, so accented letters give the same bytes whatever the system's
// encoding. The result is the 20 bytes that Checker::password() accepts.
QByteArray passwordDigest(const QString& text)
{
    return QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha1);
}

std::optional<QVariantMap> readAccountsFileAtPath(const QString& path, QString* why)
{
    // Lets each early return give its reason in one step; `why` may be null.
    auto refuse = [why](const QString& reason) -> std::optional<QVariantMap> {
        if (why)
            *why = reason;
        return std::nullopt;
    };
    const QFileInfo info(path);
    if (!info.exists())
        return refuse(trLegacyFile("The file does not exist."));
    if (!info.isFile())
        return refuse(trLegacyFile("It is not a file."));
    // The size is tested before the parser is called, so that an oversized file is turned away
    // without being read.
    if (info.size() > maximumFileSize)
        return refuse(trLegacyFile("The file is too large to be an Accounts document."));
    QString message;
    const auto file = LWPropertyList::dictionaryFromFile(path, LWPropertyList::Strict, &message);
    if (!file)
        return refuse(trLegacyFile("It cannot be read as a property list: %1").arg(message));
    QString fault;
    // Being a readable property list is not enough: a dictionary is handed out after its contents
    // have passed the check as well.
    if (!checkAccountsDictionary(*file, &fault))
        return refuse(fault);
    return file;
}

// Accounts are required, at least one of them; the other keys may be missing. `why` is written on
// success too, and is then empty.
bool checkAccountsDictionary(const QVariantMap& file, QString* why)
{
    Checker check;
    const QVariant accounts = file.value(QStringLiteral("accounts"));
    if (!isList(accounts) || accounts.toList().isEmpty()) {
        check.fault = trLegacyFile("It holds no accounts.");
    } else {
        check.records(
            file, "accounts", QString(), [&check](const QVariantMap& a, const QString& w) { check.account(a, w); });
        check.records(
            file, "categories", QString(), [&check](const QVariantMap& c, const QString& w) { check.category(c, w); });
        check.records(file, "currencies", QString(), nullptr);
        check.dictionary(file, "currency", QString());
        check.records(
            file, "smartFolders", QString(), [&check](const QVariantMap& f, const QString& w) { check.filter(f, w); });
        check.records(file, "accountSummaries", QString(),
            [&check](const QVariantMap& s, const QString& w) { check.summary(s, w); });
        check.integer(file, "selectedAccountSummary", QString());
        check.password(file, QString());
        check.dictionary(file, "allAccountsFilter", QString());
        // The settings are looked into once the dictionary check has passed, since toMap() on
        // another kind of value would give an empty map whose missing keys all pass.
        if (!check.failed() && file.contains(QStringLiteral("allAccountsFilter"))) {
            const QVariantMap settings = file.value(QStringLiteral("allAccountsFilter")).toMap();
            const QString where = QStringLiteral("allAccountsFilter");
            for (const char* key : { "allAccountsFilterType", "allAccountsResolvedFilterType",
                     "allAccountsTaxDeductibleFilterType", "allAccountsReconciledFilterType",
                     "allAccountsDateFilterType", "allAccountsDateFilterStartDate", "allAccountsDateFilterEndDate" })
                check.integer(settings, key, where);
            check.filterData(settings, "allAccountsFilterData", where);
        }
    }
    if (why)
        *why = check.fault;
    return !check.failed();
}

bool isVersion1xFile(const QVariantMap& file)
{
    const QVariantList accounts = file.value(QStringLiteral("accounts")).toList();
    if (accounts.isEmpty())
        return false;
    // The first account speaks for the whole file, and a missing or unreadable version counts as
    // 0.
    return integerValue(accounts.first().toMap().value(QStringLiteral("version"))).value_or(0) < first2xAccountVersion;
}

std::optional<QVariantMap> upgrade1xTo2x(const QVariantMap& file, const std::optional<QVariantMap>& baseCurrency,
    const AccountDictionaryUpdater& updater, QString* why)
{
    // The changes go into a copy, so the caller's dictionary stays as it was even when the upgrade
    // is refused.
    QVariantMap upgraded = file;
    // Without a base currency, a "currency" already in the file is left as it is.
    if (baseCurrency) {
        QVariantMap currency = *baseCurrency;
        currency.insert(QStringLiteral("rate"), 1.0);
        upgraded.insert(QStringLiteral("currency"), currency);
    }
    QVariantList accounts = upgraded.value(QStringLiteral("accounts")).toList();
    for (QVariant& element : accounts) {
        if (!isMap(element))
            continue;
        QVariantMap account = element.toMap();
        // The updater may be empty; the accounts then go on to the check unchanged.
        if (updater)
            updater(account);
        element = account;
    }
    upgraded.insert(QStringLiteral("accounts"), accounts);
    // The upgrade moves old keys into new ones (transfer links among them), so the result is checked again.
    QString fault;
    if (!checkAccountsDictionary(upgraded, &fault)) {
        if (why)
            *why = trLegacyFile("The accounts could not be brought up to date: %1").arg(fault);
        return std::nullopt;
    }
    return upgraded;
}

// Flattens the tree depth first: A with child B, B with child C, then D gives A, B, C, D. The
// flattened categories keep their "children" key.
QVariantList load_PreDatabase_Categories(const QVariantList& categories)
{
    QVariantList flat;
    for (const QVariant& category : categories)
        if (isMap(category))
            appendCategoryTree(category.toMap(), flat);
    return flat;
}

// Answers the descendants without the category itself. This method and appendCategoryTree() call
// each other until a category has no children; a missing key reads as an empty list.
QVariantList load_PreDatabase_CategoryChildren(const QVariantMap& category)
{
    QVariantList flat;
    for (const QVariant& child : category.value(QStringLiteral("children")).toList())
        if (isMap(child))
            appendCategoryTree(child.toMap(), flat);
    return flat;
}

// The converter lives for this one call, so nextIdee need not last longer. The converted file is
// returned and `file` stays unchanged, whereas legacyPreferences, when not null, is updated in
// place with the selected account's index and the view states' identities.
QVariantMap preDatabaseDictionary(
    const QVariantMap& file, const std::function<UIID()>& nextIdee, LegacyPreferences* legacyPreferences)
{
    return Converter(nextIdee, legacyPreferences).convert(file);
}

} // namespace LGRLegacyAccountsFile
