/*
 * Builds split lines, turns them into dictionaries and database column values back into lines, and
 * words them for speech. A database row is first made into a dictionary, so rows and dictionaries
 * share one path through initWithDictionary. The setters keep the stored form uniform: amounts are
 * rounded and null texts become empty ones. The owning entry is a plain pointer that the
 * dictionary does not carry; category names and the payee's wording depend on it, so it must be
 * set and still alive when they are asked for.
 */
#include "model/LGRAccountEntrySplitLineItem.h"

#include "foundation/QKRounding.h"
#include "model/LGRAccountEntry.h"
#include "model/LGRCategory.h"
#include "model/LGRModelSupport.h"

#include <QCoreApplication>

namespace {
// The dictionary writer, the dictionary reader and the row reader all use these keys, so a changed
// key also stops older dictionaries from being read in full.
const QString kLineCategory = QStringLiteral("category");
const QString kLineToFrom = QStringLiteral("toFrom");
const QString kLineDescription = QStringLiteral("description");
const QString kLineAmount = QStringLiteral("amount");
const QString kExchangedAmount = QStringLiteral("exchangedAmount");
} // namespace

// The category starts with the identity that LGRNewRandomIdee gives, and a dictionary without a
// category key leaves that in place.
LGRAccountEntrySplitLineItem::LGRAccountEntrySplitLineItem()
    : m_category(LGRNewRandomIdee())
{
}

LGRAccountEntrySplitLineItem::LGRAccountEntrySplitLineItem(const QVariantMap& dictionary)
    : LGRAccountEntrySplitLineItem()
{
    initWithDictionary(dictionary);
}

LGRAccountEntrySplitLineItem::LGRAccountEntrySplitLineItem(const UIID& category, const QString& description,
    const QString& toFrom, double amount, double exchangedAmount, LGRAccountEntry* entry)
    : LGRAccountEntrySplitLineItem()
{
    // Going through the setters gives direct values the same rounding and null handling as values
    // from a dictionary.
    setCategory(category);
    setDescription(description);
    setToFrom(toFrom);
    setAmount(amount);
    setExchangedAmount(exchangedAmount);
    setEntry(entry);
}

std::shared_ptr<LGRAccountEntrySplitLineItem> LGRAccountEntrySplitLineItem::splitLineItemWithDictionary(
    const QVariantMap& dictionary)
{
    return std::make_shared<LGRAccountEntrySplitLineItem>(dictionary);
}

std::shared_ptr<LGRAccountEntrySplitLineItem> LGRAccountEntrySplitLineItem::copy() const
{
    // The copy points to the same entry as the original, whereas a line rebuilt from asDictionary
    // has no entry until setEntry is called.
    return std::make_shared<LGRAccountEntrySplitLineItem>(
        m_category, m_description, m_toFrom, m_amount, m_exchangedAmount, m_entry);
}

void LGRAccountEntrySplitLineItem::initWithDictionary(const QVariantMap& dictionary)
{
    // Only keys that are present change the line, so a dictionary holding just an amount updates
    // that and leaves the rest as it was.
    if (dictionary.contains(kLineCategory))
        m_category = LGRModelSupport::asUIID(dictionary.value(kLineCategory));
    if (dictionary.contains(kLineToFrom))
        setToFrom(dictionary.value(kLineToFrom).toString());
    if (dictionary.contains(kLineDescription))
        setDescription(dictionary.value(kLineDescription).toString());
    if (dictionary.contains(kLineAmount))
        setAmount(dictionary.value(kLineAmount).toDouble());
    if (dictionary.contains(kExchangedAmount))
        setExchangedAmount(dictionary.value(kExchangedAmount).toDouble());
}

QVariantMap LGRAccountEntrySplitLineItem::asDictionary() const
{
    QVariantMap dictionary;
    dictionary.insert(kLineCategory, LGRModelSupport::dataWithUIID(m_category));
    dictionary.insert(kLineToFrom, m_toFrom);
    dictionary.insert(kLineDescription, m_description);
    dictionary.insert(kLineAmount, m_amount);
    dictionary.insert(kExchangedAmount, m_exchangedAmount);
    return dictionary;
}

void LGRAccountEntrySplitLineItem::setAmount(double amount)
{
    // Both amounts are changed only through their setters, so a stored value is rounded whichever
    // way it came in.
    m_amount = QKRoundToCents(amount);
}

void LGRAccountEntrySplitLineItem::setExchangedAmount(double amount)
{
    m_exchangedAmount = QKRoundToCents(amount);
}

