#include "register/LGRMenuValidation.h"
#include "register/LGRRegisterColumn.h"

#include <gtest/gtest.h>

// The identifiers are what account preferences and print settings hold: each column keeps its own, both directions
// agree, and the View menu's tags stop where its items do.
TEST(RegisterColumn, StoredIdentifiersReadBackAndMenuTagsStopAtTheLastItem)
{
    const struct {
        LGRRegisterColumn column;
        const char* identifier;
        int menuTag; // -1: not in the View menu
    } cases[] = {
        { LGRRegisterColumn::date, "date", 0 },
        { LGRRegisterColumn::check, "check", 1 },
        { LGRRegisterColumn::toFrom, "toFrom", 4 },
        { LGRRegisterColumn::cleared, "cleared", 5 },
        { LGRRegisterColumn::taxDeductible, "taxDeductible", 9 },
        { LGRRegisterColumn::debit, "debit", 12 },
        { LGRRegisterColumn::dateModified, "dateModified", 14 },
        { LGRRegisterColumn::account, "account", -1 },
        { LGRRegisterColumn::imported, "import", -1 },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LGRRegisterColumnIdentifier(c.column), QLatin1String(c.identifier)) << c.identifier;
        EXPECT_EQ(LGRRegisterColumnOf(QLatin1String(c.identifier)), c.column) << c.identifier;
        if (c.menuTag >= 0) {
            EXPECT_EQ(LGRMenuColumnIdentifierForTag(c.menuTag), QLatin1String(c.identifier)) << c.identifier;
        }
    }
    EXPECT_EQ(LGRRegisterColumnOf(QStringLiteral("Date")), std::nullopt);
    EXPECT_EQ(LGRRegisterColumnOf(QString()), std::nullopt);
    EXPECT_TRUE(LGRMenuColumnIdentifierForTag(15).isEmpty());
    EXPECT_TRUE(LGRMenuColumnIdentifierForTag(-1).isEmpty());
}
