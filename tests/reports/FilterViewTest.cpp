/*
 * Drives the filter editor through real widgets and checks three things together: its layout, the
 * condition codes in the model behind it, and the calls its host receives. The tests build a small
 * filter, wrap it in a view, then click, type or choose as a user would. Model objects are shared
 * between filter and view, so an edit on screen is read back from the filter itself. The row tests
 * run against a fixed date, because a new date condition stores today.
 */
#include "support/QtPrinters.h"
#include "../foundation/DateTestSupport.h"

#include "model/recurring/LGRFilter.h"
#include "model/recurring/LGRFilterCondition.h"
#include "model/recurring/LGRFilterConditionGroup.h"
#include "reports/LGRFilterView.h"

#include <QTest>
#include <gtest/gtest.h>

using LGRFilterGeometry::y;

namespace {

// Gives one group per list entry, holding that many conditions, so { 3, 2 } means a group of three
// and then a group of two. An entry of 0 would give an empty group.
std::shared_ptr<LGRFilter> filterWithGroups(const QList<int>& conditionsPerGroup)
{
    auto filter = LGRFilter::filter();
    filter->setName(QStringLiteral("Groceries"));
    for (int count : conditionsPerGroup) {
        // The conditions are passed category 0, qualifier 6, logic 1 and no data, which the row
        // shows as "Description" "contains". The qualifier comes before the logic here.
        auto group = std::make_shared<LGRFilterConditionGroup>();
        for (int i = 0; i < count; ++i)
            group->addCondition(std::make_shared<LGRFilterCondition>(0, 6, 1, QString()));
        filter->addConditionGroup(group);
    }
    return filter;
}

// Records the delegate calls as text in one list, so a test can compare order and sizes in a
// single check. The list keeps growing until a test clears it.
struct FilterHost : LGRFilterViewDelegate {
    QStringList events;
    void filterViewWillResize(LGRFilterView*, const QSize& size) override
    {
        events.append(QStringLiteral("will %1x%2").arg(size.width()).arg(size.height()));
    }
    void filterViewDidResize(LGRFilterView*, const QSize& size) override
    {
        events.append(QStringLiteral("did %1x%2").arg(size.width()).arg(size.height()));
    }
    void filterViewFilterDidChange(LGRFilterView*, LGRFilter*) override { events.append(QStringLiteral("changed")); }
};

TEST(FilterViewTest, SizesFollowTheConditions)
{
    // Positions count upward from the bottom edge. A row takes 34 and a group adds 4, so one row
    // gives 38; a gap of 6 puts the name view at 44, and its own 32 makes 76.
    LGRFilterView one(filterWithGroups({ 1 }));
    ASSERT_EQ(one.conditionGroupViews().size(), 1);
    EXPECT_EQ(one.size(), QSize(678, 76));
    EXPECT_EQ(one.conditionGroupViews()[0]->height(), 38);
    EXPECT_EQ(y(one.conditionGroupViews()[0]), 0);
    EXPECT_EQ(y(one.nameView()), 44);
    LGRFilterConditionView* row = one.conditionGroupViews()[0]->conditionViews()[0];
    EXPECT_EQ(y(row), 2);
    EXPECT_TRUE(row->isRemoveButtonHidden());
    EXPECT_EQ(row->categoryButton()->currentText(), QStringLiteral("Description"));
    EXPECT_EQ(row->logicQualifierButton()->currentText(), QStringLiteral("contains"));
    EXPECT_EQ(row->dataField()->width(), 278);

    // The first group lies on top, so the second starts at 0 and the first at 72. The heights 106
    // + 72 make 178, plus the gap 184, plus the name view 216. Rows stack the same way, first row
    // highest.
    LGRFilterView two(filterWithGroups({ 3, 2 }));
    EXPECT_EQ(two.conditionGroupViews()[0]->height(), 106);
    EXPECT_EQ(two.conditionGroupViews()[1]->height(), 72);
    EXPECT_EQ(y(two.conditionGroupViews()[1]), 0);
    EXPECT_EQ(y(two.conditionGroupViews()[0]), 72);
    EXPECT_EQ(y(two.nameView()), 184);
    EXPECT_EQ(two.height(), 216);
    const auto& rows = two.conditionGroupViews()[0]->conditionViews();
    EXPECT_EQ(QList<int>({ y(rows[0]), y(rows[1]), y(rows[2]) }), QList<int>({ 70, 36, 2 }));
}

TEST(FilterViewTest, AddAndRemoveTellTheHostInOrder)
{
    FilterHost host;
    auto filter = filterWithGroups({ 1 });
    LGRFilterView view(filter);
    view.setDelegate(&host);
    view.show();
    LGRFilterConditionGroupView* group = view.conditionGroupViews()[0];
    // The new row goes below the clicked one, which moves up from 2 to 36. Group, view and name
    // view position each grow by 34.
    QTest::mouseClick(group->conditionViews()[0]->addButton(), Qt::LeftButton);
    EXPECT_EQ(host.events, QStringList({ "will 678x110", "did 678x110", "changed" }));
    EXPECT_EQ(view.height(), 110);
    EXPECT_EQ(group->height(), 72);
    ASSERT_EQ(group->conditionViews().size(), 2);
    EXPECT_EQ(y(group->conditionViews()[0]), 36);
    EXPECT_EQ(y(group->conditionViews()[1]), 2);
    EXPECT_FALSE(group->conditionViews()[0]->isRemoveButtonHidden());
    ASSERT_EQ(filter->conditionGroups()[0]->conditions().size(), 2);
    // Compares pointers: the row must edit the very condition the filter holds, not a copy.
    EXPECT_EQ(filter->conditionGroups()[0]->conditions()[1], group->conditionViews()[1]->condition());
    EXPECT_EQ(y(view.nameView()), 78);

    host.events.clear();
    // Removes the older row, so the one added above moves to index 0. As the last row left, it
    // hides its remove button again.
    QTest::mouseClick(group->conditionViews()[0]->removeButton(), Qt::LeftButton);
    EXPECT_EQ(host.events, QStringList({ "will 678x76", "did 678x76", "changed" }));
    ASSERT_EQ(group->conditionViews().size(), 1);
    EXPECT_TRUE(group->conditionViews()[0]->isRemoveButtonHidden());
    EXPECT_EQ(y(group->conditionViews()[0]), 2);

    // Out of range: adding appends, removing ignores.
    group->insertNewConditionAtIndex(-1);
    group->insertNewConditionAtIndex(7);
    EXPECT_EQ(group->conditionViews().size(), 3);
    // Three rows have indexes 0 to 2, so 3 is the first one out of range.
    group->removeConditionAtIndex(3);
    EXPECT_EQ(group->conditionViews().size(), 3);

    // The name view can leave and come back; the 6-point gap above the top group stays.
    LGRFilterView small(filterWithGroups({ 1 }));
    small.setDelegate(&host);
    host.events.clear();
    small.hideNameView();
    small.hideNameView();
    // The repeated call adds no events. The "did" call carries the size from before the change
    // here, unlike after adding a row, and "changed" is absent because the filter itself is
    // untouched.
    EXPECT_EQ(host.events, QStringList({ "will 678x44", "did 678x76" }));
    EXPECT_EQ(small.height(), 44);
    host.events.clear();
    small.showNameView();
    small.showNameView();
    EXPECT_EQ(host.events, QStringList({ "will 678x76", "did 678x44" }));
    EXPECT_EQ(y(small.nameView()), 44);

    // An empty name is refused; the host still hears of it.
    host.events.clear();
    view.nameField()->setFocus();
    view.nameField()->selectAll();
    QTest::keyClick(view.nameField(), Qt::Key_Backspace);
    QTest::keyClick(view.nameField(), Qt::Key_Return);
    EXPECT_EQ(filter->name(), QStringLiteral("Groceries"));
    EXPECT_EQ(view.nameField()->text(), QStringLiteral("Groceries"));
    EXPECT_TRUE(host.events.contains(QStringLiteral("changed")));
}

// Holds one shown view with a single "Description contains" row, plus helpers that act on its
// controls like a user.
class ConditionRowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        filter = filterWithGroups({ 1 });
        view = std::make_unique<LGRFilterView>(filter);
        view->show();
    }
    // Looked up on each call, since a choice can replace the row's controls and leave an older
    // pointer stale.
    LGRFilterConditionView* row() const { return view->conditionGroupViews()[0]->conditionViews()[0]; }
    LGRFilterCondition& condition() const { return *row()->condition(); }
    // Picks an item by its tag, not its position. A tag that is not offered ends only this helper,
    // and the test goes on.
    static void choose(QComboBox* box, int tag)
    {
        const int index = box->findData(tag);
        ASSERT_GE(index, 0) << tag;
        box->setCurrentIndex(index);
        // Setting the index in code does not emit activated, which Qt keeps for user choices, so
        // it is sent by hand. It comes last because the handler may replace the box.
        Q_EMIT box->activated(index);
    }
    void typeValue(const QString& text)
    {
        QLineEdit* field = row()->dataField();
        field->setFocus();
        field->selectAll();
        QTest::keyClicks(field, text);
        QTest::keyClick(field, Qt::Key_Return);
    }

    // Declared first, so it is in force before the view exists and until after the view is gone.
    // It makes today "20240612".
    datetest::ScopedClock clock { datetest::local(2024, 6, 12, 10) };
    std::shared_ptr<LGRFilter> filter;
    std::unique_ptr<LGRFilterView> view;
};

