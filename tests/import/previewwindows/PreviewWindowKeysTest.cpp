// The preview window as a user drives it: keys in the list and the sheets, the buttons, the menus' titles.

#include "PreviewWindowTestSupport.h"

#include "import/previewwindows/LGRImportPreviewMenuValidation.h"
#include "interface/controls/LGRAmountFieldEditor.h"
#include "interface/controls/QKSegmentedControl.h"
#include "interface/controls/VELMSpeechSynthesizer.h"
#include "interface/views/VELMAccountIconImages.h"
#include "interface/views/VELMNSImageAdditions.h"
#include "model/LGRImportEntry.h"

#include <QHeaderView>
#include <QMenu>
#include <QScopeGuard>

namespace previewwindowtest {
namespace {

using previewtest::importLine;

// Works the preview window through key presses, clicks and direct calls, then checks the entries,
// the total field and the open sheet. The fixture shows three imported entries, two debits and a
// deposit, which tests look up by their amounts; an entry whose amount has been edited is found
// under its new one. Sheets open from the selection and write to the preview's entries when
// stored, while the database stays empty. Some tests replace process-wide settings such as the
// decimal entry provider or the speech engine and put them back at the end.
class PreviewWindowKeysTest : public PreviewWindowTest {
protected:
    void SetUp() override
    {
        PreviewWindowTest::SetUp();
        // These add up to 80.25, the figure the totals in the tests start from.
        showPreview(resultOf({ importLine(20240102, -12.50, QStringLiteral("Corner Grocer")),
            importLine(20240103, 100.0, QStringLiteral("Employer")),
            importLine(20240104, -7.25, QStringLiteral("Kiosk")) }));
    }
    QString total() const { return window->totalField()->text(); }
};

TEST_F(PreviewWindowKeysTest, ReturnOpensTheSheetAmountFirstAndReturnStoresIt)
{
    // With automatic decimal entry the digits fill the amount from the cents up; without it they are typed as read.
    struct Case {
        bool automaticDecimals;
        const char* keys;
        const char* focused;
    };
    // Both spellings mean twenty: 2000 is read as 20.00 from the cents up, and 20 as it stands.
    // The rest of the round is therefore the same for both.
    const Case cases[] = { { true, "2000", "12.50" }, { false, "20", "12.50" } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        // The provider is kept beyond this statement, so it captures a copy of the case and not a
        // reference to it.
        LGRAmountFormatter::setAutomaticallyEnterDecimalSeparatorProvider([c] { return c.automaticDecimals; });
        select({ -12.50 });
        window->list()->setFocus();
        QTest::keyClick(window->list(), Qt::Key_Return);
        LGREntrySheet* sheet = window->sheets()->debitSheet();
        ASSERT_EQ(window->sheets()->openSheet(), sheet);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(sheet));
        // Focus arrives through the event loop after the window is exposed, so it is waited for
        // before any key is sent.
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == sheet->Amount_Field; }, 2000))
            << "the amount comes first";
        // The amount shows positive, in its plain editing form, all selected whatever the preference: what is typed
        // replaces it.
        const QString focused = QString::fromLatin1(c.focused);
        EXPECT_EQ(sheet->Amount_Field->text(), focused);
        EXPECT_TRUE(QTest::qWaitFor([&] { return sheet->Amount_Field->selectedText() == focused; }, 1000));
        QTest::keyClicks(sheet->Amount_Field, QString::fromLatin1(c.keys));
        QTest::keyClick(sheet->Amount_Field, Qt::Key_Return);
        EXPECT_EQ(window->sheets()->openSheet(), nullptr);
        // Typed as a positive 20 on the debit sheet, stored as -20.
        EXPECT_EQ(entryOf(-20.0)->amount(), -20.0);
        // -20.00 + 100.00 - 7.25 = 72.75.
        EXPECT_EQ(total(), money(72.75));
        // Storing the sheet hands the entry's own date to the preview as the last one used.
        EXPECT_EQ(preview->lastEntryDate(), 20240102);
        EXPECT_EQ(entryCount(), 0) << "nothing reaches the database before the commit";
        // The next round starts from 12.50 again.
        entryOf(-20.0)->setAmount(-12.50);
        // The amount was put back on the entry directly, past the sheet that would have stored it,
        // so the total is refreshed by hand.
        window->updateTotal();
    }
    // The provider is static and would otherwise carry over into later tests.
    LGRAmountFormatter::setAutomaticallyEnterDecimalSeparatorProvider(nullptr);
}

