/*
 * Drives two editable combo boxes, QKComboBoxCell and VELMComboBoxCell, with simulated keys and
 * clicks, and checks the text, the selection and the open list after the steps. ComboFixture
 * supplies a window holding one box and a second line edit; moving the focus to that line edit is
 * how its tests end an edit. Tests that need their own completion or pop-up rule lend the box a
 * data source or delegate from their own stack and take it off again before returning. Keys are
 * sent only once the window is known to be active. Within a test the steps build on the text,
 * focus and list state left by the one before, so their order matters.
 */
#include "interface/controls/QKComboBoxCell.h"
#include "interface/controls/VELMComboBoxCell.h"
#include "support/WindowWaits.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDialog>
#include <QImage>
#include <QPaintEvent>
#include <QRegion>
#include <QFrame>
#include <QLineEdit>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The marker at the end is what makes this string count as disabled. It goes in as row 0 wherever
// it is used, so the first item that can be chosen is row 1.
const QString header = QStringLiteral("Recent") + QKDisabledItemMarker;

// The window is a member and the parent of both fields, so it deletes them; the two pointers own
// nothing.
struct ComboFixture : ::testing::Test {
    QWidget window;
    QKComboBoxCell* box = nullptr;
    QLineEdit* other = nullptr;

    // The focus is set last because a widget in an inactive window is only remembered as the one
    // to get it. If the assertion fails, gtest does not run the test's body, so the tests may rely
    // on an active window and a focused box.
    void SetUp() override
    {
        window.setGeometry(100, 100, 300, 120);
        box = new QKComboBoxCell(&window);
        box->setGeometry(10, 10, 160, 24);
        box->setStringItems({header, "Groceries", "Gas", "Acme", "ACME"});
        other = new QLineEdit(&window);
        other->setGeometry(10, 60, 160, 24);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        box->setFocus();
    }
    // The rectangle is in the coordinates of the table's viewport, so clicks aimed with it must be
    // sent to the viewport and not to the table.
    QRect rowRect(int row) const { return box->tableView()->visualRect(box->tableView()->model()->index(row, 0)); }
};

} // namespace

TEST_F(ComboFixture, TypingCompletesFromTheItemsAndTheEndOfEditingTakesTheItemsSpelling)
{
    // In the keys a '\b' stands for the Backspace key; any other character is typed.
    struct Case {
        QString keys;
        QString shown;
        QString selected;
        QString stored; // after focus leaves
    };
    // For "gA", the g first completes to "groceries" with "roceries" selected; the A replaces that
    // selection, and "gA" completes to "gAs" with the typed letters' case kept. Leaving then
    // stores "Gas". In "gro\b" the Backspace removes only the selected "ceries", and the text must
    // not complete again.
    const Case cases[] = {
        {"g", "groceries", "roceries", "Groceries"},
        {"gA", "gAs", "s", "Gas"},
        // A spelling typed whole is kept: the person corrects the letter case of an item.
        {"acme", "acme", "", "acme"},
        {"gAS", "gAS", "", "gAS"},
        {"gro\b", "gro", "", "gro"},  // a prefix is not an item
        {"zz", "zz", "", "zz"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys.toStdString());
        box->setFocus();
        box->clear();
        for (QChar ch : c.keys) {
            if (ch == '\b')
                QTest::keyClick(box, Qt::Key_Backspace);
            else
                QTest::keyClicks(box, QString(ch));
        }
        EXPECT_EQ(box->text(), c.shown);
        EXPECT_EQ(box->selectedText(), c.selected);
        // Changing the focus within an active window delivers the focus events at once, so the
        // stored text can be read on the next line without waiting.
        other->setFocus();
        EXPECT_EQ(box->text(), c.stored);
    }
    // This is stricter than a test for emptiness: with nothing typed the result must be a null
    // string.
    EXPECT_TRUE(box->completedString("").isNull());
}

