/*
 * Checks that one spelling of a name can replace the others in an account, first through the entry
 * sheet's offer button and open list, then by calling LGRReplaceAllSpellings directly. Spellings
 * match when they differ only in case, and a replacement covers entries, split lines, schedules
 * and the stored preferred names of one account. The tests compare the objects in memory with the
 * rows on disk, because both must change together or, when a write fails, both stay as they were.
 */
#include "SheetsFixture.h"

#include "preferences/LGRPreferences.h"
#include "model/LGRAccountEntrySplitLineItem.h"
#include "model/recurring/LGRAccountSchedule.h"
#include "platform/LWUserDefaults.h"
#include "register/sheets/LGREntryDetailComboBoxCell.h"
#include "register/sheets/LGREntrySheet.h"
#include "register/sheets/LGRReplaceAllSpellings.h"
#include "support/ConnectionFaults.h"

#include <QPushButton>

using namespace sheetstest;
using SpellingKind = LGRReplaceAllSpellings::Kind;

namespace {

// "Acme Corp" in Checking in several spellings: two entries (one with a split line), a schedule and the stored lists;
// Savings holds its own "ACME CORP", which no replacement in Checking may touch.
class ReplaceAllSpellingsTest : public SheetsTest {
protected:
    void SetUp() override
    {
        SheetsTest::SetUp();
        // These settings outlive a single test, and one test below turns the second off, so both
        // are set each time.
        LWUserDefaults::standardUserDefaults().setBoolForKey(false, QStringLiteral("dontShowEntryDetailReplaceWarning"));
        LGRPreferences::sharedPreferences()->setAskToChangeCaseInEntryDetails(true);
        exact = addStoredEntry(checking, -10.0, QStringLiteral("Acme Corp"));
        upper = addStoredEntry(checking, -20.0, QStringLiteral("ACME Corp"));
        auto line = std::make_shared<LGRAccountEntrySplitLineItem>();
        line->setToFrom(QStringLiteral("ACME CORP"));
        line->setAmount(-20.0);
        upper->addSplitLineItem(line);
        // addStoredEntry has already written this entry without its split line; the second write
        // puts the line on disk.
        ASSERT_TRUE(upper->writeToSQLite3(document->database()));
        schedule = LGRAccountSchedule::schedule();
        schedule->setIdee(document->nextID());
        schedule->setAccount(checking.get());
        schedule->setIsDebit(true);
        schedule->setAmount(-5.0);
        schedule->setDate(20260401);
        schedule->setToFrom(QStringLiteral("acme Corp"));
        checking->addSchedule(schedule);
        ASSERT_TRUE(schedule->writeToSQLite3(document->database()));
        // Two of the three names differ only in case, so a replacement has to merge them: the list
        // ends with two names, not with the same one twice.
        checking->setPreferredTos({ QStringLiteral("ACME corp"), QStringLiteral("Zeta"), QStringLiteral("acme CORP") });
        checking->setPreferredFroms({ QStringLiteral("Bank") });
        ASSERT_TRUE(checking->writeToSQLite3(document->database()));
        other = addStoredEntry(savings, -1.0, QStringLiteral("ACME CORP"));
    }

    // The table must have toFrom, accountCreator and accountNumber columns. Sorting is by byte
    // value, capitals before small letters, so "ACME Corp" comes before "Acme Corp"; expected
    // lists have to follow that order.
    QStringList storedToFroms(const char* table, const LGRAccount& account)
    {
        return texts(QStringLiteral("SELECT toFrom FROM %1 WHERE accountCreator=%2 AND accountNumber=%3 ORDER BY toFrom")
                         .arg(table)
                         .arg(account.idee().creator)
                         .arg(account.idee().number));
    }
    // Reads the preferred names in the same byte order, which puts "Zeta" before "acme corp".
    QStringList storedTos(const LGRAccount& account)
    {
        return texts(QStringLiteral("SELECT name FROM preferredTos WHERE accountCreator=%1 AND accountNumber=%2 ORDER BY name")
                         .arg(account.idee().creator)
                         .arg(account.idee().number));
    }