TEST_F(PreviewWindowKeysTest, DeleteAsksOnceAndRemoves)
{
    select({ 100.0 });
    // Must exist before the key is pressed: the question is asked and answered while keyClick is
    // still running.
    AlertAnswerer answer(QStringLiteral("OK"));
    window->list()->setFocus();
    QTest::keyClick(window->list(), Qt::Key_Delete);
    ASSERT_EQ(answer.seen.size(), 1);
    EXPECT_TRUE(answer.seen.first().contains(QStringLiteral("Are you sure you want to remove this Entry?")));
    EXPECT_EQ(preview->entries().size(), 2);
    // -12.50 - 7.25, the removed deposit no longer counted.
    EXPECT_EQ(total(), money(-19.75));
    // The row after the removed one is selected.
    EXPECT_EQ(window->listModel()->selectedEntry(), entryOf(-7.25));

    answer.answer = QStringLiteral("Cancel");
    // Backspace asks the same way as Delete. The answerer's list keeps growing, so two texts mean
    // one new question, and Cancel leaves both remaining entries.
    QTest::keyClick(window->list(), Qt::Key_Backspace);
    EXPECT_EQ(answer.seen.size(), 2);
    EXPECT_EQ(preview->entries().size(), 2);
}

// The removal question shows the account's icon with the red removal badge in its lower right; the Import All
// command's badge is one of the named images, at both scales.
TEST_F(PreviewWindowKeysTest, RemovalQuestionAndImportAllCarryTheirBadges)
{
    for (const QString& name : { QStringLiteral("3checkboxbadge"), QStringLiteral("alert_remove") })
        EXPECT_EQ(VELMNSImageAdditions::imageRepresentationsNamed(name).size(), 2) << name.toStdString();

    QImage blue(64, 64, QImage::Format_ARGB32);
    blue.fill(QColor(20, 60, 220));
    // A plain blue icon makes it possible to tell from a pixel's colour whether the icon or the
    // badge is on top.
    account->setHighResolutionIcon(VELMAccountIconImages::flattenedIconData({ blue }));
    const QImage icon = window->removalAlertIcon().convertToFormat(QImage::Format_ARGB32);
    ASSERT_FALSE(icon.isNull());
    // Positions are fractions of the picture, so the checks hold at whatever size the alert icon
    // is made.
    const auto at = [&icon](double x, double y) { return icon.pixelColor(int(icon.width() * x), int(icon.height() * y)); };
    EXPECT_GT(at(0.3, 0.3).blue(), 180) << "the account's icon";
    const QColor badge = at(0.7, 0.88);
    // The icon's red is only 20 and its blue 220, so red above 150 with blue below 100 cannot come
    // from the icon.
    EXPECT_GT(badge.red(), 150) << "the removal badge";
    EXPECT_LT(badge.blue(), 100);
}

TEST_F(PreviewWindowKeysTest, ImportAllTwiceAndTheCheckBoxes)
{
    // The entries start out marked for import, so the first click clears the marks and the second
    // sets them again.
    window->importAllButton()->click();
    EXPECT_EQ(importChecks(), (QList<bool> { false, false, false }));
    EXPECT_EQ(total(), money(0.00));
    window->importAllButton()->click();
    EXPECT_EQ(importChecks(), (QList<bool> { true, true, true }));
    EXPECT_EQ(total(), money(80.25));

    // The import check box of a row; split line rows have none.
    LGRImportPreviewListModel* model = window->listModel();
    const QModelIndex box = model->index(1, model->columnForIdentifier(QStringLiteral("import")));
    EXPECT_TRUE(model->flags(box) & Qt::ItemIsUserCheckable);
    // Row 1 is the deposit of 100. Clearing its mark takes it out of the total: 80.25 - 100.00 =
    // -19.75.
    EXPECT_TRUE(model->setData(box, Qt::Unchecked, Qt::CheckStateRole));
    EXPECT_EQ(importChecks(), (QList<bool> { true, false, true }));
    EXPECT_EQ(total(), money(-19.75));
    const QModelIndex cleared = model->index(0, model->columnForIdentifier(QStringLiteral("cleared")));
    // The resolved box is written through the same check state role and lands on the entry itself.
    EXPECT_TRUE(model->setData(cleared, Qt::Checked, Qt::CheckStateRole));
    EXPECT_TRUE(entryOf(-12.50)->cleared());
}