QString LGRAccountEntrySplitLineItem::categoryName() const
{
    // Categories are looked up through the entry; with no entry or no match the result is an empty
    // string, not a null one.
    const auto category = m_entry ? m_entry->categoryForIdee(m_category) : nullptr;
    return category ? category->name() : QStringLiteral("");
}

QString LGRAccountEntrySplitLineItem::categoryFullName() const
{
    const auto category = m_entry ? m_entry->categoryForIdee(m_category) : nullptr;
    return category ? category->fullName() : QStringLiteral("");
}

QString LGRAccountEntrySplitLineItem::asSpeakableString() const
{
    auto tr = [](const char* text) { return QCoreApplication::translate("LGRAccountEntrySplitLineItem", text); };
    QString spoken;
    spoken
        += QStringLiteral("%1:  %2 .  ").arg(tr("Split Line Item in the Amount of"), QString::number(m_amount, 'f', 2));
    // A line without an entry still speaks its amount and description, but not its category or
    // payee.
    if (m_category.creator != QKNullCreator && m_entry) {
        if (const auto category = m_entry->categoryForIdee(m_category))
            spoken += QStringLiteral("%1:  %2 .  ").arg(tr("Category"), category->name());
    }
    if (!m_toFrom.isEmpty() && m_entry) {
        // The owning entry's direction chooses between "To" and "From"; the sign of the line's own
        // amount plays no part.
        if (m_entry->isDebit())
            spoken += QStringLiteral("%1:  %2 .  ").arg(tr("To"), m_toFrom);
        else if (m_entry->isDeposit())
            spoken += QStringLiteral("%1:  %2 .  ").arg(tr("From"), m_toFrom);
    }
    if (!m_description.isEmpty())
        spoken += QStringLiteral("%1:  %2 .  ").arg(tr("Description"), m_description);
    return spoken;
}

const char* LGRAccountEntrySplitLineItem::splitLineColumnList(bool prefixed)
{
    // The order is fixed by the row reader, which takes columns 2 to 7 by position; 0 and 1 hold
    // the entry's identity. Both variants must list the same columns in the same order.
    return prefixed ? "splitlineitems.entryCreator,splitlineitems.entryNumber,splitlineitems.categoryCreator,"
                      "splitlineitems.categoryNumber,splitlineitems.toFrom,splitlineitems.description,"
                      "splitlineitems.amount,splitlineitems.exchangedAmount"
                    : "entryCreator,entryNumber,categoryCreator,categoryNumber,toFrom,description,amount,"
                      "exchangedAmount";
}

QVariantMap LGRAccountEntrySplitLineItem::SQLite3ToSplitLineItemDictionary(sqlite3_stmt* statement)
{
    QVariantMap dictionary;
    if (!statement)
        return dictionary;
    // The category needs both halves, so a NULL in either leaves the key out instead of building a
    // partial identity.
    if (sqlite3_column_type(statement, 2) != SQLITE_NULL && sqlite3_column_type(statement, 3) != SQLITE_NULL)
        dictionary.insert(kLineCategory,
            LGRModelSupport::dataWithUIID(
                LGRMakeIdee(sqlite3_column_int(statement, 2), sqlite3_column_int(statement, 3))));
    // NULL text leaves the key out, while empty text is stored as an empty value.
    const QString toFrom = LGRModelSupport::columnTextOrNull(statement, 4);
    if (!toFrom.isNull())
        dictionary.insert(kLineToFrom, toFrom);
    const QString description = LGRModelSupport::columnTextOrNull(statement, 5);
    if (!description.isNull())
        dictionary.insert(kLineDescription, description);
    // SQLite reads a NULL number as 0.0, so both amounts are always present. The statement must
    // already stand on a row, as it is not stepped here.
    dictionary.insert(kLineAmount, QKRoundToCents(sqlite3_column_double(statement, 6)));
    dictionary.insert(kExchangedAmount, QKRoundToCents(sqlite3_column_double(statement, 7)));
    return dictionary;
}

std::shared_ptr<LGRAccountEntrySplitLineItem> LGRAccountEntrySplitLineItem::splitLineItemWithSQLite3(
    sqlite3_stmt* statement)
{
    // No statement gives no line, rather than a default line built from an empty dictionary.
    if (!statement)
        return nullptr;
    return splitLineItemWithDictionary(SQLite3ToSplitLineItemDictionary(statement));
}