    std::shared_ptr<LGRAccountEntry> exact, upper, other;
    std::shared_ptr<LGRAccountSchedule> schedule;
};

TEST_F(ReplaceAllSpellingsTest, TypedSpellingIsOfferedAndAcceptingRespellsTheAccountOnDisk)
{
    host.startNewEntry(false);
    LGREntrySheet* sheet = sheets->debitSheet;
    ASSERT_TRUE(QTest::qWaitFor([sheet] { return sheet->isVisible(); }, 2000));
    sheet->Party_Box->setFocus();
    QTest::keyClicks(sheet->Party_Box, QStringLiteral("acme corp"));
    // Makes sure completion has not turned the typed text into a stored spelling, since the offer
    // is made for what the field holds.
    ASSERT_EQ(sheet->Party_Box->text(), QStringLiteral("acme corp"));
    QPushButton* offer = sheet->Party_Box->replaceButton();
    ASSERT_NE(offer, nullptr);
    EXPECT_EQ(offer->text(), QStringLiteral("Update to \"acme corp\""));

    // Arranged before the click, because the alert has to be answered before the replacement can
    // go on.
    answerNextAlert(QStringLiteral("OK"));
    QTest::mouseClick(offer, Qt::LeftButton);
    // The alert quotes the name to be replaced in small letters, whatever spellings are stored.
    // The typed text is in small letters too, so both quoted names are alike here.
    ASSERT_TRUE(alertStatements.join('\n').contains(
        QStringLiteral("change all To/From Items spelled \"acme corp\" to \"acme corp\"")));

    // Entries, the split line, the schedule and the stored list: one spelling now, on disk and in memory.
    EXPECT_EQ(storedToFroms("entries", *checking), (QStringList { "acme corp", "acme corp" }));
    EXPECT_EQ(integer(QStringLiteral("SELECT count(*) FROM splitLineItems WHERE toFrom='acme corp'")), 1);
    EXPECT_EQ(storedToFroms("schedules", *checking), QStringList { "acme corp" });
    EXPECT_EQ(storedTos(*checking), (QStringList { "Zeta", "acme corp" }));
    EXPECT_EQ(upper->splitLineItems().first()->toFrom(), QStringLiteral("acme corp"));
    EXPECT_EQ(schedule->toFrom(), QStringLiteral("acme corp"));
    // The two stored spellings have become one name that is listed once.
    EXPECT_EQ(checking->tos_Specific().count(QStringLiteral("acme corp")), 1);
    // Another account keeps its spelling.
    EXPECT_EQ(storedToFroms("entries", *savings), QStringList { "ACME CORP" });
    EXPECT_EQ(other->toFrom(), QStringLiteral("ACME CORP"));
    EXPECT_TRUE(shownErrors.isEmpty());
    // The new entry is given up, as it served only to reach the field. The replacement is already
    // on disk and does not depend on it.
    sheets->DebitSheet_Cancel();
}

// As the person types with the list open (the preference for the floating offer off), the list carries the offer for
// the spelling in the field, however the list's highlighted row is spelled; Up from its first row and Return take it.
// Cancel leaves every record and the field as typed.
TEST_F(ReplaceAllSpellingsTest, TheOpenListOffersTheTypedSpellingAndTakesKeys)
{
    // With the floating offer off, an offer found below must come from the list.
    LGRPreferences::sharedPreferences()->setAskToChangeCaseInEntryDetails(false);
    host.startNewEntry(false);
    LGREntrySheet* sheet = sheets->debitSheet;
    ASSERT_TRUE(QTest::qWaitFor([sheet] { return sheet->isVisible(); }, 2000));
    sheet->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(sheet));
    LGREntryDetailComboBoxCell* box = sheet->Party_Box;
    box->setAutomaticallyPopsUp(true); // as the register window sets it by the preferences
    // Focus is requested again on each round of the wait, since a single request may come before
    // the window can grant it.
    ASSERT_TRUE(QTest::qWaitFor([box] {
        box->setFocus();
        return box->hasFocus();
    }));
    QTest::keyClicks(box, QStringLiteral("ACME CORP"));
    ASSERT_TRUE(box->editorListIsShowing());
    ASSERT_NE(box->replaceView(), nullptr) << "offered while typing";
    EXPECT_EQ(box->replaceButton()->text(), QStringLiteral("Update to \"ACME CORP\""));
    // Escape closes the list and keeps the text; Down opens it on a row spelled otherwise.
    QTest::keyClick(box, Qt::Key_Escape);
    EXPECT_EQ(box->text(), QStringLiteral("ACME CORP"));
    QTest::keyClick(box, Qt::Key_Down);
    ASSERT_NE(box->replaceButton(), nullptr);
    EXPECT_EQ(box->replaceButton()->text(), QStringLiteral("Update to \"ACME CORP\""));