TEST_F(PreviewWindowKeysTest, MenuTitlesFollowTheSelection)
{
    using namespace LGRImportPreviewMenuTags;
    // Gives the three entries different states: -7.25 is resolved, 100 is not to be imported, and
    // -12.50 is neither. Mixed selections can then be made from any two.
    entryOf(-7.25)->setCleared(true);
    preview->toggleImport(entryOf(100.0));
    struct Case {
        QList<double> selected;
        int tag;
        bool enabled;
        const char* title;
    };
    // In a mixed selection one entry without the mark is enough for the title to offer setting it:
    // -12.50 with 100 reads Import Entries, and -12.50 with -7.25 reads As Resolved. The title
    // offers to take the mark away once the whole selection has it. Change works on a single
    // entry, so two selected disable it though its title still turns plural.
    const Case cases[] = {
        { { -12.50 }, Import, true, "Do Not Import Entry" },
        { { -12.50, 100.0 }, Import, true, "Import Entries" },
        { { -12.50, -7.25 }, Import, true, "Do Not Import Entries" },
        { { -12.50, -7.25 }, Change, false, "Change Entries" },
        { { -12.50 }, Change, true, "Change Entry" },
        { { -12.50, -7.25 }, Remove, true, "Remove Entries" },
        { { -12.50, -7.25 }, Speak, true, "Speak Entries" },
        { { -7.25 }, Resolve, true, "As Unresolved" },
        { { -12.50, -7.25 }, Resolve, true, "As Resolved" },
        { { -12.50 }, TaxDeductible, true, "As Tax-Deductible" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        select(c.selected);
        // The tagged item may sit in either menu, so both are brought up to date before it is
        // read.
        window->validateMenu(window->listMenu());
        window->validateMenu(window->markMenu());
        QAction* item = window->menuItemWithTag(c.tag);
        ASSERT_TRUE(item);
        EXPECT_EQ(item->isEnabled(), c.enabled);
        EXPECT_EQ(item->text(), QString::fromUtf8(c.title));
    }
    // The window behind a sheet takes no menu commands.
    LGRImportPreviewMenuState state;
    // An entry is selected, yet the commands stay disabled: a selection alone is not enough to
    // enable them.
    state.selectedEntries = 1;
    EXPECT_FALSE(LGRValidateImportPreviewMenuItem(LGRImportPreviewMenu::List, Import, "x", state).enabled);
    EXPECT_FALSE(LGRValidateImportPreviewMenuItem(LGRImportPreviewMenu::Categories, -1, "Food", state).enabled);
    // With nothing selected the title passed in comes back unchanged.
    EXPECT_EQ(LGRValidateImportPreviewMenuItem(LGRImportPreviewMenu::List, Import, "kept", {}).title, "kept");
}

TEST_F(PreviewWindowKeysTest, TypesAndCategoriesMenusActOnTheSelection)
{
    select({ -12.50, -7.25 });
    // The category actions are looked for only after this call has filled the menu.
    window->categoriesMenuPopulate();
    QAction* food = nullptr;
    for (QAction* action : window->categoriesMenu()->actions())
        if (action->text() == QStringLiteral("Food"))
            food = action;
    ASSERT_TRUE(food);
    food->trigger();
    EXPECT_EQ(preview->categoryFullNameForIdee(entryOf(-12.50)->category()), QStringLiteral("Food"));
    EXPECT_EQ(preview->categoryFullNameForIdee(entryOf(-7.25)->category()), QStringLiteral("Food"));
    // The pointer found before the trigger is read again, so handling the command must leave this
    // action alive.
    EXPECT_TRUE(food->isChecked());
    // The entry outside the selection keeps no category.
    EXPECT_EQ(preview->categoryFullNameForIdee(entryOf(100.0)->category()), QString());
}

TEST_F(PreviewWindowKeysTest, DebitSplitLinesShownTenAndMinusFifteenAreRefused)
{
    select({ -12.50 });
    ASSERT_TRUE(window->importEntryChange());
    LGREntrySheet* sheet = window->sheets()->debitSheet();
    sheet->Mode_Control->selectSegmentWithTag(1);
    window->sheets()->modeControl(*sheet);
    window->sheets()->splitAddLineItem(*sheet);
    window->sheets()->splitAddLineItem(*sheet);
    LGRImportPreviewSplitModel* model = window->sheets()->splitModel(*sheet);
    const int amount = 3;
    ASSERT_TRUE(model->setData(model->index(0, amount), QStringLiteral("10")));
    ASSERT_TRUE(model->setData(model->index(1, amount), QStringLiteral("-15")));
    // The debit sheet turns the sign on the way in: 10 is held as -10 and -15 as 15.
    EXPECT_EQ((*window->sheets()->editLines())[0].value("amount").toDouble(), -10.0);
    // The held amounts add up to 5, which the debit sheet shows as -5.00.
    EXPECT_EQ(sheet->Split_Total_Field->text(), money(-5.00));
    // Text that is no amount keeps the amount the line had and stays in its cell as typed: neither Ctrl+1 nor OK
    // leaves the Split tab while it stands there, and no total is judged meanwhile.
    EXPECT_TRUE(model->setData(model->index(0, amount), QStringLiteral("ten")));
    EXPECT_EQ((*window->sheets()->editLines())[0].value("amount").toDouble(), -10.0);
    EXPECT_EQ(model->index(0, amount).data().toString(), QStringLiteral("ten"));
    AlertAnswerer answer(QStringLiteral("OK"));
    // Ctrl+1 asks for the first tab, index 0; staying at 1 means the change was refused.
    QTest::keyClick(sheet, Qt::Key_1, Qt::ControlModifier);
    EXPECT_EQ(sheet->TabView->currentIndex(), 1);
    EXPECT_FALSE(window->sheets()->ok(*sheet));
    // The total stands at -5.00, so judging it now would have raised the alert expected further
    // down.
    EXPECT_TRUE(answer.seen.isEmpty()) << answer.seen.join(" / ").toStdString();
    // The person is back in that cell, its text selected: the amount typed replaces it (typed by hand).
    LGRAmountFormatter::setAutomaticallyEnterDecimalSeparatorProvider([] { return false; });
    // A guard rather than a last line, since a failed ASSERT returns from the test early and would
    // leave the provider set.
    const auto automaticAgain
        = qScopeGuard([] { LGRAmountFormatter::setAutomaticallyEnterDecimalSeparatorProvider(nullptr); });
    // The refused OK has put the focus into the cell's editor, so the test types into whatever has
    // focus and does not open the cell itself.
    auto* cell = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->selectedText(), QStringLiteral("ten"));
    QTest::keyClicks(cell, QStringLiteral("10"));

    // The shortcut first has to store the 10 still being edited. Only then is the total judged,
    // and with 10 and -15 it is below zero.
    QTest::keyClick(sheet, Qt::Key_1, Qt::ControlModifier);
    ASSERT_EQ(answer.seen.size(), 1);
    EXPECT_TRUE(answer.seen.first().contains(QStringLiteral("Split Total is less than zero")));
    EXPECT_EQ(sheet->TabView->currentIndex(), 1) << "the sheet stays on the Split tab";
    EXPECT_FALSE(window->sheets()->ok(*sheet));
    // OK runs the same check as the tab change and asks again, making two.
    EXPECT_EQ(answer.seen.size(), 2);

    // Shown 10 and 15: accepted, the entry's amount the plain sum.
    ASSERT_TRUE(model->setData(model->index(1, amount), QStringLiteral("15")));
    // Shown 10 and 15 give 25.00, so the tab change goes through without another question.
    QTest::keyClick(sheet, Qt::Key_3, Qt::ControlModifier);
    EXPECT_EQ(sheet->TabView->currentIndex(), 2);
    EXPECT_TRUE(window->sheets()->ok(*sheet));
    // Held as -10 and -15, the lines make the entry -25, which is why it is now found under that
    // amount and no longer under -12.50.
    EXPECT_EQ(entryOf(-25.0)->splitLineItems().size(), 2);
    EXPECT_EQ(entryCount(), 0);
}

