/*
 * Checks the text an entry gives for being read aloud. An entry is filled through its setters and
 * its whole string compared, so the order of the pieces and the " .  " closing each one count too.
 * Pieces without a value, such as notes here, are left out, and an import entry formats its amount
 * differently.
 */
#include "model/LGRAccountEntry.h"
#include "model/LGRImportEntry.h"

#include <gtest/gtest.h>

TEST(EntrySpeech, PiecesFollowTheKindOfTheEntry)
{
    LGRAccountEntry deposit;
    deposit.setIsDeposit(true);
    deposit.setAmount(12.5);
    deposit.setToFrom("Employer");
    deposit.setDescription("Salary");
    const QString spoken = deposit.asSpeakableString();
    EXPECT_EQ(spoken, "Deposit in the Amount of:  12.50 .  From:  Employer .  Description:  Salary .  Unresolved .  ");

    LGRAccountEntry debit;
    debit.setDate(20200801);
    debit.setIsDebit(true);
    debit.setAmount(-12.5);
    debit.setIsCheck(true);
    debit.setCheckNumber(311);
    debit.setToFrom("Landlord");
    debit.setCleared(true);
    const QString debitSpoken = debit.asSpeakableString();
    EXPECT_TRUE(debitSpoken.contains("2020")) << debitSpoken.toStdString();
    EXPECT_TRUE(debitSpoken.endsWith(
        ".  Debit in the Amount of:  -12.50 .  Check Number:  311 .  To:  Landlord .  Resolved .  "))
        << debitSpoken.toStdString();

    // Without a deposit or debit flag the amount and the payee stay unspoken although both are
    // set, and only the resolved state remains.
    LGRAccountEntry neither;
    neither.setAmount(3.0);
    neither.setToFrom("Nobody");
    neither.addSplitLineItemWithCategoryDescriptionToFromAmount(LGRNewRandomIdee(), "Part", "Someone", 3.0);
    EXPECT_EQ(neither.asSpeakableString(), "Unresolved .  ");
    EXPECT_EQ(neither.splitLineItems().first()->asSpeakableString(),
        "Split Line Item in the Amount of:  3.00 .  Description:  Part .  ");
}

TEST(EntrySpeech, ImportEntrySpeaksItsStoredAmountWithSixDecimals)
{
    LGRImportEntry entry;
    entry.setIsDeposit(true);
    entry.setAmount(12.5);
    // The line of 1.0 must not reach the text: 12.5 is spoken, not the sum of the lines.
    entry.addSplitLineItemWithCategoryDescriptionToFromAmount(LGRNewRandomIdee(), "", "", 1.0);
    EXPECT_EQ(entry.asSpeakableString(), "Deposit in the Amount of:  12.500000 .  Unresolved .  ");
}