    // Cancel has to come first: it leaves the spellings as they were, so the second pass still has
    // something to replace. The other way round, no offer would remain for Cancel.
    for (const char* answer : { "Cancel", "OK" }) {
        SCOPED_TRACE(answer);
        if (!box->editorListIsShowing())
            QTest::keyClick(box, Qt::Key_Down);
        // The tries are limited so that an offer that cannot be reached fails the check below
        // instead of looping for ever.
        for (int up = 0; up < 3 && !box->replaceButtonIsHighlighted(); ++up)
            QTest::keyClick(box, Qt::Key_Up);
        ASSERT_TRUE(box->replaceButtonIsHighlighted());
        // Statements gather from one alert to the next; without clearing, the text of the first
        // pass would satisfy the check in the second.
        alertStatements.clear();
        answerNextAlert(QString::fromLatin1(answer));
        QTest::keyClick(box, Qt::Key_Return);
        EXPECT_TRUE(alertStatements.join('\n').contains(
            QStringLiteral("change all To/From Items spelled \"acme corp\" to \"ACME CORP\"")));
        EXPECT_EQ(box->text(), QStringLiteral("ACME CORP")) << "the field keeps what was typed";
        // Return must be used up by the list's offer and not go on to close the sheet.
        EXPECT_TRUE(sheet->isVisible());
        if (QLatin1String(answer) == QLatin1String("Cancel"))
            EXPECT_EQ(storedToFroms("entries", *checking), (QStringList { "ACME Corp", "Acme Corp" }));
    }
    EXPECT_EQ(storedToFroms("entries", *checking), (QStringList { "ACME CORP", "ACME CORP" }));
    EXPECT_EQ(storedToFroms("schedules", *checking), QStringList { "ACME CORP" });
    sheets->DebitSheet_Cancel();
}

TEST_F(ReplaceAllSpellingsTest, OfferNeedsTwoSpellingsInTheAccount)
{
    // The typed text counts as one spelling, so an offer needs a stored one that differs from it
    // in case. "BANK" against the stored "Bank" is offered, while "Bank" against itself is not.
    struct Case {
        QString typed;
        SpellingKind kind;
        bool offered;
    };
    // Only one spelling of "Bank" (a stored list), none of "Savings only"; descriptions never hold "Acme".
    const QList<Case> cases { { "acme corp", SpellingKind::ToFrom, true }, { "Bank", SpellingKind::ToFrom, false },
        { "BANK", SpellingKind::ToFrom, true }, { "Acme Corp", SpellingKind::Description, false },
        { "Acme Corp", SpellingKind::None, false } };
    for (const Case& c : cases)
        EXPECT_EQ(LGRReplaceAllSpellings::accountHoldsOtherSpellings(*checking, c.kind, c.typed), c.offered)
            << c.typed.toStdString();
    // A spelling that lives only in the split line of a record whose own text was met before is not looked at.
    auto lonely = addStoredEntry(savings, -3.0, QStringLiteral("Rent"));
    auto repeat = addStoredEntry(savings, -3.0, QStringLiteral("Rent"));
    auto line = std::make_shared<LGRAccountEntrySplitLineItem>();
    line->setToFrom(QStringLiteral("Plumber"));
    repeat->addSplitLineItem(line);
    // "Plumber" does differ from "plumber" in case, but it sits in the second "Rent" entry, whose
    // split lines are passed over because "Rent" was met in the first.
    EXPECT_FALSE(
        LGRReplaceAllSpellings::accountHoldsOtherSpellings(*savings, SpellingKind::ToFrom, QStringLiteral("plumber")));
    // A button shows one line, so the title stops at the first line break and marks the cut with
    // three dots.
    EXPECT_EQ(LGRReplaceAllSpellings::buttonTitle(QStringLiteral("two\nlines")), QStringLiteral("Update to \"two...\""));
}

