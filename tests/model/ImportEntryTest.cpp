/*
 * Checks what an import needs to recognise, sort and describe entries before they are in a
 * document. Identification data is compared case by case to pin down which fields decide whether
 * two imports are the same. An import entry holds just the identity of its type and asks the
 * preview for the object and its name, so the fake preview here must know each type before a
 * lookup can succeed.
 */
#include "model/LGRAccountEntryType.h"
#include "model/LGRCategory.h"
#include "model/LGRImportEntry.h"

#include <gtest/gtest.h>

namespace {

// The preview's answers: the types and categories the import will create.
class FakePreview : public LGRImportPreviewLookups {
public:
    // An identity that is not in the list gives nullptr, and the first match wins if two types
    // share one.
    std::shared_ptr<LGRAccountEntryType> typeWithIdee(const UIID& idee) const override
    {
        for (const auto& type : types) {
            if (type->idee() == idee)
                return type;
        }
        return nullptr;
    }
    std::shared_ptr<LGRCategory> categoryWithIdee(const UIID& idee) const override
    {
        for (const auto& category : categories) {
            if (category->idee() == idee)
                return category;
        }
        return nullptr;
    }
    QList<std::shared_ptr<LGRAccountEntryType>> types;
    QList<std::shared_ptr<LGRCategory>> categories;
};

// The original date is the same for every case, so a difference in the result can come only from
// the arguments.
LGRImportIdentificationData data(int32_t version, int32_t importedDate, double amount, QByteArray hash)
{
    LGRImportIdentificationData made;
    made.setVersion(version);
    made.setImportedDate(importedDate);
    made.setOriginalDate(20200101);
    made.setOriginalAmount(amount);
    made.setOriginalDataHash(hash);
    return made;
}

} // namespace

TEST(ImportIdentificationData, EqualityLeavesOutTheImportedDate)
{
    const QByteArray digest(20, 'a');
    struct Case {
        LGRImportIdentificationData a;
        LGRImportIdentificationData b;
        bool equal;
    };
    // With no digest on either side, the amounts decide to the cent: 10.0 and 10.004 are equal,
    // 10.0 and 10.01 are not. A digest on one side only makes the two unequal even when everything
    // else agrees.
    const Case cases[] = {
        { data(1001, 20200101, 10.0, digest), data(1001, 20210101, 10.0, digest), true },
        { data(1001, 1, 10.0, digest), data(1001, 1, 10.0, QByteArray()), false },
        { data(1001, 1, 10.0, QByteArray()), data(1001, 2, 10.0, QByteArray()), true },
        { data(1001, 1, 10.0, QByteArray()), data(1001, 1, 10.004, QByteArray()), true },
        { data(1001, 1, 10.0, QByteArray()), data(1001, 1, 10.01, QByteArray()), false },
        { data(1001, 1, 10.0, digest), data(3001, 1, 10.0, digest), false },
        { data(1001, 1, 10.0, digest), data(1001, 1, 10.0, QByteArray(20, 'b')), false },
    };
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(cases[i].a.isEqualToImportIdentificationData(cases[i].b), cases[i].equal) << "case " << i;

    // An empty hash is left out of the dictionary, which gives four keys instead of five.
    EXPECT_EQ(data(1001, 1, 1.0, QByteArray()).asDictionary().size(), 4);
    const auto withDigest = data(1001, 1, 1.0, digest);
    EXPECT_EQ(withDigest.asDictionary().size(), 5);
    EXPECT_TRUE(withDigest.copy()->isEqualToImportIdentificationData(withDigest));
    EXPECT_EQ(withDigest.copy()->importedDate(), 1);
}

TEST(ImportEntry, ChosenObjectsSetTheIdentitiesAndThePreviewAnswersTheLookups)
{
    FakePreview preview;
    auto payroll = std::make_shared<LGRAccountEntryType>();
    payroll->setIdee(LGRMakeIdee(0, 1));
    payroll->setName("Payroll 10");
    auto bonus = std::make_shared<LGRAccountEntryType>();
    bonus->setIdee(LGRMakeIdee(0, 2));
    bonus->setName("Payroll 9");
    preview.types = { payroll, bonus };

    auto first = LGRImportEntry::importEntry();
    EXPECT_TRUE(first->import());
    EXPECT_FALSE(first->actualType());
    EXPECT_EQ(first->type().creator, QKNullCreator);
    // The entry and its copy keep this plain pointer. The preview is declared before them and so
    // outlives both.
    first->setImportPreview(&preview);
    first->setIdee(LGRMakeIdee(0, 100));
    first->setActualType(payroll);
    EXPECT_EQ(first->type(), payroll->idee());
    EXPECT_EQ(first->typeName(), "Payroll 10");

    auto second = std::static_pointer_cast<LGRImportEntry>(first->copy());
    EXPECT_EQ(second->importPreview(), &preview);
    second->setIdee(LGRMakeIdee(0, 101));
    second->setType(bonus->idee());
    // Names are ordered by the numbers in them: 10 comes after 9, although the character '1' sorts
    // before '9'.
    EXPECT_EQ(first->typePrimaryDateSecondaryIsGreaterThan(*second), 1);
    EXPECT_EQ(first->typePrimaryDateSecondaryIsGreaterThan_Reversed(*second), -1);

    // An entry not marked for import sorts before one that is.
    second->setImport(false);
    EXPECT_EQ(second->importIsGreaterThan(*first), -1);
    EXPECT_EQ(first->importIsGreaterThan(*first), 0);

    // Clearing the type object must reset the identity too, or the preview would go on finding
    // payroll.
    first->setActualType(nullptr);
    EXPECT_EQ(first->type().creator, QKNullCreator);
    EXPECT_FALSE(first->actualType());
}