// A source that completes as the entry sheets' lists do: to the first item the text starts, so that an empty text
// completes to the first item of all.
struct FirstItemSource : QKComboBoxCellDataSource {
    QStringList items { "Auto", "Books 11" };
    std::optional<int> numberOfItemsInComboBoxCell(QKComboBoxCell*) override { return static_cast<int>(items.size()); }
    std::optional<QVariant> objectValueForItemAtIndex(QKComboBoxCell*, int index) override { return items.value(index); }
    std::optional<QString> completedString(QKComboBoxCell*, const QString& typed) override
    {
        for (const QString& item : items)
            if (item.startsWith(typed, Qt::CaseInsensitive))
                return item;
        // With no match the typed text itself comes back, so this source never reports a missing
        // completion as a null string.
        return typed;
    }
    std::optional<int> indexOfItemWithStringValue(QKComboBoxCell*, const QString& text) override
    {
        // Only a whole item counts here, in any letter case: "auto" gives 0, while "Au" gives -1
        // although it would complete to "Auto".
        for (int i = 0; i < items.size(); ++i)
            if (items[i].compare(text, Qt::CaseInsensitive) == 0)
                return i;
        return -1;
    }
};

TEST_F(ComboFixture, LookingThroughTheListWritesNothingAndEscapeTakesBackWhatTheArrowsShowed)
{
    FirstItemSource source;
    box->setUsesDataSource(true);
    box->setDataSource(&source);
    box->clear();
    // The first Down only opens the list and must leave the text empty, even though this source
    // would complete an empty text to "Auto". The second Down moves to the first row and shows it.
    QTest::keyClick(box, Qt::Key_Down);
    ASSERT_TRUE(box->editorListIsShowing());
    EXPECT_EQ(box->text(), "") << "opening the list on an empty box";
    QTest::keyClick(box, Qt::Key_Down);
    EXPECT_EQ(box->text(), "Auto");
    QTest::keyClick(box, Qt::Key_Escape);
    EXPECT_FALSE(box->editorListIsShowing());
    EXPECT_EQ(box->text(), "");
    // What was typed is the person's: the list opened on it and walked, Escape brings it back.
    QTest::keyClicks(box, "Bo");
    // The B and then the o each complete to the second item. This completed text, not the bare
    // "Bo", is what the box holds when the list opens, and so what Escape has to restore below.
    EXPECT_EQ(box->text(), "Books 11");
    QTest::keyClick(box, Qt::Key_Down);
    ASSERT_TRUE(box->editorListIsShowing());
    // Up arrives at "Auto" in row 0, which shows that the list opened on the row of the current
    // text, row 1.
    QTest::keyClick(box, Qt::Key_Up);
    EXPECT_EQ(box->text(), "Auto");
    QTest::keyClick(box, Qt::Key_Escape);
    EXPECT_EQ(box->text(), "Books 11");
    // The source is a local that is destroyed before the fixture's box, so the box must let go of
    // it first.
    box->setDataSource(nullptr);
}

TEST_F(ComboFixture, DeletingNeverOpensTheListButALetterDoes)
{
    box->setAutomaticallyPopsUp(true);
    // Without completion there is no selected remainder for Backspace to remove, so it deletes a
    // real letter and "gas" becomes "ga".
    box->setCompletes(false);
    box->setText("gas");
    QTest::keyClick(box, Qt::Key_Backspace);
    EXPECT_EQ(box->text(), "ga");
    EXPECT_FALSE(box->listWindow()->isVisible());
    EXPECT_FALSE(box->menuIsVisible());
    QTest::keyClick(box, Qt::Key_S);
    EXPECT_TRUE(box->listWindow()->isVisible());
    EXPECT_TRUE(box->menuIsVisible());
    QTest::keyClick(box, Qt::Key_Escape);
    EXPECT_FALSE(box->menuIsVisible());

    // Automatic opening is still switched on for the box, so it is this answer of false that keeps
    // the list closed for the next letter.
    struct Refusing : QKComboBoxCellDelegate {
        std::optional<bool> comboBoxCellShouldAutomaticallyPopUp(QKComboBoxCell*) override { return false; }
    } refusing;
    box->setDelegate(&refusing);
    QTest::keyClick(box, Qt::Key_A);
    EXPECT_FALSE(box->listWindow()->isVisible()) << "the delegate keeps the list closed";
    // The delegate is a local too, and is taken off before it goes out of scope.
    box->setDelegate(nullptr);
}