TEST_F(ConditionRowTest, Transitions)
{
    // Another text field: nothing rebuilt, logic, qualifier and data kept.
    typeValue(QStringLiteral("abc"));
    QLineEdit* field = row()->dataField();
    choose(row()->categoryButton(), 30);
    EXPECT_EQ(row()->dataField(), field);
    EXPECT_EQ(std::make_tuple(condition().category(), condition().logic(), condition().qualifier(), condition().data()),
        std::make_tuple(30, 1, 6, QStringLiteral("abc")));
    // Amount keeps "contains abc".
    choose(row()->categoryButton(), 11);
    EXPECT_EQ(std::make_tuple(condition().qualifier(), condition().data()), std::make_tuple(6, QStringLiteral("abc")));
    // "is less than 12.50", back to Description: "contains" with the value typed.
    choose(row()->logicQualifierButton(), 802);
    typeValue(QStringLiteral("12.50"));
    EXPECT_EQ(condition().data(), QStringLiteral("12.50"));
    choose(row()->categoryButton(), 0);
    EXPECT_EQ(std::make_tuple(condition().logic(), condition().qualifier(), condition().data()),
        std::make_tuple(1, 6, QStringLiteral("12.50")));

    struct Step {
        int box; // 100 field, 200 comparison, 400 unit
        int tag;
        int logic, qualifier;
        const char* data;
        // Whether the comparison box is a different object after the step.
        bool rebuilt;
    };
    // Each step starts from what the previous one left, so the order matters. In the relative date
    // codes the tens follow the unit and the last digit the comparison: days 20 become weeks 30,
    // then 31, 33, 35. The count "7" stays stored throughout, ready when "is in the last" returns.
    const Step steps[] = {
        { 100, 1, 1, 1, "20240612", true }, // Date: "is exactly" today
        { 200, 203, 1, 20, "7", true }, // "is in the last" 7 days
        { 400, 601, 1, 30, "7", false }, // weeks
        { 200, 204, 1, 31, "7", false }, // "is in the next" keeps count and unit
        { 200, 206, 1, 33, "7", true }, // "is during this" week
        { 400, 611, 1, 35, "7", false }, // week to date
        // "is in the last" while the unit shows a to-date item: whole weeks, not an attribute's code
        { 200, 203, 1, 30, "7", true },
        { 200, 207, 1, 34, "7", true }, // "is during last" week
        { 200, 200, 1, 1, "20240612", true },
        { 200, 211, 1, 70, "20240612,20240612", true }, // "is between" the same date twice
        { 200, 200, 1, 1, "20240612", true },
        { 100, 90, 1, 130, "", true }, // Entry: "is Resolved"
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(testing::Message() << s.box << " " << s.tag);
        QComboBox* box = s.box == 100 ? row()->categoryButton()
            : s.box == 200            ? row()->logicQualifierButton()
                                      : row()->subQualifierButton();
        // Stops the test before choose would use a null box.
        ASSERT_NE(box, nullptr);
        const QComboBox* before = row()->logicQualifierButton();
        choose(box, s.tag);
        EXPECT_EQ(std::make_tuple(condition().logic(), condition().qualifier(), condition().data()),
            std::make_tuple(s.logic, s.qualifier, QString::fromLatin1(s.data)));
        EXPECT_EQ(row()->logicQualifierButton() != before, s.rebuilt);
    }
    EXPECT_EQ(row()->dataField(), nullptr);
    EXPECT_EQ(row()->datePicker(), nullptr);
}

