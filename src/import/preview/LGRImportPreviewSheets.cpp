// What the preview's entry sheets do to entries in memory: their split lines as the sheets edit them, storing a
// sheet's values, the category a payee fills in, and the split lines the clipboard brings.

#include "import/preview/LGRImportPreviewController.h"

#include "foundation/QKRounding.h"
#include "model/LGRAccountEntrySplitLineItem.h"
#include "model/LGRCategory.h"
#include "model/LGRModelSupport.h"
#include "platform/LWClock.h"
#include "platform/LWPropertyList.h"

#include <cmath>

namespace {

// Moves split lines between three forms: the entry's line items, the dictionaries a sheet edits,
// and clipboard data. sheetSplitLines replaces each line's category identifier with its full name;
// storeSheetValues goes the other way, finding or creating the named category and building new
// line items. fromPasteboard produces dictionaries with the same keys, so pasted and edited lines
// can be stored alike. Amounts in the dictionaries carry the model's sign, which storeTypedAmount
// applies and refusesTotal relies on.
const QString& kCategory = LGRImportPreviewSplitLines::category;
const QString& kToFrom = LGRImportPreviewSplitLines::toFrom;
const QString& kDescription = LGRImportPreviewSplitLines::description;
const QString& kAmount = LGRImportPreviewSplitLines::amount;
const QString& kExchangedAmount = LGRImportPreviewSplitLines::exchangedAmount;

// A category full name as typed: without the trailing ":" that only separates levels.
QString categoryText(QString text)
{
    // "Home:Rent:" becomes "Home:Rent", and a lone ":" becomes empty, which storeSheetValues
    // treats as no category.
    text = text.trimmed();
    while (text.endsWith(QLatin1Char(':')))
        text.chop(1);
    return text;
}

std::optional<double> finiteAmount(const QVariant& value)
{
    // The type is tested first because QVariant would also convert a string such as "12" to a
    // number. A missing key arrives as an invalid variant and fails here too.
    const int type = value.typeId();
    if (type != QMetaType::Double && type != QMetaType::LongLong && type != QMetaType::ULongLong
        && type != QMetaType::Int && type != QMetaType::UInt)
        return std::nullopt;
    const double number = value.toDouble();
    if (!std::isfinite(number) || std::fabs(number) > LGRImportPreviewSplitLines::maximumAmount)
        return std::nullopt;
    return QKRoundToCents(number);
}

} // namespace

QString LGRImportPreviewController::categoryFullNameForIdee(const UIID& idee) const
{
    // A null or unknown identifier gives an empty name, so the sheet shows no category.
    const auto category = categoryWithIdee(idee);
    return category ? category->fullName() : QStringLiteral("");
}

QList<QVariantMap> LGRImportPreviewController::sheetSplitLines(const LGRImportEntry& entry) const
{
    QList<QVariantMap> lines;
    for (const auto& item : entry.splitLineItems()) {
        QVariantMap line = item->asDictionary();
        // Overwrites the identifier that the dictionary holds under the same key, since the sheet
        // edits names.
        line.insert(kCategory, categoryFullNameForIdee(item->category()));
        lines.append(line);
    }
    return lines;
}

void LGRImportPreviewController::storeSheetValues(LGRImportEntry& entry, const LGRImportPreviewSheetValues& values)
{
    // The person has now given the values the file could not: the entry is theirs to import, and marked for it.
    if (m_unreadable.remove(&entry)) {
        for (const auto& shared : std::as_const(m_entries))
            if (shared.get() == &entry)
                markEntry(shared, true);
    }
    entry.setDate(values.date);
    if (values.type)
        entry.setActualType(*values.type);
    if (values.debitSheet) {
        entry.setIsCheck(values.isCheck);
        // A debit that is no check gets -1, whatever number the sheet still holds.
        entry.setCheckNumber(values.isCheck ? values.checkNumber : -1);
    } else {
        entry.setIsCheck(false);
    }
    entry.setAmount(values.amount);
    entry.setDescription(values.description);
    entry.setToFrom(values.toFrom);

    // Serves both the entry and its split lines. An unknown name creates a category, and the cache
    // is rebuilt before the next name is looked up.
    const auto categoryOf = [this](const QString& typed) -> std::shared_ptr<LGRCategory> {
        const QString name = categoryText(typed);
        if (name.isEmpty())
            return nullptr;
        auto category = categoryWithFullName(name);
        if (!category) {
            category = addCategoryWithFullName(name);
            recacheAllCategories();
        }
        return category;
    };
    entry.setActualCategory(categoryOf(values.category));
    entry.setCleared(values.cleared);
    entry.setTaxDeductible(values.taxDeductible);
    entry.setNotes(values.notes);

    // The split lines are rebuilt and not updated in place, so line items fetched before this call
    // no longer belong to the entry.
    entry.removeAllSplitLineItems();
    double sum = 0.0;
    for (const QVariantMap& typed : values.splitLines) {
        QVariantMap line;
        const auto category = categoryOf(typed.value(kCategory).toString());
        line.insert(kCategory, LGRModelSupport::dataWithUIID(category ? category->idee() : LGRNewRandomIdee()));
        line.insert(kToFrom, typed.value(kToFrom).toString());
        line.insert(kDescription, typed.value(kDescription).toString());
        const double amount = typed.value(kAmount).toDouble();
        line.insert(kAmount, amount);
        // A line without an exchanged amount takes its plain amount.
        line.insert(kExchangedAmount, typed.value(kExchangedAmount, amount).toDouble());
        entry.addSplitLineItem(LGRAccountEntrySplitLineItem::splitLineItemWithDictionary(line));
        sum += amount;
    }
    // Split lines decide the entry's amount, overriding the one set above: lines of -30 and -12.50
    // give -42.50.
    if (!values.splitLines.isEmpty())
        entry.setAmount(sum);
    // Stamped even if no value differs, so an entry confirmed with OK counts as modified.
    entry.setModifiedDates(LWClock::timeIntervalSinceReferenceDate());
    recacheAllCategories();

    // Remembered for later entries. A deposit or a debit that is no check leaves the last check
    // number as it was.
    setLastEntryDate(entry.date());
    if (values.debitSheet && entry.isCheck())
        setLastCheckNumber(entry.checkNumber());
}