TEST_F(ComboFixture, TheOpenListKeepsTheEditGoingWhenTheWindowSystemActivatesIt)
{
    // The offscreen platform, like some compositors, activates every window it shows: that must neither end the
    // edit (rewriting the typed case and closing the list) nor leave the keys going to the list.
    box->setAutomaticallyPopsUp(true);
    QTest::keyClick(box, Qt::Key_G);
    ASSERT_TRUE(box->listWindow()->isVisible());
    QTest::qWait(50); // the window system's activation may not close it meanwhile
    EXPECT_TRUE(box->listWindow()->isVisible());
    // The lower-case g is the evidence: had the edit ended, the text would now read "Groceries",
    // as it does after the focus really leaves below.
    EXPECT_EQ(box->text(), "groceries");
    EXPECT_EQ(box->selectedText(), "roceries");
    EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    EXPECT_TRUE(box->hasFocus());
    other->setFocus();
    EXPECT_EQ(box->text(), "Groceries") << "leaving for real still ends the edit";
    EXPECT_FALSE(box->listWindow()->isVisible());
}

// In a window with a default button: the arrowed row is drawn highlighted, and Return with the list open takes that
// item and leaves the window's default button alone; a Return with the list closed then reaches it.
TEST(ComboBoxInADialog, ArrowsHighlightTheRowAndReturnTakesTheItemWithoutEndingTheDialog)
{
    QDialog dialog;
    dialog.setGeometry(100, 100, 300, 120);
    auto* box = new QKComboBoxCell(&dialog);
    box->setGeometry(10, 10, 160, 24);
    box->setStringItems({ header, "Groceries", "Gas", "Garden" });
    box->setAutomaticallyPopsUp(true);
    auto* ok = new QPushButton("OK", &dialog);
    ok->setGeometry(180, 80, 100, 30);
    ok->setDefault(true);
    // Counts how often the dialog was accepted, so that a Return swallowed by the list (still 0)
    // can be told from one that reached the default button (1).
    int accepted = 0;
    QObject::connect(&dialog, &QDialog::accepted, [&] { ++accepted; });
    QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    box->setFocus();
    QTest::keyClick(box, Qt::Key_G);
    ASSERT_TRUE(box->listWindow()->isVisible());
    QTableView* list = box->tableView();
    // What the list repaints as the arrows move: the newly highlighted row must be among it.
    struct Repaints : QObject {
        // Gathers the regions of all paint events seen, since the row may be redrawn in any one of
        // several. The filter returns false so that the list still paints.
        QRegion painted;
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::Paint)
                painted += static_cast<QPaintEvent*>(event)->region();
            return false;
        }
    } repaints;
    QTest::qWait(20); // the paints the list's showing asked for are done before counting
    // An item view paints its rows on the viewport, so a filter on the table itself would not see
    // these events.
    list->viewport()->installEventFilter(&repaints);
    QTest::keyClick(box, Qt::Key_Down);
    // Row 0 is the disabled header and is passed over: the first press takes "Groceries" in row 1,
    // the second "Gas" in row 2.
    QTest::keyClick(box, Qt::Key_Down);
    EXPECT_EQ(box->text(), "Gas");
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return repaints.painted.intersects(list->visualRect(list->model()->index(2, 0))); }, 2000))
        << "the arrowed row is redrawn";
    // The grab below makes the viewport paint as well, so the filter comes off before it.
    list->viewport()->removeEventFilter(&repaints);
    const QImage drawn = list->viewport()->grab().toImage();
    // Samples a point near the right end of the row, at half its height, to get the background and
    // not the text. The grabbed image is in device pixels, hence the factor: at pixel ratio 2 the
    // point (100, 10) is pixel (200, 20).
    const auto bandColour = [&](int row) {
        const QRect r = list->visualRect(list->model()->index(row, 0));
        return drawn.pixelColor(QPoint(r.right() - 3, r.center().y()) * drawn.devicePixelRatio());
    };
    EXPECT_EQ(bandColour(2), list->palette().color(QPalette::Active, QPalette::Highlight)) << "the arrowed row";
    EXPECT_NE(bandColour(3), bandColour(2));

    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(accepted, 0);
    EXPECT_FALSE(box->listWindow()->isVisible());
    EXPECT_TRUE(box->hasFocus());
    EXPECT_EQ(box->text(), "Gas");
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_EQ(accepted, 1);
}