// A split line typed by keyboard alone: its boxes complete from the sheet's lists, its amount is typed through the
// shared amount editor, and its payee fills its empty category once Tab leaves it.
TEST_F(PreviewWindowKeysTest, SplitCellsCompleteAndTakeTheAmountEditor)
{
    LGRPreferences::sharedPreferences()->setAutomaticallyPopUpEntryDetailMenus(false);
    LGRAmountFormatter::setAutomaticallyEnterDecimalSeparatorProvider([] { return true; });
    // Files the Kiosk entry under Food, giving the payee a category to bring to the split line
    // later on.
    entryOf(-7.25)->setActualCategory(preview->categoryWithFullName(QStringLiteral("Food")));
    select({ -7.25 });
    ASSERT_TRUE(window->importEntryChange());
    LGREntrySheet* sheet = window->sheets()->debitSheet();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(sheet));
    QTest::keyClick(sheet, Qt::Key_2, Qt::ControlModifier);
    ASSERT_EQ(sheet->TabView->currentIndex(), 1);
    // Adding a line also opens its first cell, so the keyboard is already in the category box.
    QTest::mouseClick(sheet->Split_AddLineItem_Button, Qt::LeftButton);

    // The line's cells in the table's Tab order: category, to/from, description, amount.
    const auto focused = [] { return QApplication::focusWidget(); };
    auto* category = qobject_cast<QKComboBoxCell*>(focused());
    ASSERT_TRUE(category);
    // The tag tells the boxes apart: 102 is the category and 100 the payee.
    EXPECT_EQ(category->property("tag").toInt(), 102);
    QTest::keyClick(category, Qt::Key_Tab);
    auto* payee = qobject_cast<LGREntryDetailComboBoxCell*>(focused());
    ASSERT_TRUE(payee);
    EXPECT_EQ(payee->property("tag").toInt(), 100);
    QTest::keyClicks(payee, QStringLiteral("ki"));
    // While typing, the letters entered stay as they are, so ki completes to a small kiosk; the
    // capital comes when the cell is left.
    EXPECT_EQ(payee->text(), QStringLiteral("kiosk")) << "completed from the sheet's payee";
    QTest::keyClick(payee, Qt::Key_Tab);
    // Passes over the description to reach the amount.
    QTest::keyClick(focused(), Qt::Key_Tab);
    QLineEdit* amount = qobject_cast<QLineEdit*>(focused());
    ASSERT_TRUE(amount);
    EXPECT_EQ(LGRAmountFieldEditor::sharedEditor()->editedField(), amount);
    // The text is selected a little after the focus arrives. Typing earlier could add to the old
    // amount instead of replacing it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return amount->selectedText() == amount->text(); }, 1000));
    QTest::keyClicks(amount, QStringLiteral("1000"));
    // Four digits fill from the cents up: 1000 becomes 10.00.
    EXPECT_EQ(amount->text(), QStringLiteral("10.00"));
    QTest::keyClick(amount, Qt::Key_Return);
    // The table stores a cell left by Return once the key has been handled.
    EXPECT_TRUE(QTest::qWaitFor([&] { return window->sheets()->editLines()->value(0).value("amount") == -10.0; }, 1000));
    ASSERT_EQ(window->sheets()->openSheet(), sheet) << "Return in a cell ends the cell, not the sheet";

    const QVariantMap line = window->sheets()->editLines()->value(0);
    EXPECT_EQ(line.value("toFrom").toString(), QStringLiteral("Kiosk")) << "the offered spelling wins";
    EXPECT_EQ(line.value("category").toString(), QStringLiteral("Food")) << "the payee filled the empty category";
    EXPECT_EQ(line.value("amount").toDouble(), -10.0);
    EXPECT_EQ(sheet->Split_Total_Field->text(), money(10.00));
    EXPECT_TRUE(window->sheets()->ok(*sheet));
    // The single line of -10 has replaced the entry's former -7.25.
    EXPECT_EQ(entryOf(-10.0)->splitLineItems().size(), 1);
    LGRAmountFormatter::setAutomaticallyEnterDecimalSeparatorProvider(nullptr);
}