// Returns a name and not an identifier, because the sheets hold categories by full name. The entry
// given as except is left out of the preview's search, so it does not suggest its own category.
QString LGRImportPreviewController::autofillCategoryForToFrom(const QString& toFrom, const LGRAccountEntry* except) const
{
    if (toFrom.isEmpty())
        return QString();
    UIID idee = lastCategoryForToFromExceptInEntry(toFrom, except);
    if (QKIdeeIsNull(idee) && account())
        idee = account()->lastCategoryForToFromExceptInEntry(toFrom, nullptr);
    return categoryFullNameForIdee(idee);
}

namespace LGRImportPreviewSplitLines {

QList<QVariantMap> fromPasteboard(const QMimeData* pasteboard)
{
    if (!pasteboard || !pasteboard->hasFormat(dataType) || !pasteboard->hasFormat(versionType))
        return {};
    const auto version = LWPropertyList::readData(pasteboard->data(versionType), LWPropertyList::Strict);
    // A string "1" would convert as well, so strings are ruled out by type.
    if (!version || !version->canConvert<qint64>() || version->typeId() == QMetaType::QString
        || version->toLongLong() != 1)
        return {};
    const auto read = LWPropertyList::readData(pasteboard->data(dataType), LWPropertyList::Strict);
    if (!read || read->typeId() != QMetaType::QVariantList)
        return {};
    const QVariantList elements = read->toList();
    if (elements.size() > maximumLines)
        return {};
    QList<QVariantMap> lines;
    for (const QVariant& element : elements) {
        // Returning here also discards the lines already read, so a paste is never partial.
        if (element.typeId() != QMetaType::QVariantMap)
            return {};
        const QVariantMap item = element.toMap();
        QVariantMap line;
        for (const QString& key : { kCategory, kToFrom, kDescription }) {
            const QVariant text = item.value(key);
            // A missing text is allowed and becomes empty, but one of another type or longer than
            // 4096 characters refuses the clipboard.
            if (!text.isValid()) {
                line.insert(key, QStringLiteral(""));
                continue;
            }
            if (text.typeId() != QMetaType::QString || text.toString().size() > maximumTextLength)
                return {};
            line.insert(key, text.toString());
        }
        const std::optional<double> amount = finiteAmount(item.value(kAmount));
        if (!amount)
            return {};
        line.insert(kAmount, *amount);
        // Only a missing exchanged amount falls back to the plain one; one that is present but
        // unusable refuses the clipboard.
        const std::optional<double> exchanged
            = item.contains(kExchangedAmount) ? finiteAmount(item.value(kExchangedAmount)) : amount;
        if (!exchanged)
            return {};
        line.insert(kExchangedAmount, *exchanged);
        lines.append(line);
    }
    return lines;
}

void storeTypedAmount(QVariantMap& line, const std::optional<double>& typed, bool debitSheet)
{
    if (!typed || !std::isfinite(*typed) || std::fabs(*typed) > maximumAmount)
        return;
    // On a debit sheet a typed 25 is stored as -25, and a typed -5 as 5. The exchanged amount is
    // not touched.
    line.insert(kAmount, QKRoundToCents(debitSheet ? -*typed : *typed));
}

double storedTotal(const QList<QVariantMap>& lines)
{
    double sum = 0.0;
    for (const QVariantMap& line : lines)
        sum += line.value(kAmount).toDouble();
    return sum;
}

bool refusesTotal(const QList<QVariantMap>& lines, bool debitSheet)
{
    if (lines.isEmpty())
        return false;
    const double sum = storedTotal(lines);
    // Debit lines of -20 and 25 add up to 5, shown as -5, and are refused. A total of zero passes,
    // and the margin keeps floating-point remainders from refusing it.
    return debitSheet ? sum > 0.001 : sum < -0.001;
}

} // namespace LGRImportPreviewSplitLines