TEST_F(ComboFixture, ClicksAndArrowsNeverSelectTheDisabledHeader)
{
    // No row has the number -1, so it shows that the signal has not been sent.
    int chosen = -1;
    QObject::connect(box, &QKComboBoxCell::itemSelected, [&](int row) { chosen = row; });
    EXPECT_FALSE(box->shouldSelectItemAtIndex(0));
    EXPECT_TRUE(isDisabledInComboBoxes(QVariant(header)));
    EXPECT_FALSE(isDisabledInComboBoxes(QVariant(42)));

    QTest::keyClick(box, Qt::Key_Down); // opens
    ASSERT_TRUE(box->listWindow()->isVisible());
    QTest::mouseClick(box->tableView()->viewport(), Qt::LeftButton, {}, rowRect(0).center());
    EXPECT_EQ(chosen, -1);
    EXPECT_EQ(box->text(), "");
    EXPECT_TRUE(box->tableView()->selectionModel()->selectedRows().isEmpty());
    // The heading is no item: the click on it is the list's, which stays as it was.
    EXPECT_TRUE(box->listWindow()->isVisible());

    // The list is still open from above, so this Down moves instead of opening, and goes past the
    // header to row 1.
    QTest::keyClick(box, Qt::Key_Down);
    EXPECT_EQ(box->indexOfSelectedItem(), 1);
    QTest::keyClick(box, Qt::Key_Up);
    EXPECT_EQ(box->indexOfSelectedItem(), 1) << "nothing enabled above the first item";
    EXPECT_EQ(box->text(), "Groceries");

    // Row numbers count the header, so "Gas" is 2 both in the signal and in the clicked index.
    QTest::mouseClick(box->tableView()->viewport(), Qt::LeftButton, {}, rowRect(2).center());
    EXPECT_EQ(chosen, 2);
    EXPECT_EQ(box->text(), "Gas");
    EXPECT_EQ(box->clickedItemIndex(), 2);
    EXPECT_FALSE(box->listWindow()->isVisible());
}