TEST_F(PreviewWindowKeysTest, PayeeFillsTheCategoryOnTabButNotOnReturn)
{
    // The grocer was filed under Food before, in this preview.
    const auto food = preview->categoryWithFullName(QStringLiteral("Food"));
    entryOf(-12.50)->setActualCategory(food);
    entryOf(-12.50)->setModifiedDates(LWClock::timeIntervalSinceReferenceDate());
    LGREntrySheet* sheet = window->sheets()->debitSheet();

    // Tab goes first and its sheet is cancelled, so the Return round starts from the same
    // unchanged Kiosk entry.
    for (const Qt::Key key : { Qt::Key_Tab, Qt::Key_Return }) {
        SCOPED_TRACE(key == Qt::Key_Tab ? "Tab" : "Return");
        select({ -7.25 });
        ASSERT_TRUE(window->importEntryChange(-1, QStringLiteral("toFrom")));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(sheet));
        sheet->Party_Box->setFocus();
        // Selects the old payee so that the typed name replaces it.
        sheet->Party_Box->selectAll();
        QTest::keyClicks(sheet->Party_Box, QStringLiteral("Corner Grocer"));
        // With the list closed the next key goes to the box and not to a choice in the list.
        sheet->Party_Box->closeList();
        QTest::keyClick(sheet->Party_Box, key);
        if (key == Qt::Key_Tab) {
            EXPECT_EQ(sheet->Category_Box->text(), QStringLiteral("Food"));
            window->sheets()->cancel(*sheet);
        } else {
            EXPECT_EQ(window->sheets()->openSheet(), nullptr) << "Return stores the sheet";
            EXPECT_EQ(entryOf(-7.25)->toFrom(), QStringLiteral("Corner Grocer"));
            // No category has an empty full name: storing with Return leaves the entry unfiled
            // although the payee was filed before.
            EXPECT_EQ(preview->categoryFullNameForIdee(entryOf(-7.25)->category()), QString());
        }
    }
}

