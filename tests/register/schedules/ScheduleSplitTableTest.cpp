/*
 * Drives the split table of an open schedule sheet through its controller and table model, and
 * checks what ends up in the split lines of the entry being edited. The fixture stores a transfer
 * between two currencies, opens its sheet on the split page and keeps the controller, sheet and
 * model for the tests. Lines come in by paste and are then edited through the model, while the
 * results are read from the edit dictionary. The expected exchanged amounts follow from the
 * schedule's -100.00 against -50.00.
 */
#include "ScheduleFixture.h"

#include "foundation/LGRCurrency.h"
#include "interface/controls/QKSegmentedControl.h"
#include "interface/views/VELMTableView.h"
#include "platform/LWPropertyList.h"
#include "register/schedules/LGRScheduleSheets.h"
#include "register/sheets/LGREntrySheet.h"
#include "register/sheets/LGREntrySheetStandaloneHost.h"
#include "register/sheets/LGREntrySheetsController.h"
#include "register/sheets/LGRSplitTableModel.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QTest>
#include <cmath>

namespace {

using namespace scheduletest;

// A monthly transfer of 100.00 from Checking to an account kept in euros at 50.00 (a rate of 0.5), open in the debit
// schedule sheet on its split page.
class ScheduleSplitTableTest : public ScheduleDocumentTest {
protected:
    // The euro account is stored before the schedule that links to it, and the host is filled in
    // before the controller is built on it. A failed ASSERT leaves SetUp early and skips the test
    // body, but TearDown still runs, so `sheet` may be null there.
    void SetUp() override
    {
        ScheduleDocumentTest::SetUp();
        euros = addAccount(*document, QStringLiteral("Euros"));
        euros->setCurrency(document->currencyWithCode(QStringLiteral("EUR")));
        ASSERT_TRUE(euros->currency());
        ASSERT_NE(euros->currency(), checking->currency());
        ASSERT_TRUE(euros->writeToSQLite3(document->database()));
        schedule = addMonthlySchedule(*document, *checking, 20240401, -100.0, QStringLiteral("Rent"), euros.get());
        schedule->setLinkedExchangedAmount(-50.0);
        ASSERT_TRUE(schedule->writeToSQLite3(document->database()));

        host.doc = document.get();
        host.current = checking;
        host.window.resize(800, 600);
        host.window.show();
        sheets = std::make_unique<LGRScheduleSheetsController>(&host);
        sheets->beginEditingSchedule(schedule, false);
        sheet = sheets->debitSheet;
        ASSERT_TRUE(QTest::qWaitFor([this] { return sheet->isVisible(); }, 3000));
        // The mode handler is also called directly, so reaching the split page does not depend on
        // the control announcing a selection made in code.
        sheet->Mode_Control->selectSegmentWithTag(1);
        sheets->schedule_DebitSheet_Mode_Control();
        model = qobject_cast<LGRSplitTableModel*>(sheet->controls->Split_Table->model());
        ASSERT_NE(model, nullptr);
    }
    void TearDown() override
    {
        // An open sheet is cancelled while its controller still exists, and the controller goes
        // before the base class teardown because its host refers to the document.
        if (sheet && sheet->isVisible())
            sheets->Schedule_DebitSheet_Cancel();
        sheets.reset();
        ScheduleDocumentTest::TearDown();
    }

    LGREntrySheetsController& entries() { return sheets->entrySheets(); }
    // Gives the live list, not a copy, so a read after a paste or an edit sees the change.
    QList<QVariantMap>& lines() { return entries().editEntryDictionary->splitLineItems; }

    // Packs the items as an XML property list under the split line type. The caller owns the
    // result: the clipboard takes it over through release(), while pasteSplitLinesFrom is handed a
    // plain pointer.
    static std::unique_ptr<QMimeData> pasteboardWith(const QVariantList& items)
    {
        auto data = std::make_unique<QMimeData>();
        data->setData(LGREntrySheetsController::splitLineItemDataType, *LWPropertyList::toXMLData(items));
        return data;
    }