// A click on the open list where it shows no item to choose (below its rows, as the rows shrank while it was open) is
// the list's, whatever the list covers: nothing is chosen, the list stays, and the box keeps the keys and its text.
TEST_F(ComboFixture, AClickOnTheListBesideItsItemsActsOnNothingItCovers)
{
    int chosen = -1;
    QObject::connect(box, &QKComboBoxCell::itemSelected, [&](int row) { chosen = row; });
    // No item starts with this text, so it stays as typed, with no completion that could later be
    // mistaken for a choice.
    QTest::keyClicks(box, "Zz");
    QTest::keyClick(box, Qt::Key_Down);
    ASSERT_TRUE(box->listWindow()->isVisible());
    // Five rows shrink to one under the open list, which leaves an empty area below "Gas". The
    // assertions that follow make sure that the point to be clicked lies in that area and also
    // over the other field.
    box->setStringItems({ "Gas" });
    ASSERT_TRUE(box->listWindow()->isVisible());
    const QPoint onOther = other->mapToGlobal(QPoint(20, other->height() / 2));
    QWidget* viewport = box->tableView()->viewport();
    ASSERT_TRUE(viewport->rect().contains(viewport->mapFromGlobal(onOther))) << "the list covers the other field";
    ASSERT_LT(box->tableView()->rowAt(viewport->mapFromGlobal(onOther).y()), 0) << "below the list's rows";
    QTest::mouseClick(viewport, Qt::LeftButton, {}, viewport->mapFromGlobal(onOther));
    QTest::mouseDClick(viewport, Qt::LeftButton, {}, viewport->mapFromGlobal(onOther));
    EXPECT_TRUE(box->listWindow()->isVisible());
    EXPECT_EQ(chosen, -1);
    EXPECT_EQ(box->text(), "Zz");
    EXPECT_TRUE(box->hasFocus());
    // The key goes to whichever widget has the focus, not straight to the box; otherwise a focus
    // lost to the covered field would go unnoticed.
    QTest::keyClicks(QApplication::focusWidget(), "x");
    EXPECT_EQ(other->text(), "") << "the covered field never had the keys";
    EXPECT_EQ(box->text(), "Zzx");
}

// Text proposed for the box as the keys come to it (from the field just left) is selected whole, by a click as by Tab,
// and what is typed replaces it; only the click that brought the keys leaves the selection alone.
TEST_F(ComboFixture, AProposedTextComingWithTheKeysIsReplacedByWhatIsTyped)
{
    // A line edit sends this signal while it loses the focus, before the next widget gets its
    // focus-in event, so the proposed text is already there when the box receives the keys.
    QObject::connect(other, &QLineEdit::editingFinished, box, [this] {
        if (box->text().isEmpty())
            box->setProposedText("Salary");
    });
    for (const bool byClick : { true, false }) {
        SCOPED_TRACE(byClick ? "a click" : "Tab");
        // The first round leaves "Wages" in the box, and the text is proposed only for an empty
        // one.
        box->clear();
        other->clear();
        other->setFocus();
        QTest::keyClicks(other, "Acme");
        if (byClick)
            QTest::mouseClick(box, Qt::LeftButton, {}, box->rect().center());
        else
            QTest::keyClick(other, Qt::Key_Tab);
        ASSERT_TRUE(box->hasFocus());
        EXPECT_EQ(box->selectedText(), "Salary");
        QTest::keyClicks(box, "Wages");
        EXPECT_EQ(box->text(), "Wages");
    }
    // The box already has the focus here, so this click is an ordinary one. It falls near the
    // right edge, beyond the short text, which puts the caret after the last letter.
    box->selectAll();
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(box->width() - 4, box->height() / 2));
    EXPECT_FALSE(box->hasSelectedText()) << "a click in the box puts the caret where it falls";
    EXPECT_EQ(box->cursorPosition(), box->text().size());
}

namespace {

// Items "Item 0" .. with "Grocer" at 5 and "Gross" at 6; completes by first prefix match, indexes whole items only.
struct Source : QKComboBoxCellDataSource {
    QStringList items;
    // Counts the lookups by value, so that a test can put a limit on the search for a match.
    int indexCalls = 0;
    bool circular = false;
    std::optional<int> numberOfItemsInComboBoxCell(QKComboBoxCell*) override { return int(items.size()); }
    std::optional<QVariant> objectValueForItemAtIndex(QKComboBoxCell*, int i) override
    {
        // Past the end the answer is still given, but holds an invalid QVariant.
        return i < items.size() ? QVariant(items[i]) : QVariant();
    }
    std::optional<QString> completedString(QKComboBoxCell*, const QString& typed) override
    {
        // The completions go round without end: "Grox" gives "Groxy", and "Groxy" gives "Grox"
        // again. As the lookup below always answers -1 in this mode, a search that follows them
        // until one is found would never stop.
        if (circular) // what a source with a stale index does: it completes, but the completion is never found
            return typed.endsWith('y') ? typed.chopped(1) : typed + "y";
        for (const QString& item : items) {
            if (item.startsWith(typed, Qt::CaseInsensitive))
                return item;
        }
        return QString();
    }
    std::optional<int> indexOfItemWithStringValue(QKComboBoxCell*, const QString& value) override
    {
        ++indexCalls;
        // This comparison respects letter case, unlike the completion above, so it finds an item
        // only in its exact spelling.
        return circular ? -1 : int(items.indexOf(value));
    }
};

} // namespace

