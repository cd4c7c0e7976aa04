/*
 * Copies schedules from one account through the real clipboard and pastes them into another
 * account or document, then checks the schedules in memory and the rows in the database. Copying
 * goes through a table and model on the source account, pasting through a second pair on the
 * receiving one. The clipboard carries the data between them, so one copy can serve several
 * pastes. Categories and types travel by name so that another document can match or create them. A
 * paste that is cancelled, malformed or refused by the database must leave the receiving side as
 * it was.
 */
#include "ScheduleFixture.h"

#include "foundation/QKUIIDAdditions.h"
#include "model/LGRAccountEntrySplitLineItem.h"
#include "model/LGRAccountEntryType.h"
#include "model/LGRCategory.h"
#include "platform/LWPropertyList.h"
#include "register/schedules/LGRScheduleTableModel.h"
#include "register/schedules/LGRScheduleTableView.h"
#include "support/ConnectionFaults.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>

namespace {

// Holds a bill with a category, an entry type, two split lines and a committed date, and a plain
// transfer to savings. Between them they cover what a copy has to carry over, translate or drop.
class SchedulePasteTest : public scheduletest::ScheduleDocumentTest {
protected:
    void SetUp() override
    {
        ScheduleDocumentTest::SetUp();
        power = document->addCategoryWithFullName(QStringLiteral("Utilities:Power"));
        auto atm = std::make_shared<LGRAccountEntryType>();
        atm->setName(QStringLiteral("ATM"));
        atm->setIdee(document->nextIdee());
        checking->types().append(atm);
        ASSERT_TRUE(checking->writeTypesToSQLite3(document->database()));

        bill = addMonthlySchedule(*document, *checking, 20240401, -80.0, QStringLiteral("Power bill"));
        bill->setCategory(power->idee());
        bill->setType(atm->idee());
        // The two lines add up to the bill's -80.
        bill->addSplitLineItemWithCategoryDescriptionToFromAmount(power->idee(), "Day", "", -50.0);
        bill->addSplitLineItemWithCategoryDescriptionToFromAmount(power->idee(), "Night", "", -30.0);
        // Gives the bill a committed occurrence, so the tests can show that copying and pasting
        // leave it behind.
        bill->commitEntry(bill->entryForDate(20240401).get());
        transfer = addMonthlySchedule(*document, *checking, 20240115, -100.0, QStringLiteral("Saving"), savings.get());
    }

    // A second document that receives the pastes.
    void openTarget()
    {
        target = openDocument(QStringLiteral("Target"));
        ASSERT_TRUE(target);
        targetAccount = addAccount(*target, QStringLiteral("Joint"));
    }
    void TearDown() override
    {
        // A test may already have closed the target itself.
        if (target) {
            EXPECT_EQ(target->canSaveOrSyncCount(), 0);
        }
        target.reset();
        ScheduleDocumentTest::TearDown();
    }

    // Copies through a real table of the account and the clipboard.
    void copyFromChecking(const QList<std::shared_ptr<LGRAccountSchedule>>& schedules)
    {
        model.setDocument(document.get());
        model.setAccount(checking.get());
        table.setScheduleModel(&model);
        model.setSchedules(checking->schedules());
        model.selectSchedules(schedules);
        ASSERT_TRUE(table.canCopy());
        table.copy();
    }

    // Answers the transfer question with the given value instead of showing a dialog. The
    // questions counter runs on over several pastes, so a test that pastes twice resets it in
    // between.
    LGRSchedulePasteboard::Result pasteInto(LGRAccountsDocument& into, LGRAccount& account, bool answer = true)
    {
        targetModel.setDocument(&into);
        targetModel.setAccount(&account);
        targetTable.setScheduleModel(&targetModel);
        targetModel.setSchedules(account.schedules());
        targetTable.setTransferQuestion([this, answer](int, const QString&) {
            ++questions;
            return answer;
        });
        return targetTable.paste();
    }

    double targetNumber(const QByteArray& sql) const { return storedNumberOf(*target, sql); }

    std::shared_ptr<LGRCategory> power;
    std::shared_ptr<LGRAccountSchedule> bill;
    std::shared_ptr<LGRAccountSchedule> transfer;
    std::unique_ptr<LGRAccountsDocument> target;
    std::shared_ptr<LGRAccount> targetAccount;
    LGRScheduleTableModel model;
    LGRScheduleTableView table;
    LGRScheduleTableModel targetModel;
    LGRScheduleTableView targetTable;
    int questions = 0;
};

} // namespace