TEST_F(ReplaceAllSpellingsTest, AFailedUpdateLeavesMemoryAsTheDisk)
{
    // Stands for the split lines being edited in an open sheet. They are not yet in any record, so
    // replace() gets them separately and must leave them alone when it fails.
    QList<QVariantMap> openLines { { { "toFrom", QStringLiteral("ACME CORP") } } };
    const double stampBefore = upper->modifiedDate();
    const QStringList tosBefore = checking->tos_Specific();
    ASSERT_TRUE(document->closeDatabase());
    // The database is closed before this and reopened after it, because only connections opened
    // meanwhile refuse. Just updates of schedules fail, so the unchanged entries and names below
    // show that a replacement is stored as a whole or not at all.
    lwtest::RefuseStatementsOnOpenedConnections refuse(SQLITE_UPDATE, "schedules");
    ASSERT_NE(document->database(), nullptr);

    const auto outcome
        = LGRReplaceAllSpellings::replace(*document, *checking, SpellingKind::ToFrom, "Acme Corp", &openLines);
    EXPECT_FALSE(outcome.stored);
    EXPECT_EQ(upper->toFrom(), QStringLiteral("ACME Corp"));
    EXPECT_EQ(upper->splitLineItems().first()->toFrom(), QStringLiteral("ACME CORP"));
    // The time stamp has to go back as well, or the entry would look changed although its text is
    // not.
    EXPECT_EQ(upper->modifiedDate(), stampBefore);
    EXPECT_EQ(schedule->toFrom(), QStringLiteral("acme Corp"));
    EXPECT_EQ(checking->tos_Specific(), tosBefore);
    EXPECT_EQ(openLines.first().value("toFrom").toString(), QStringLiteral("ACME CORP"));
    EXPECT_EQ(storedToFroms("entries", *checking), (QStringList { "ACME Corp", "Acme Corp" }));
    EXPECT_EQ(storedTos(*checking), (QStringList { "ACME corp", "Zeta", "acme CORP" }));
}

TEST_F(ReplaceAllSpellingsTest, RecordsAlreadySpelledRightKeepTheirTime)
{
    const double exactStamp = exact->modifiedDate();
    // SetUp fixed the clock at noon on 14 March. Moving it to the next morning gives changed
    // records a later stamp; with the clock left alone, changed and unchanged ones could not be
    // told apart.
    LWClock::setFixedNow(QDateTime(QDate(2026, 3, 15), QTime(9, 0)));
    QList<QVariantMap> openLines { { { "toFrom", QStringLiteral("Acme Corp") } }, { { "toFrom", QStringLiteral("Other") } } };
    const auto outcome
        = LGRReplaceAllSpellings::replace(*document, *checking, SpellingKind::ToFrom, "Acme Corp", &openLines);
    ASSERT_TRUE(outcome.stored);
    // Of the two entries, one is already spelled "Acme Corp" and is not counted. The other counts
    // once, although its split line changes too.
    EXPECT_EQ(outcome.entriesChanged, 1);
    EXPECT_EQ(outcome.schedulesChanged, 1);
    EXPECT_EQ(exact->modifiedDate(), exactStamp);
    EXPECT_GT(upper->modifiedDate(), exactStamp);
    EXPECT_EQ(openLines.at(1).value("toFrom").toString(), QStringLiteral("Other"));
    // The account's preferred names changed as well, and it carries the same stamp as the entry
    // changed with it.
    EXPECT_EQ(checking->modifiedDate(), upper->modifiedDate());
}

} // namespace