TEST_F(ComboFixture, TheListScrollsToTheBestMatchAndAnUnfindableCompletionEndsAtTheTop)
{
    Source source;
    for (int i = 0; i < 30; ++i)
        source.items << QString("Item %1").arg(i, 2, 10, QChar('0'));
    source.items[5] = "Grocer";
    source.items[6] = "Gross";
    box->setUsesDataSource(true);
    box->setDataSource(&source);
    box->reloadData();
    box->setAutomaticallyPopsUp(true);
    box->setNumberOfVisibleItems(5);

    // Nothing starts with "Grox", but its prefix "Gro" completes to "Grocer" in row 5. With one
    // row kept above the match, row 4 is at the top.
    QTest::keyClicks(box, "Grox");
    ASSERT_TRUE(box->listWindow()->isVisible());
    EXPECT_EQ(box->text(), "Grox");
    EXPECT_EQ(box->topItemIndex(), 4) << "the row above the match sits at the top";

    // Moves the list away from the top first, so that the 0 expected below cannot be left over
    // from earlier.
    box->scrollItemAtIndexToTop(20);
    source.circular = true;
    source.indexCalls = 0;
    QTest::keyClick(box, Qt::Key_Y);
    EXPECT_EQ(box->topItemIndex(), 0);
    // "Groxy" has five prefixes, so 8 leaves a little room for extra lookups and still catches a
    // search that goes in circles.
    EXPECT_LE(source.indexCalls, 8) << "each prefix is asked once";
    box->setDataSource(nullptr);
}

TEST_F(ComboFixture, TheListWidensToItsDataAndMovesLeftByTheScreensOverflow)
{
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const QString wide = "Municipal Water and Sewer Authority of the Lower Valley";
    box->setStringItems({header, "Gas", wide});
    // The box starts 10 pixels into the window and is 160 wide, so it fits into the 200 pixels
    // left on the screen. Only the list, widened for the long name, runs over the edge.
    window.move(screen.right() - 200, 100);
    // A window system may carry out the move later, and the list is placed by the box's position
    // on the screen, so the position must have settled before it opens.
    ASSERT_TRUE(lwtest::waitForSteadyGeometry(&window));
    QTest::keyClick(box, Qt::Key_Down);
    ASSERT_TRUE(box->listWindow()->isVisible());
    QFrame* list = box->listWindow();
    EXPECT_EQ(box->initialTableViewWindowWidth(), box->width());
    EXPECT_GT(list->width(), box->fontMetrics().horizontalAdvance(wide));
    EXPECT_EQ(box->tableViewWindowWidth(), list->width());
    EXPECT_EQ(list->geometry().right(), screen.right()) << "moved left by exactly the overflow";
    EXPECT_LT(list->x(), box->mapToGlobal(QPoint(0, 0)).x());
}