TEST_F(SchedulePasteTest, CopyWritesTheSevenFormatsInOrder)
{
    copyFromChecking({ bill });
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_TRUE(data);
    const QStringList expected { "com.orlix.ledgerwick.versiondata", "com.orlix.ledgerwick.documentiddata",
        "com.orlix.ledgerwick.accountiddata", "com.orlix.ledgerwick.sessioniddata", "com.orlix.ledgerwick.scheduledata",
        "text/plain", "text/tab-separated-values" };
    // Compares the first seven formats, order included; further ones after them are allowed.
    EXPECT_EQ(data->formats().mid(0, 7), expected);
    EXPECT_EQ(data->data("com.orlix.ledgerwick.accountiddata").size(), 20);
    const auto list = LWPropertyList::readData(data->data("com.orlix.ledgerwick.scheduledata"));
    ASSERT_TRUE(list);
    const QVariantMap copied = list->toList().value(0).toMap();
    // The bill has a committed date from SetUp, so the key is missing because the copy left it
    // out.
    EXPECT_FALSE(copied.contains("committedEntries"));
    // The full name with its parent is what lets a document without this category create it.
    EXPECT_EQ(copied.value("category").toMap().value("fullName").toString(), QStringLiteral("Utilities:Power"));
    EXPECT_EQ(copied.value("type").toMap().value("name").toString(), QStringLiteral("ATM"));
    EXPECT_EQ(copied.value("splitLineItems").toList().size(), 2);
}

TEST_F(SchedulePasteTest, PasteIntoAnotherDocumentMapsByNameAndDropsTransfers)
{
    copyFromChecking({ bill, transfer });
    openTarget();
    const auto result = pasteInto(*target, *targetAccount);
    ASSERT_EQ(result.outcome, LGRSchedulePasteboard::Outcome::Pasted);
    // A link to an account of another document cannot be kept, so it is dropped without asking.
    EXPECT_EQ(questions, 0);
    ASSERT_EQ(targetAccount->schedules().size(), 2);
    EXPECT_EQ(targetModel.selectedSchedules().size(), 2) << "the new schedules are selected";

    const auto pastedBill = targetAccount->schedules().at(0);
    const auto category = target->categoryWithFullName(QStringLiteral("Utilities:Power"));
    ASSERT_TRUE(category) << "made by its full name, parent included";
    EXPECT_EQ(pastedBill->category(), category->idee());
    EXPECT_EQ(pastedBill->splitLineItems().size(), 2);
    EXPECT_EQ(pastedBill->splitLineItems().at(0)->category(), category->idee());
    // The type is looked up among the debit types, as the bill is a debit.
    const auto type = targetAccount->debitEntryTypeForName(QStringLiteral("ATM"));
    ASSERT_TRUE(type);
    EXPECT_EQ(pastedBill->type(), type->idee());
    EXPECT_TRUE(pastedBill->committedEntries().isEmpty()) << "a pasted schedule starts afresh";
    EXPECT_NE(pastedBill->idee(), bill->idee());

    const auto pastedTransfer = targetAccount->schedules().at(1);
    EXPECT_FALSE(pastedTransfer->isLinked());
    EXPECT_EQ(pastedTransfer->linkedAccount().creator, QKNullCreator);
    EXPECT_EQ(targetNumber("SELECT COUNT(*) FROM schedules"), 2);
    EXPECT_EQ(targetNumber("SELECT COUNT(*) FROM schedulesplitlineitems"), 2);
    EXPECT_EQ(targetNumber("SELECT COUNT(*) FROM schedulecommittedentries"), 0);
}

TEST_F(SchedulePasteTest, ATransferIntoItsOwnTargetAsksOnce)
{
    // The same schedule is named twice but selects one row, so one schedule is pasted and one
    // question asked.
    copyFromChecking({ transfer, transfer });
    // Savings is the account the transfer leads to, so keeping the link would make the account
    // transfer to itself. Refusing cancels the whole paste.
    auto result = pasteInto(*document, *savings, false);
    EXPECT_EQ(result.outcome, LGRSchedulePasteboard::Outcome::Cancelled);
    EXPECT_EQ(questions, 1);
    EXPECT_TRUE(savings->schedules().isEmpty());
    questions = 0;
    // The clipboard still holds the copy, so the same data is pasted again with the other answer.
    result = pasteInto(*document, *savings, true);
    ASSERT_EQ(result.outcome, LGRSchedulePasteboard::Outcome::Pasted);
    EXPECT_EQ(questions, 1);
    ASSERT_EQ(savings->schedules().size(), 1);
    EXPECT_FALSE(savings->schedules().first()->isLinked());

    // Into another account of the same document the transfer stays, the category matches by identity.
    copyFromChecking({ transfer, bill });
    auto third = addAccount(*document, QStringLiteral("Cash"));
    result = pasteInto(*document, *third);
    ASSERT_EQ(result.outcome, LGRSchedulePasteboard::Outcome::Pasted);
    ASSERT_EQ(third->schedules().size(), 2);
    // Finds a pasted schedule by its description, so the test does not depend on the order of the
    // paste. The null result for a missing one is caught by the assertion before it is used.
    const auto named = [&](const QString& description) {
        for (const auto& schedule : third->schedules())
            if (schedule->description() == description)
                return schedule;
        return std::shared_ptr<LGRAccountSchedule>();
    };
    ASSERT_TRUE(named("Saving") && named("Power bill"));
    EXPECT_TRUE(named("Saving")->isLinked());
    // Savings exists in this document and is not the receiving account, so the link remains valid.
    EXPECT_EQ(named("Saving")->linkedAccount(), savings->idee());
    EXPECT_EQ(named("Power bill")->category(), power->idee());
}