// Amounts are stored in the model's fixed form and shown in the user's.
TEST_F(ConditionRowTest, AmountsAreStoredInTheFixedForm)
{
    choose(row()->categoryButton(), 11);
    choose(row()->logicQualifierButton(), 800);
    struct Case {
        const char* locale;
        const char* typed;
        const char* shown;
    };
    const Case cases[] = { { "de_DE", "1.234,5", "1.234,50" }, { "en_US", "1,234.5", "1,234.50" },
        { "en_US", "nonsense", "0.00" } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locale);
        QLocale::setDefault(QLocale(QString::fromLatin1(c.locale)));
        typeValue(QString::fromLatin1(c.typed));
        // Only the nonsense case is shown with a leading 0. The other two both store "1,234.50",
        // whatever separators were typed.
        EXPECT_EQ(condition().data(), QString::fromLatin1(*c.shown == '0' ? "0.00" : "1,234.50"));
        EXPECT_EQ(row()->dataField()->text(), QString::fromLatin1(c.shown));
    }
    // Kept when edited under the other locale.
    typeValue(QStringLiteral("1,234.50"));
    QLocale::setDefault(QLocale(QStringLiteral("de_DE")));
    // Rewrites the field from the stored amount under the new default locale.
    row()->refreshUI();
    EXPECT_EQ(row()->dataField()->text(), QStringLiteral("1.234,50"));
    row()->dataField()->setFocus();
    // Commits the German text unedited; it must be read back as the same amount.
    QTest::keyClick(row()->dataField(), Qt::Key_Return);
    EXPECT_EQ(condition().data(), QStringLiteral("1,234.50"));
    // The default locale is shared by the whole process, so later tests would inherit German
    // number formats without this.
    QLocale::setDefault(QLocale::c());
}

} // namespace