TEST(ComboBoxAdditions, HighlightAndPassThrough)
{
    // The first match counts, in any letter case: the G of "Grocer" is at 4, while the later "Gro"
    // at 11 is passed over.
    EXPECT_EQ(QKComboBoxHighlightRange("Big Grocer Gro", "gro"), std::make_pair(qsizetype(4), qsizetype(3)));
    EXPECT_EQ(QKComboBoxHighlightRange("Groceries", "gro").first, 0);
    // A start of -1 means nothing is highlighted; a disabled item gets this even though its text
    // begins with the typed letters.
    EXPECT_EQ(QKComboBoxHighlightRange("Grocery" + QKDisabledItemMarker, "gro").first, -1);

    QWidget window;
    window.resize(200, 100);
    auto* below = new QPushButton("row", &window);
    below->setGeometry(0, 0, 200, 40);
    // Created after the button, the box lies above it, and the point (20, 15) is inside both.
    // Finding the button there therefore depends on the disabled box being passed over.
    auto* box = new QKComboBoxCell(&window);
    box->setGeometry(10, 5, 100, 24);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    int clicks = 0;
    QObject::connect(below, &QPushButton::clicked, [&] { ++clicks; });
    box->setEnabled(false);
    QWidget* hit = window.childAt(QPoint(20, 15));
    EXPECT_EQ(hit, below) << "a disabled box lets the click reach what lies beneath";
    // The button sits at the window's origin, so the same point serves in its own coordinates.
    QTest::mouseClick(hit, Qt::LeftButton, {}, QPoint(20, 15));
    EXPECT_EQ(clicks, 1);
}

TEST(PlainComboBox, CompletesKeepingTheTypedCaseTakesTheItemsSpellingAndScrollsTheItemToTheTop)
{
    QWidget window;
    auto* box = new VELMComboBoxCell(&window);
    box->addItems({"Groceries", "Gas", "Acme", "ACME"});
    // These make the list long enough for the scroll check: "Payee 20" is row 24 of 44, so eight
    // visible rows can start there without reaching the end.
    for (int i = 0; i < 40; ++i)
        box->addItem(QStringLiteral("Payee %1").arg(i, 2, 10, QLatin1Char('0')));
    box->setMaxVisibleItems(8);
    box->setGeometry(10, 10, 200, 24);
    window.setGeometry(100, 100, 300, 300);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    box->setFocus();
    // A combo box makes its first item current when items are added to an empty one, so the text
    // has to be cleared before typing.
    box->setEditText(QString());

    QTest::keyClick(box->lineEdit(), Qt::Key_G);
    EXPECT_EQ(box->currentText(), "groceries");
    EXPECT_EQ(box->lineEdit()->selectedText(), "roceries");
    QTest::keyClicks(box->lineEdit(), "A");
    EXPECT_EQ(box->currentText(), "gAs");
    // Only the selected "s" of "gAs" is removed.
    QTest::keyClick(box->lineEdit(), Qt::Key_Backspace);
    EXPECT_EQ(box->currentText(), "gA") << "deleting back does not complete again";

    struct Case {
        const char* typed;
        const char* stored;
    };
    // Unlike the other box, this one replaces a spelling typed whole: "acme" becomes "ACME", even
    // though "Acme" comes earlier in the list. The prefix "gro" is no item and stays.
    for (const Case& c : {Case {"groceries", "Groceries"}, Case {"acme", "ACME"}, Case {"gro", "gro"}}) {
        // Text set by code does not count as typing in a line edit, so the end of the edit is
        // asked for explicitly.
        box->lineEdit()->setText(c.typed);
        box->endEditing();
        EXPECT_EQ(box->currentText(), c.stored) << c.typed;
    }
    box->lineEdit()->setText("groceries");
    QTest::keyClick(box->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(box->currentText(), "Groceries") << "Return ends the edit";
    EXPECT_EQ(box->completedString(QString()), QString());

    box->setStringValue("payee 20");
    box->showPopup();
    ASSERT_TRUE(QTest::qWaitFor([&] { return box->view()->isVisible(); }));
    // The value was given in lower case, while this lookup respects case and so uses the item's
    // own spelling.
    EXPECT_EQ(box->topItemIndex(), box->findText("Payee 20"));
    box->hidePopup();
}