    LGREntrySheetStandaloneHost host;
    std::shared_ptr<LGRAccount> euros;
    std::shared_ptr<LGRAccountSchedule> schedule;
    std::unique_ptr<LGRScheduleSheetsController> sheets;
    LGRScheduleSheet* sheet = nullptr;
    LGRSplitTableModel* model = nullptr;
};

TEST_F(ScheduleSplitTableTest, PastedLinesAreCheckedAndExchangeAtTheSheetsRate)
{
    ASSERT_TRUE(model->showsExchangedColumn());
    const qsizetype before = lines().size();
    const auto data = pasteboardWith({
        QVariantMap { { "category", "" }, { "toFrom", QString(5000, QChar('x')) }, { "amount", -10.0 },
            { "exchangedAmount", -999.0 } },
        QVariantMap { { "amount", -20.004 }, { "description", 42 } },
        QVariantMap { { "amount", "lots" }, { "exchangedAmount", 7.0 } },
        QString("not a line"),
    });
    // A transfer schedule takes pasted lines: it is never reconciled and has no partner entry to guard.
    QApplication::clipboard()->setMimeData(pasteboardWith({ QVariantMap { { "amount", -1.0 } } }).release());
    // Activation depends on the window system, so the check is skipped when the sheet does not
    // become active. The clipboard's -1.00 line serves this check; the paste below reads `data`,
    // so that line does not add to the count.
    sheet->activateWindow();
    if (QTest::qWaitForWindowActive(sheet)) {
        EXPECT_TRUE(entries().canPasteSplitLines(*sheet->controls)) << "a linked schedule refuses no paste";
    }
    entries().pasteSplitLinesFrom(*sheet->controls, data.get());

    // Three of the four items arrive: the bare string is no dictionary and is dropped.
    ASSERT_EQ(lines().size(), before + 3);
    const QVariantMap& first = lines().at(before);
    EXPECT_EQ(first.value("toFrom").toString().size(), 4096);
    EXPECT_DOUBLE_EQ(first.value("amount").toDouble(), -10.0);
    EXPECT_DOUBLE_EQ(first.value("exchangedAmount").toDouble(), -5.0) << "the copied exchanged amount is not this sheet's";
    // -20.004 is rounded to cents before the rate applies, giving -20.00 and -10.00. The number 42
    // is not turned into text for the description.
    const QVariantMap& second = lines().at(before + 1);
    EXPECT_DOUBLE_EQ(second.value("amount").toDouble(), -20.0);
    EXPECT_DOUBLE_EQ(second.value("exchangedAmount").toDouble(), -10.0);
    EXPECT_EQ(second.value("description").toString(), QString());
    // An amount that is not a number counts as 0, and the copied 7.0 gives way to 0 at the sheet's
    // rate.
    const QVariantMap& third = lines().at(before + 2);
    EXPECT_DOUBLE_EQ(third.value("amount").toDouble(), 0.0);
    EXPECT_DOUBLE_EQ(third.value("exchangedAmount").toDouble(), 0.0);
}

TEST_F(ScheduleSplitTableTest, TextThatDoesNotReadKeepsTheOldAmount)
{
    entries().pasteSplitLinesFrom(*sheet->controls, pasteboardWith({ QVariantMap { { "amount", -10.0 } } }).get());
    // Pasted lines are appended, so the new one is in the last row, with -10.00 exchanged to
    // -5.00.
    const int row = static_cast<int>(lines().size()) - 1;
    const QModelIndex amount = model->index(row, model->columnOfIdentifier("amount"));
    const QModelIndex exchanged = model->index(row, model->columnOfIdentifier("exchangedAmount"));
    // "1e400" looks like a number but exceeds the range of a double, so it is refused like plain
    // words.
    for (const QString& unreadable : { QString("abc"), QString("1e400"), QString("twelve") }) {
        model->setData(amount, unreadable);
        model->setData(exchanged, unreadable);
        EXPECT_DOUBLE_EQ(lines().at(row).value("amount").toDouble(), -10.0) << unreadable.toStdString();
        EXPECT_DOUBLE_EQ(lines().at(row).value("exchangedAmount").toDouble(), -5.0) << unreadable.toStdString();
    }
    // A debit sheet shows amounts without their sign and stores them with it.
    model->setData(amount, QStringLiteral("12.50"));
    EXPECT_DOUBLE_EQ(lines().at(row).value("amount").toDouble(), -12.5);
    // Unlike a paste, editing the amount leaves the exchanged amount alone; the rate would have
    // given -6.25.
    EXPECT_DOUBLE_EQ(lines().at(row).value("exchangedAmount").toDouble(), -5.0);
}

} // namespace
