#pragma once

#include "model/LGRAccountEntry.h"
#include "model/LGRImportPreviewLookups.h"

// An entry shown in the import preview: it also holds the type and category objects chosen for it (existing ones or
// ones the import will create) and whether it will be imported. Its lookups of types and categories go to the
// preview; on confirmation the preview copies it into a plain entry (entryWithEntry) of the target account.
class LGRImportEntry : public LGRAccountEntry {
public:
    LGRImportEntry();
    static std::shared_ptr<LGRImportEntry> importEntry();
    static std::shared_ptr<LGRImportEntry> importEntryWithDictionary(const QVariantMap& dictionary);
    // A copy of the same kind: the entry's fields and the preview; the chosen objects and the switch start anew.
    std::shared_ptr<LGRAccountEntry> copy() const override;

    // The preview standing in for the account (not owned).
    LGRImportPreviewLookups* importPreview() const { return m_preview; }
    void setImportPreview(LGRImportPreviewLookups* preview) { m_preview = preview; }

    const std::shared_ptr<LGRAccountEntryType>& actualType() const { return m_actualType; }
    // Keeps the object and takes its identity as the entry's type (a fresh null identity for none).
    void setActualType(const std::shared_ptr<LGRAccountEntryType>& type);
    const std::shared_ptr<LGRCategory>& actualCategory() const { return m_actualCategory; }
    void setActualCategory(const std::shared_ptr<LGRCategory>& category);
    bool import() const { return m_import; }
    void setImport(bool import) { m_import = import; }

    std::shared_ptr<LGRAccountEntryType> typeForIdee(const UIID& idee) const override;
    std::shared_ptr<LGRCategory> categoryForIdee(const UIID& idee) const override;

    // By the names the preview answers for the two identities; then date; then identity.
    int typePrimaryDateSecondaryIsGreaterThan(const LGRAccountEntry& other) const override;
    int categoryPrimaryDateSecondaryIsGreaterThan(const LGRAccountEntry& other) const override;
    // Entries not to be imported first; then identity.
    int importIsGreaterThan(const LGRImportEntry& other) const;
    int importIsGreaterThan_Reversed(const LGRImportEntry& other) const { return -importIsGreaterThan(other); }

protected:
    QString speakableAmountPiece() const override;
    QString speakableTypePiece() const override;

private:
    QString previewTypeName(const UIID& idee) const;
    QString previewCategoryFullName(const UIID& idee) const;

    LGRImportPreviewLookups* m_preview = nullptr;
    std::shared_ptr<LGRAccountEntryType> m_actualType;
    std::shared_ptr<LGRCategory> m_actualCategory;
    bool m_import = true;
};
