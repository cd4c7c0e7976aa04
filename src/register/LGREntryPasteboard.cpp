/*
 * Carries account entries to and from the pasteboard. On the way out, entries become dictionaries
 * whose categories and types travel by name together with an encoded identity, and these are put
 * beside a plain-text rendering, the document's identity and a format version. On the way in,
 * validate checks the formats and the version, read parses the list, and checkedEntryDictionary
 * rebuilds each entry field by field, so that malformed optional fields mostly fall away and
 * malformed required ones refuse the entry. The small readers it uses return nothing when a value
 * has the wrong type or size.
 */
#include "register/LGREntryPasteboard.h"

#include "preferences/LGRPreferences.h"
#include "document/LGRAccountsDocument.h"
#include "foundation/LGRSharedDateFormatters.h"
#include "foundation/QKRounding.h"
#include "foundation/QKUIIDAdditions.h"
#include "model/LGRAccount.h"
#include "model/LGRAccountEntryType.h"
#include "model/LGRAccountTextExport.h"
#include "model/LGRCategory.h"
#include "model/LGRModelSupport.h"
#include "platform/LWPropertyList.h"

#include <QFileInfo>
#include <QMimeData>
#include <QUrl>
#include <cmath>

namespace LGREntryPasteboard {

namespace {

// Flag bits that may come in from outside: 0x8 and everything from 0x20000 up are cleared.
constexpr uint32_t knownFlags = 0x1FFF7;
constexpr int transferTypeNumber = 100;

LGRAccountsDocument* documentOfEntry(const LGRAccountEntry& entry)
{
    return entry.account() ? dynamic_cast<LGRAccountsDocument*>(entry.account()->accountsController()) : nullptr;
}

QByteArray encoded(LGRAccountsDocument& document, const UIID& idee)
{
    return QKNSDataAdditions::dataWithEncodedUIID(document.creatorsController().UIIDToEncodedUIID(idee));
}

// The category by full name and encoded identity, or nothing when the identity resolves to none.
std::optional<QVariantMap> categoryForExchange(LGRAccountsDocument& document, const UIID& idee)
{
    const auto category = document.categoryWithIdee(idee);
    if (!category)
        return std::nullopt;
    return QVariantMap { { "fullName", category->fullName() }, { "idee", encoded(document, idee) } };
}

// Replaces the identities in an entry's dictionary by names with encoded identities, for the entry
// itself and for its split lines. A category that no longer resolves is removed rather than left
// as a bare identity.
void rewriteForExchange(LGRAccountsDocument& document, const LGRAccountEntry& entry, QVariantMap& dictionary)
{
    if (auto category = categoryForExchange(document, entry.category()))
        dictionary.insert("category", *category);
    else
        dictionary.remove("category");
    const auto type = entry.account() ? entry.account()->typeWithIdee(entry.type()) : nullptr;
    if (type) {
        QVariantMap typeDictionary = type->asDictionary();
        typeDictionary.insert("idee", encoded(document, type->idee()));
        dictionary.insert("type", typeDictionary);
    } else if (entry.type().number != transferTypeNumber) {
        // A type the account does not know is dropped, except the transfer type, which keeps the
        // form asDictionary gave it and is accepted as a bare identity by checkedType.
        dictionary.remove("type");
    }
    if (!entry.splitLineItems().isEmpty()) {
        QVariantList lines;
        for (const auto& line : entry.splitLineItems()) {
            QVariantMap lineDictionary = line->asDictionary();
            if (auto category = categoryForExchange(document, line->category()))
                lineDictionary.insert("category", *category);
            else
                lineDictionary.remove("category");
            lines.append(lineDictionary);
        }
        dictionary.insert("splitLineItems", lines);
    }
}

// ---- Reading outside data ----

std::optional<QString> text(const QVariant& value, int limit)
{
    // The exact type is required because toString would also turn numbers and dates into text. An
    // over-long text is refused, not shortened.
    if (value.metaType().id() != QMetaType::QString)
        return std::nullopt;
    const QString string = value.toString();
    if (string.size() > limit)
        return std::nullopt;
    return string;
}

bool isInteger(const QVariant& value)
{
    // Booleans and floating-point numbers are left out, although toLongLong would convert them.
    switch (value.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return true;
    default:
        return false;
    }
}

// The limit is tested before rounding, and NaN or infinity is refused; 12.344 becomes 12.34.
std::optional<double> amount(const QVariant& value)
{
    if (!LWPropertyList::isNumber(value))
        return std::nullopt;
    const double number = value.toDouble();
    if (!std::isfinite(number) || std::fabs(number) > maximumAmount)
        return std::nullopt;
    return QKRoundToCents(number);
}

std::optional<int32_t> integer(const QVariant& value, int64_t low, int64_t high)
{
    if (!isInteger(value))
        return std::nullopt;
    bool ok = false;
    const qlonglong number = value.toLongLong(&ok);
    if (!ok || number < low || number > high)
        return std::nullopt;
    // Flags may go up to 0xFFFFFFFF: such a value turns into -1 here, and the cast back to
    // uint32_t in checkedEntryDictionary restores its bits.
    return static_cast<int32_t>(number);
}

// The length must match exactly: encoded identities are taken at 20 bytes, the bare transfer type
// at 8.
std::optional<QByteArray> data(const QVariant& value, qsizetype length)
{
    if (value.metaType().id() != QMetaType::QByteArray || value.toByteArray().size() != length)
        return std::nullopt;
    return value.toByteArray();
}

// A category reference: a dictionary with a full name and, when well formed, an encoded identity.
std::optional<QVariantMap> checkedCategory(const QVariant& value)
{
    if (value.metaType().id() != QMetaType::QVariantMap)
        return std::nullopt;
    const QVariantMap given = value.toMap();
    const auto fullName = text(given.value("fullName"), maximumTextLength);
    if (!fullName || fullName->trimmed().isEmpty())
        return std::nullopt;
    QVariantMap category { { "fullName", *fullName } };
    // A malformed identity costs only itself; the full name is enough to keep the reference.
    if (auto idee = data(given.value("idee"), 20))
        category.insert("idee", *idee);
    return category;
}

// Takes two forms: 8 bytes holding the transfer type's identity, or a dictionary with a name of 1
// to 255 characters. Flags that are not real booleans read as false.
std::optional<QVariant> checkedType(const QVariant& value)
{
    if (value.metaType().id() == QMetaType::QByteArray) {
        // Only the reserved transfer type travels as a bare identity.
        const auto idee = data(value, 8);
        if (!idee || QKNSDataAdditions::asUIID(*idee).value_or(UIID {}).number != transferTypeNumber)
            return std::nullopt;
        return QVariant(*idee);
    }
    if (value.metaType().id() != QMetaType::QVariantMap)
        return std::nullopt;
    const QVariantMap given = value.toMap();
    const auto name = text(given.value("name"), 255);
    if (!name || name->isEmpty())
        return std::nullopt;
    QVariantMap type { { "name", *name },
        { "isCheck", given.value("isCheck").metaType().id() == QMetaType::Bool && given.value("isCheck").toBool() },
        { "isDeposit",
            given.value("isDeposit").metaType().id() == QMetaType::Bool && given.value("isDeposit").toBool() } };
    if (auto idee = data(given.value("idee"), 20))
        type.insert("idee", *idee);
    return QVariant(type);
}

} // namespace

// The first entry's document speaks for the whole list, so all entries must belong to it and none
// may be null.
std::optional<QVariantList> entryDictionariesForEntries(const LGRAccountEntryList& entries)
{
    if (entries.isEmpty() || !entries.first())
        return std::nullopt;
    LGRAccountsDocument* document = documentOfEntry(*entries.first());
    if (!document)
        return std::nullopt;
    QVariantList array;
    for (const auto& entry : entries) {
        QVariantMap dictionary = entry->asDictionary();
        rewriteForExchange(*document, *entry, dictionary);
        const auto partner = entry->isLinked() ? document->entry_LinkedEntry(*entry) : nullptr;
        if (partner) {
            QVariantMap partnerDictionary = partner->asDictionary();
            rewriteForExchange(*document, *partner, partnerDictionary);
            dictionary.insert("linkedEntry", partnerDictionary);
            dictionary.insert("linkedAccount", encoded(*document, entry->linkedAccount()));
        } else {
            // No partner was found, so the Linked bit goes as well; a copy must not claim a link
            // it does not carry.
            dictionary.insert("entryFlags", static_cast<int32_t>(entry->entryFlags() & ~LGREntryFlags::Linked));
            dictionary.remove("linkedEntry");
            dictionary.remove("linkedAccount");
        }
        array.append(dictionary);
    }
    return array;
}

// Returns a new object without a parent, which the caller owns, or null when there is nothing to
// copy, no document, or the property lists cannot be encoded.
QMimeData* mimeDataForEntries(const LGRAccountEntryList& entries, bool baseCurrencyConversion)
{
    if (entries.isEmpty() || !entries.first() || !entries.first()->account())
        return nullptr;
    LGRAccountsDocument* document = documentOfEntry(*entries.first());
    const auto array = entryDictionariesForEntries(entries);
    if (!document || !array)
        return nullptr;
    QVariantMap options { { "dataFormat", 10 }, { "fieldDelimiter", "\t" },
        { "dateFormat",
            LGRPreferences::sharedPreferences()->dateFormat() != 0 ? LGRLongDateFormat() : LGRShortDateFormat() },
        { "includeSplitLineItems", true }, { "includeParentEntryAmounts", false } };
    const auto exportCurrency = baseCurrencyConversion ? document->currency() : nullptr;
    QString plain;
    bool oneAccount = true;
    LGRAccount* first = entries.first()->account();
    for (const auto& entry : entries) {
        plain += LGRAccountTextExport::entryAsTextStringWithOptions(*entry, options, exportCurrency);
        plain += QLatin1Char('\n');
        oneAccount = oneAccount && entry->account() == first;
    }
    const auto entryData = LWPropertyList::toXMLData(*array);
    const auto versionData = LWPropertyList::toXMLData(QVariant(qint64(1)));
    if (!entryData || !versionData)
        return nullptr;
    auto* mime = new QMimeData;
    mime->setData(versionType, *versionData);
    mime->setData(documentIDType, document->documentID().toUtf8());
    mime->setData(sessionIDType, LGRSchedulePasteboard::sessionIdentifier().toUtf8());
    if (oneAccount)
        mime->setData(accountIDType, encoded(*document, first->idee()));
    mime->setText(plain);
    mime->setData(entryDataType, *entryData);
    return mime;
}

// A quick test that does not look at the entries: the three formats must be present and the
// version must be an integer equal to 1. The text, session and account formats are not required.
bool validate(const QMimeData* data)
{
    if (!data || !data->hasFormat(entryDataType) || !data->hasFormat(documentIDType) || !data->hasFormat(versionType))
        return false;
    const auto version = LWPropertyList::readData(data->data(versionType), LWPropertyList::Strict);
    return version && isInteger(*version) && version->toLongLong() == 1;
}

// Accepts exactly one local file, judged by what follows its last dot: Bank.March.QFX gives qfx
// and passes, while two files at once do not.
bool validateFilenames(const QMimeData* data)
{
    static const QStringList extensions = { "qif", "qmtf", "ofx", "qfx", "csv", "txt", "quickendata", "quicken",
        "quicken2015", "quicken2016", "quicken2017" };
    if (!data || !data->hasUrls())
        return false;
    const QList<QUrl> urls = data->urls();
    if (urls.size() != 1 || !urls.first().isLocalFile())
        return false;
    return extensions.contains(QFileInfo(urls.first().toLocalFile()).suffix().toLower());
}

// Builds a fresh dictionary, so unknown keys do not come through. Date, flags, both texts and the
// amount are required; a bad category, type, address or exchanged amount is simply left out.
// withLinkedEntry allows one partner inside and is false for the partner itself, which ends the
// recursion after one step.
std::optional<QVariantMap> checkedEntryDictionary(const QVariant& value, bool withLinkedEntry)
{
    if (value.metaType().id() != QMetaType::QVariantMap)
        return std::nullopt;
    const QVariantMap given = value.toMap();
    QVariantMap entry;
    const auto date = integer(given.value("date"), 1, 99991231);
    const auto flags = integer(given.value("entryFlags"), 0, 0xFFFFFFFFLL);
    const auto description = text(given.value("description"), maximumTextLength);
    const auto toFrom = text(given.value("toFrom"), maximumTextLength);
    const auto entryAmount = amount(given.value("amount"));
    if (!date || !flags || !description || !toFrom || !entryAmount)
        return std::nullopt;
    entry.insert("date", *date);
    entry.insert("description", *description);
    entry.insert("toFrom", *toFrom);
    // -1 means no check number; a missing or out-of-range value is read as that.
    entry.insert("checkNumber", integer(given.value("checkNumber"), -1, INT32_MAX).value_or(-1));
    // Absent notes are fine, but notes of the wrong type or length refuse the entry, which keeps
    // text from being lost unnoticed.
    if (given.contains("notes")) {
        const auto notes = text(given.value("notes"), maximumNotesLength);
        if (!notes)
            return std::nullopt;
        entry.insert("notes", *notes);
    }
    if (auto category = checkedCategory(given.value("category")))
        entry.insert("category", *category);
    if (auto type = checkedType(given.value("type")))
        entry.insert("type", *type);
    if (auto address = data(given.value("checkAddress"), 8))
        entry.insert("checkAddress", *address);
    if (auto exchanged = amount(given.value("linkedExchangedAmount")))
        entry.insert("linkedExchangedAmount", *exchanged);

    // The entry's amount counts until split lines are given; then their sum replaces it. An amount
    // of 50 with lines of 20 and 25.5 becomes 45.5.
    double total = *entryAmount;
    const QVariant lines = given.value("splitLineItems");
    QVariantList checkedLines;
    if (lines.isValid()) {
        if (lines.metaType().id() != QMetaType::QVariantList || lines.toList().size() > maximumSplitLines)
            return std::nullopt;
        double sum = 0.0;
        // One bad line refuses the entire entry, because dropping it would change the sum.
        for (const QVariant& lineValue : lines.toList()) {
            if (lineValue.metaType().id() != QMetaType::QVariantMap)
                return std::nullopt;
            const QVariantMap line = lineValue.toMap();
            const auto lineAmount = amount(line.value("amount"));
            if (!lineAmount)
                return std::nullopt;
            QVariantMap checkedLine { { "amount", *lineAmount },
                { "exchangedAmount", amount(line.value("exchangedAmount")).value_or(*lineAmount) },
                { "toFrom", text(line.value("toFrom"), maximumTextLength).value_or(QString("")) },
                { "description", text(line.value("description"), maximumTextLength).value_or(QString("")) } };
            if (auto category = checkedCategory(line.value("category")))
                checkedLine.insert("category", *category);
            checkedLines.append(checkedLine);
            sum += *lineAmount;
        }
        total = QKRoundToCents(sum);
    }
    // Only the known bits; the split and side bits follow what the entry holds, not what the data claims.
    uint32_t bits = static_cast<uint32_t>(*flags) & knownFlags;
    const bool claimedDebit = (bits & LGREntryFlags::Debit) && !(bits & LGREntryFlags::Deposit);
    bits &= ~(LGREntryFlags::Debit | LGREntryFlags::Deposit | LGREntryFlags::Split);
    // A total of -12.5 becomes Debit even if the data says Deposit; 0 becomes Debit only when the
    // data claimed Debit alone.
    const bool debit = total < 0 || (total == 0 && claimedDebit);
    bits |= debit ? LGREntryFlags::Debit : LGREntryFlags::Deposit;
    if (!checkedLines.isEmpty()) {
        bits |= LGREntryFlags::Split;
        entry.insert("splitLineItems", checkedLines);
    }
    // Overrides the number read above: without the Check bit an entry carries none.
    if (!(bits & LGREntryFlags::Check))
        entry.insert("checkNumber", -1);
    entry.insert("amount", total);
    entry.insert("entryFlags", static_cast<qint64>(bits));

    if (given.value("importIdentificationData").metaType().id() == QMetaType::QVariantMap)
        entry.insert("importIdentificationData", given.value("importIdentificationData"));

    // Both the partner and its account must be usable; one without the other is dropped.
    if (withLinkedEntry && (bits & LGREntryFlags::Linked)) {
        auto partner = checkedEntryDictionary(given.value("linkedEntry"), false);
        auto account = data(given.value("linkedAccount"), 20);
        if (partner && account) {
            entry.insert("linkedEntry", *partner);
            entry.insert("linkedAccount", *account);
        }
    }
    // Rewrites the flags stored above so that the Linked bit and a linkedEntry appear together or
    // not at all; a partner read with withLinkedEntry false loses the bit here.
    if (!entry.contains("linkedEntry"))
        entry.insert("entryFlags", static_cast<qint64>(bits & ~LGREntryFlags::Linked));
    return entry;
}

// Nothing is returned when the pasteboard as a whole is unusable; a list whose entries are all
// refused still gives contents, with none accepted.
std::optional<Contents> read(const QMimeData* mime)
{
    if (!validate(mime))
        return std::nullopt;
    const QByteArray identity = mime->data(documentIDType);
    if (identity.size() > 256)
        return std::nullopt;
    const auto array = LWPropertyList::readData(mime->data(entryDataType), LWPropertyList::Strict);
    if (!array || array->metaType().id() != QMetaType::QVariantList)
        return std::nullopt;
    Contents contents;
    contents.documentID = QString::fromUtf8(identity);
    // Entries stand or fall singly: five values with two malformed give three entries and raise
    // refused by 2.
    for (const QVariant& value : array->toList()) {
        if (auto entry = checkedEntryDictionary(value))
            contents.entries.append(*entry);
        else
            ++contents.refused;
    }
    return contents;
}

} // namespace LGREntryPasteboard