TEST_F(SchedulePasteTest, AMalformedClipboardWritesNothing)
{
    openTarget();
    const QByteArray version = *LWPropertyList::toXMLData(QVariant(qint64(1)));
    QVariantMap good { { "date", 20240401 }, { "amount", -5.0 }, { "entryFlags", 1 }, { "description", "Fee" } };
    struct Case {
        const char* what;
        QVariant value;
    };
    // Copies the valid schedule and replaces or adds one key, so each case has a single defect.
    auto with = [&](const QString& key, const QVariant& value) {
        QVariantMap m = good;
        m.insert(key, value);
        return QVariant(m);
    };
    const Case cases[] = {
        { "category not a dictionary", with("category", "Utilities") },
        { "split lines not an array", with("splitLineItems", QVariantMap { { "amount", 1.0 } }) },
        { "a split line not a dictionary", with("splitLineItems", QVariantList { "line" }) },
        { "amount as text", with("amount", "lots") },
        { "a short identity", with("linkedAccount", QByteArray(8, '\1')) },
        { "a type without a name", with("type", QVariantMap { { "isDeposit", true } }) },
        { "a description too long", with("description", QString(100000, 'x')) },
        { "a date beyond 32 bits", with("date", qint64(1) << 40) },
        { "not a dictionary", QVariant(QStringLiteral("schedule")) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto* data = new QMimeData;
        data->setData("com.orlix.ledgerwick.versiondata", version);
        data->setData("com.orlix.ledgerwick.documentiddata", "another document");
        data->setData("com.orlix.ledgerwick.accountiddata", QByteArray(20, '\0'));
        // The valid schedule comes first in every case. Finding no schedule afterwards shows that
        // the whole list is checked before anything is written.
        data->setData("com.orlix.ledgerwick.scheduledata", *LWPropertyList::toXMLData(QVariantList { good, c.value }));
        // The clipboard takes ownership of the mime data, so it is not deleted here.
        QGuiApplication::clipboard()->setMimeData(data);
        EXPECT_EQ(pasteInto(*target, *targetAccount).outcome, LGRSchedulePasteboard::Outcome::Malformed);
        EXPECT_TRUE(targetAccount->schedules().isEmpty());
    }
    EXPECT_EQ(targetNumber("SELECT COUNT(*) FROM schedules"), 0);
    // The refused category text must not have created a category either.
    EXPECT_FALSE(target->categoryWithFullName(QStringLiteral("Utilities")));

    // Unknown flags are masked, committed occurrences dropped.
    QVariantMap odd = good;
    odd.insert("entryFlags", qint64(0xFFFF0001));
    odd.insert("committedEntries", QVariantList { QVariantMap { { "committedDate", 20240401 } } });
    const auto checked = LGRSchedulePasteboard::checkedDictionary(odd);
    ASSERT_TRUE(checked);
    // Of 0xFFFF0001 the lowest bit and bit 16 remain; bits 17 to 31 are cleared.
    EXPECT_EQ(checked->value("entryFlags").toLongLong(), 0x10001);
    EXPECT_FALSE(checked->contains("committedEntries"));
}

TEST_F(SchedulePasteTest, AFailedWriteLeavesNeitherRowsNorSchedulesNorTypes)
{
    copyFromChecking({ bill, transfer });
    // Installed after the source document was opened and before the target, so the target's
    // connection gets it. It refuses the transfer, which is pasted second, when the bill and its
    // split lines have already been written.
    lwtest::TemporaryTriggerOnOpenedConnections trigger(QStringLiteral(
        "CREATE TEMP TRIGGER refuseSecond BEFORE INSERT ON main.schedules WHEN NEW.description = 'Saving' BEGIN "
        "SELECT RAISE(ABORT, 'refused'); END"));
    openTarget();
    const auto typesBefore = targetAccount->types().size();
    EXPECT_EQ(pasteInto(*target, *targetAccount).outcome, LGRSchedulePasteboard::Outcome::WriteFailed);
    EXPECT_TRUE(targetAccount->schedules().isEmpty());
    // The bill brought the ATM type along. It has to vanish from the account's list as well as
    // from the table, or memory and database would disagree.
    EXPECT_EQ(targetAccount->types().size(), typesBefore);
    EXPECT_EQ(targetNumber("SELECT COUNT(*) FROM schedules"), 0);
    EXPECT_EQ(targetNumber("SELECT COUNT(*) FROM schedulesplitlineitems"), 0);
    EXPECT_EQ(targetNumber("SELECT COUNT(*) FROM types WHERE name = 'ATM'"), 0);
    // Destroys the target while the trigger object, a local of this test, still exists.
    target.reset();
}
