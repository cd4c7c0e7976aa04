/*
 * Makes an account entry resolve its type and category through the import preview. The setters for
 * the chosen objects keep the object and pass its identity to the base entry, so the two agree as
 * long as changes go through them. The name helpers turn identities into texts for the two sort
 * comparators, which need a preview set first to order by name. The spoken pieces use the held
 * type object and the stored amount instead of the preview.
 */
#include "model/LGRImportEntry.h"

#include "model/LGRAccountEntryType.h"
#include "model/LGRCategory.h"
#include "model/LGRModelSupport.h"

#include <QCoreApplication>

using LGRModelSupport::compareIdeesAscending;
using LGRModelSupport::compareValues;
using LGRModelSupport::standardCompare;

LGRImportEntry::LGRImportEntry()
{
    // Starts the entry with a null type identity of its own; the category identity is not touched
    // here.
    setActualType(nullptr);
}

std::shared_ptr<LGRImportEntry> LGRImportEntry::importEntry()
{
    return std::make_shared<LGRImportEntry>();
}

std::shared_ptr<LGRImportEntry> LGRImportEntry::importEntryWithDictionary(const QVariantMap& dictionary)
{
    auto made = importEntry();
    made->initWithDictionary(dictionary);
    return made;
}

std::shared_ptr<LGRAccountEntry> LGRImportEntry::copy() const
{
    auto made = importEntry();
    made->initWithEntry(*this);
    // Without this pointer the copy's lookups would find no type or category.
    made->m_preview = m_preview;
    return made;
}

void LGRImportEntry::setActualType(const std::shared_ptr<LGRAccountEntryType>& type)
{
    m_actualType = type;
    setType(type ? type->idee() : LGRNewRandomIdee());
}

void LGRImportEntry::setActualCategory(const std::shared_ptr<LGRCategory>& category)
{
    m_actualCategory = category;
    setCategory(category ? category->idee() : LGRNewRandomIdee());
}

std::shared_ptr<LGRAccountEntryType> LGRImportEntry::typeForIdee(const UIID& idee) const
{
    // A missing preview or a null identity ends the lookup here, so callers must expect none.
    if (!m_preview || idee.creator == QKNullCreator)
        return nullptr;
    return m_preview->typeWithIdee(idee);
}

std::shared_ptr<LGRCategory> LGRImportEntry::categoryForIdee(const UIID& idee) const
{
    if (!m_preview || idee.creator == QKNullCreator)
        return nullptr;
    return m_preview->categoryWithIdee(idee);
}

QString LGRImportEntry::previewTypeName(const UIID& idee) const
{
    const auto type = typeForIdee(idee);
    // Entries whose type is not found share the same empty name, so they tie on it and are ordered
    // by date.
    return type ? type->name() : QStringLiteral("");
}

QString LGRImportEntry::previewCategoryFullName(const UIID& idee) const
{
    const auto category = categoryForIdee(idee);
    return category ? category->fullName() : QStringLiteral("");
}

int LGRImportEntry::typePrimaryDateSecondaryIsGreaterThan(const LGRAccountEntry& other) const
{
    // Both names come from the receiver's preview, which knows the types the import will create.
    if (const int result = standardCompare(previewTypeName(type()), previewTypeName(other.type())))
        return result;
    if (const int result = compareValues(date(), other.date()))
        return result;
    return compareIdeesAscending(idee(), other.idee());
}

int LGRImportEntry::categoryPrimaryDateSecondaryIsGreaterThan(const LGRAccountEntry& other) const
{
    if (const int result
        = standardCompare(previewCategoryFullName(category()), previewCategoryFullName(other.category())))
        return result;
    // Reached only when the full names tie; the identity then decides between equal dates.
    if (const int result = compareValues(date(), other.date()))
        return result;
    return compareIdeesAscending(idee(), other.idee());
}

int LGRImportEntry::importIsGreaterThan(const LGRImportEntry& other) const
{
    // False orders before true, so an entry switched off compared with one switched on gives -1.
    if (const int result = compareValues(m_import, other.m_import))
        return result;
    return compareIdeesAscending(idee(), other.idee());
}

QString LGRImportEntry::speakableAmountPiece() const
{
    auto tr = [](const char* text) { return QCoreApplication::translate("LGRAccountEntry", text); };
    // Six decimals with a point in any locale: 12.5 becomes "12.500000".
    const QString amountText = QString::number(storedAmount(), 'f', 6);
    if (isDebit())
        return QStringLiteral("%1:  %2 .  ").arg(tr("Debit in the Amount of"), amountText);
    if (isDeposit())
        return QStringLiteral("%1:  %2 .  ").arg(tr("Deposit in the Amount of"), amountText);
    return QString();
}

QString LGRImportEntry::speakableTypePiece() const
{
    // Needs the held object: a type identity set without setActualType is not spoken.
    if (!m_actualType)
        return QString();
    return QStringLiteral("%1:  %2 .  ")
        .arg(QCoreApplication::translate("LGRAccountEntry", "Type"), m_actualType->name());
}