TEST_F(PreviewWindowKeysTest, HeaderClickSortsByTheImportSwitchBothWaysAndTheNextPreviewKeepsIt)
{
    // One entry must differ from the other two, or sorting by the import mark would have nothing
    // to tell apart.
    preview->toggleImport(entryOf(-7.25));
    // Takes the model as an argument because the window, and its list model with it, is replaced
    // before the last check.
    const auto order = [](const LGRImportPreviewListModel& model) {
        QList<double> amounts;
        for (const auto& entry : model.entries())
            amounts << entry->amount();
        return amounts;
    };
    // Finds the column's place anew on each click and presses five pixels inside its left edge, at
    // mid height.
    const auto clickHeader = [&] {
        QHeaderView* header = window->list()->header();
        const int column = window->listModel()->columnForIdentifier(QStringLiteral("import"));
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
            QPoint(header->sectionViewportPosition(column) + 5, header->height() / 2));
    };
    clickHeader();
    const QList<double> first = order(*window->listModel());
    clickHeader();
    const QList<double> second = order(*window->listModel());
    ASSERT_EQ(first.size(), 3);
    // The one entry not to be imported comes first one way and last the other.
    EXPECT_TRUE((first.first() == -7.25 && second.last() == -7.25) || (first.last() == -7.25 && second.first() == -7.25));
    EXPECT_NE(first, second);

    // Every preview shares the list's stored sort: the next one opens in the same order.
    window.reset();
    window = std::make_unique<LGRImportPreviewWindow>(*preview, &windows);
    window->showPreview();
    EXPECT_EQ(order(*window->listModel()), second);
}

// Speech runs in steps on timers, which keep running while the window is modal.
TEST_F(PreviewWindowKeysTest, EntriesAreSpokenInTimedSteps)
{
    // Keeps the texts instead of speaking them. It never reports that it is speaking, so the steps
    // have no speech to wait for.
    struct Recording : QKSpeechEngine {
        void speak(const QString& text) override { spoken << text; }
        void stop() override { }
        bool isSpeaking() const override { return false; }
        QStringList spoken;
    };
    auto engine = std::make_shared<Recording>();
    VELMSpeechSynthesizer::sharedSpeechSynthesizer()->setEngine(engine);
    // Without a pause between entries the next step comes soon enough for the waits below.
    LGRPreferences::sharedPreferences()->setPauseBetweenSpokenEntries(0.0f);

    select({ -12.50 });
    window->speakEntry();
    EXPECT_TRUE(engine->spoken.isEmpty()) << "the entry is spoken after a short pause";
    EXPECT_TRUE(QTest::qWaitFor([&] { return !engine->spoken.isEmpty(); }, 2000));
    EXPECT_EQ(engine->spoken.first(), entryOf(-12.50)->asSpeakableString());

    // Emptied so that the first text from here on belongs to the next entry.
    engine->spoken.clear();
    window->speakNextEntry();
    // The selection moves at once, while the speaking itself follows on the timer.
    EXPECT_EQ(window->listModel()->selectedEntry(), entryOf(100.0));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !engine->spoken.isEmpty(); }, 2000));
    EXPECT_EQ(engine->spoken.first(), entryOf(100.0)->asSpeakableString());
    EXPECT_TRUE(window->isSpeakingEntries()) << "the next step is queued";
    // Stopping also drops the queued step, so the entry after this one is not started.
    window->stopSpeaking();
    EXPECT_FALSE(window->isSpeakingEntries());
    // The synthesizer is shared, so the recording engine must not stay in it for later tests.
    VELMSpeechSynthesizer::sharedSpeechSynthesizer()->setEngine(nullptr);
}

} // namespace
} // namespace previewwindowtest
