/*
 * Checks the view helpers from pure functions up to live widgets: geometry, text formatting and
 * truncation, collation, file access and alias records, then view searches, scrolling, HTML
 * import, font caching and split views. Tests of files work in temporary folders, and tests of
 * timed behaviour show a window and poll with the event loop running. Three pieces of state
 * outlive a single call, namely the sound folder list, the log sink and the bold font cache. The
 * first two are put back by the test that changes them, and the cache is cleared before it is
 * filled.
 */
#include "interface/views/QKNSAttributedStringAdditions.h"
#include "interface/views/QKSplitView.h"
#include "interface/views/VELMAliasData.h"
#include "interface/views/VELMGeometry.h"
#include "interface/views/VELMNSViewAdditions.h"
#include "interface/views/VELMUtilities.h"
#include "foundation/QKLog.h"
#include "platform/LWNotificationCenter.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFrame>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>
#include <QTimer>
#include <QUrl>
#include <gtest/gtest.h>

TEST(Geometry, AlignsCentresRoundsAndConstrains)
{
    const QRectF a(0, 0, 10, 10), b(0, 0, 100, 50);
    // The free space is 100 - 10 = 90 across and 50 - 10 = 40 down. Alignment 0 takes x 0 and y
    // 40, 4 takes half of each (45, 20), and 8 takes x 90 and y 0. The value 9 matches no
    // alignment, so the rect comes back where it was.
    EXPECT_EQ(VELMAlignRectInRect(a, b, 0).topLeft(), QPointF(0, 40));
    EXPECT_EQ(VELMAlignRectInRect(a, b, 4).topLeft(), QPointF(45, 20));
    EXPECT_EQ(VELMAlignRectInRect(a, b, 8).topLeft(), QPointF(90, 0));
    EXPECT_EQ(VELMAlignRectInRect(QRectF(3, 4, 10, 10), b, 9), QRectF(3, 4, 10, 10));
    // Each of the four numbers is rounded by itself and halves go to the even neighbour: 0.5 gives
    // 0, 1.5 gives 2, 2.5 gives 2 and 3.5 gives 4. Rounding halves away from zero would give 1, 2,
    // 3, 4.
    EXPECT_EQ(VELMIntegralRect(QRectF(0.5, 1.5, 2.5, 3.5)), QRectF(0, 2, 2, 4));
    EXPECT_EQ(VELMConstrainPointToRect(QPointF(5, 5), QRectF(0, 0, 10, 10)), QPointF(5, 5));
    EXPECT_EQ(VELMConstrainPointToRect(QPointF(-5, 50), QRectF(0, 0, 10, 10)), QPointF(0, 10));
    // The scale is the smaller of 64 / 32 = 2 and 64 / 16 = 4, so 32 by 16 becomes 64 by 32. The
    // origin is kept, not centred.
    EXPECT_EQ(VELMSizeToFitRect(QRectF(1, 2, 32, 16), QRectF(0, 0, 64, 64)), QRectF(1, 2, 64, 32));
    // The results differ from a plain nearest multiple: 7 goes to 10 although 5 is closer, and -8
    // goes to -5 although -10 is closer. A multiple of 0 or 1 returns the value unchanged, so 0
    // must not reach a division.
    const std::tuple<int64_t, int64_t, int64_t> rounds[] = { { 6, 5, 5 }, { 7, 5, 10 }, { 14, 4, 16 }, { -8, 5, -5 },
        { 9, 0, 9 }, { 9, 1, 9 } };
    for (const auto& [v, m, expected] : rounds)
        EXPECT_EQ(VELMRoundToMultiple(v, m), expected) << v << " to " << m;
}

TEST(TextUtilities, ByteCountsClockAndDurations)
{
    // The unit is chosen from the exact count before rounding to one decimal. 1048575 is one byte
    // short of a megabyte, so it stays in KB and then rounds up to 1024.0.
    const std::pair<uint64_t, const char*> bytes[] = { { 1023, "1023 bytes" }, { 1024, "1.0KB" }, { 1536, "1.5KB" },
        { 1048575, "1024.0KB" }, { 1073741824ull, "1.0GB" }, { 3 * 1048576ull, "3.0MB" } };
    for (const auto& [n, text] : bytes)
        EXPECT_EQ(VELMByteCountString(n), QString::fromLatin1(text));
    // Hours are not wrapped into days, so 90000 seconds read as 25 hours. Fractions are rounded
    // before the split into fields, so 59.5 carries into the minutes instead of showing 60
    // seconds.
    EXPECT_EQ(VELMClockString(3661), "01:01:01");
    EXPECT_EQ(VELMClockString(90000), "25:00:00");
    EXPECT_EQ(VELMClockString(59.5), "00:01:00");
    // Parts that are zero are left out, and seconds are dropped once there is a day: 86401 is a
    // day and one second but reads "1 day", and 90061 loses its last second. Zero and negative
    // durations give the dashes.
    const std::pair<double, const char*> durations[] = { { 0, "--:--:--:--" }, { -5, "--:--:--:--" },
        { 1, "1 second" }, { 61, "1 minute, 1 second" }, { 3600, "1 hour" }, { 86401, "1 day" },
        { 3725, "1 hour, 2 minutes, 5 seconds" }, { 90061, "1 day, 1 hour, 1 minute" }, { 60, "1 minute" },
        { 172800, "2 days" } };
    for (const auto& [seconds, text] : durations)
        EXPECT_EQ(VELMDurationString(seconds), QString::fromLatin1(text)) << seconds;
}

TEST(TextUtilities, TruncationFitsAndStopsAtTheEllipsis)
{
    QLabel label(QStringLiteral("A rather long description of an entry"));
    const double full = VELMWidthOfString(label.text(), label.font());
    VELMTruncatedString(&label, static_cast<float>(full / 2));
    EXPECT_TRUE(label.text().endsWith("..."));
    // The label's text is replaced in place, and 4 pixels of the given width stay free, so the
    // result is measured against the width less 4.
    EXPECT_LE(VELMWidthOfString(label.text(), label.font()), full / 2 - 4);
    EXPECT_TRUE(QStringLiteral("A rather long description of an entry").startsWith(label.text().chopped(3)));

    // Nothing fits in no width: the text ends as "..." alone and the loop ends there.
    QLabel tiny(QStringLiteral("Groceries"));
    VELMTruncatedString(&tiny, 0);
    EXPECT_EQ(tiny.text(), "...");

    const QFont font = QKNSFontAdditions::systemFontOfSize(13);
    EXPECT_EQ(VELMTruncatedStringWithAttributes("Rent", font, 1000), "Rent");
    const QString cut = VELMTruncatedStringWithAttributes("Groceries and household", font, 60);
    EXPECT_TRUE(cut.endsWith("..."));
    EXPECT_GE(cut.size(), 3);
    EXPECT_EQ(VELMTruncatedStringWithAttributes("Groceries", font, 0), "...");
    // A null string stays null and does not turn into "...", even though the width is small.
    EXPECT_TRUE(VELMTruncatedStringWithAttributes(QString(), font, 10).isNull());

    // The ellipsis carries the format of the character it replaced.
    QTextDocument text;
    QTextCursor cursor(&text);
    cursor.insertText("Plain ");
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    cursor.insertText("and bold text at the end", bold);
    // The shortened document is a new object that the caller owns, hence the unique_ptr.
    std::unique_ptr<QTextDocument> shortened(VELMTruncatedAttributedString(&text, 80));
    ASSERT_TRUE(shortened->toPlainText().endsWith("..."));
    QTextCursor end(shortened.get());
    // At the end of the document the cursor reports the format of the last dot. The bold run
    // starts after the six characters of "Plain ", so a dot without the bold weight would show
    // that the format was lost.
    end.movePosition(QTextCursor::End);
    EXPECT_EQ(end.charFormat().fontWeight(), QFont::Bold);
}

TEST(TextUtilities, CollationAndSoundFolders)
{
    EXPECT_LT(VELMCollateStrings("Sound 2", "Sound 10"), 0);
    EXPECT_EQ(VELMCollateStrings("abc", "ABC"), 0);
    // A null string compares as equal to "x", not as smaller.
    EXPECT_EQ(VELMCollateStrings(QString(), "x"), 0);
    EXPECT_LT(VELMCompareStringsNumerically("file9", "FILE10"), 0);

    QTemporaryDir root;
    ASSERT_TRUE(QDir(root.path()).mkpath("a-system") && QDir(root.path()).mkpath("b-user"));
    const QDir system(root.filePath("a-system")), user(root.filePath("b-user"));
    // ASSERT_TRUE returns from the enclosing function, which here is the lambda: a file that
    // cannot be created is reported, but the test goes on. The file is closed when the lambda
    // returns.
    auto touch = [](const QString& path) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    };
    touch(system.filePath("Basso.oga"));
    touch(system.filePath("Glass.oga"));
    touch(system.filePath("readme.txt"));
    touch(user.filePath("GLASS.oga"));
    touch(user.filePath("Mine 10.wav"));
    touch(user.filePath("Mine 2.wav"));
    // The folder list is shared by the whole process. It is put back before the comparison, so a
    // failed check cannot leave the temporary folders to later tests.
    const QStringList saved = VELMSystemSoundFolders();
    VELMSetSystemSoundFolders({ system.path(), system.filePath("missing"), user.path() });
    const QStringList paths = VELMSystemSoundPaths();
    VELMSetSystemSoundFolders(saved);
    // The missing folder and the text file add nothing. "GLASS.oga" from the later folder takes
    // the place of "Glass.oga" from the earlier one, since names are matched without regard to
    // case, and "Mine 2" comes before "Mine 10" by number.
    const QStringList expected { system.filePath("Basso.oga"), user.filePath("GLASS.oga"), user.filePath("Mine 2.wav"),
        user.filePath("Mine 10.wav") };
    EXPECT_EQ(paths, expected);
}

TEST(TextUtilities, AccessPromptAnswersTheFilesOwnRights)
{
    QTemporaryDir folder;
    // A folder that can already be read is answered without a prompt, as the missing modal widget
    // confirms.
    EXPECT_TRUE(VELMConfirmSandboxAccessToPath(folder.path()));
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

    // A document that went away: no choice in a panel brings it back.
    const QString locked = folder.filePath("moved.lwaccounts");
    bool panelShown = false;
    // The timer has to be set before the call below, which blocks in the panel's own event loop;
    // the timer fires inside that loop and closes the panel.
    QTimer::singleShot(50, [&panelShown] {
        if (auto* panel = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
            panelShown = true;
            // QFileDialog makes done protected while QDialog has it public, so the call goes
            // through the base class. It is virtual, so the file dialog's own version still runs.
            static_cast<QDialog*>(panel)->done(QDialog::Accepted);
        }
    });
    // The user allows, but a panel grants no rights here: the path stays out of reach and the answer says so.
    EXPECT_FALSE(VELMConfirmSandboxAccessToPath(locked));
    // Without this check the test would also pass if the path were refused with no panel at all.
    EXPECT_TRUE(panelShown);
}

TEST(AliasRecords, FindTheFileAfterAMoveAndReadOnlyTheirOwnForm)
{
    QTemporaryDir folder;
    QDir root(folder.path());
    ASSERT_TRUE(root.mkpath("Finances/2026") && root.mkpath("Archive"));
    const QString original = root.filePath("Finances/2026/Home.lwaccounts");
    // The document is a directory here, so renaming it keeps its identity in the file system. The
    // alias taken below is never renewed: every later lookup starts from the same bytes.
    ASSERT_TRUE(root.mkpath("Finances/2026/Home.lwaccounts"));
    const std::optional<QByteArray> alias = VELMAliasDataFromPath(original);
    ASSERT_TRUE(alias.has_value());
    EXPECT_EQ(VELMPathFromAliasData(*alias), original);
    EXPECT_EQ(VELMURLFromAliasData(*alias), QUrl::fromLocalFile(original));
    EXPECT_EQ(VELMAliasDataFromURL(QUrl::fromLocalFile(original)), alias);

    // Renamed in its folder, then moved to a folder beside its parent's: found each time by what it is.
    const QString renamed = root.filePath("Finances/2026/Household.lwaccounts");
    ASSERT_TRUE(root.rename(original, renamed));
    EXPECT_EQ(VELMPathFromAliasData(*alias), renamed);
    const QString moved = root.filePath("Archive/Household.lwaccounts");
    ASSERT_TRUE(root.rename(renamed, moved));
    EXPECT_EQ(VELMPathFromAliasData(*alias), moved);
    // The record still holds the original path, where nothing is left after the move, although the
    // lookup above found the document elsewhere.
    EXPECT_FALSE(VELMAliasRecordIsAtItsPath(*VELMAliasRecordFromData(*alias)));

    // Gone, with another file put at the recorded path (a save that replaced the file): the recorded path.
    ASSERT_TRUE(QDir(moved).removeRecursively());
    {
        QFile replacement(original);
        ASSERT_TRUE(replacement.open(QIODevice::WriteOnly));
    }
    // The recorded document no longer exists, and what lies at its path is a plain file instead of
    // a directory. The path alone is enough as the last resort; only when that is empty too does
    // the lookup give no value.
    EXPECT_EQ(VELMPathFromAliasData(*alias), original);
    ASSERT_TRUE(QFile::remove(original));
    EXPECT_FALSE(VELMPathFromAliasData(*alias).has_value());
    EXPECT_FALSE(VELMURLFromAliasData(*alias).has_value());

    // Nothing to record, and data that is not a record.
    EXPECT_FALSE(VELMAliasDataFromPath(QString()).has_value());
    EXPECT_FALSE(VELMAliasDataFromPath("relative/Home.lwaccounts").has_value());
    EXPECT_FALSE(VELMAliasDataFromPath(root.filePath("missing")).has_value());
    EXPECT_FALSE(VELMAliasDataFromURL(QUrl("https://example.org/Home.lwaccounts")).has_value());
    // The record has four lines: a fixed first line, two numbers and the path in Base64. The first
    // three are well formed here, so the relative path is the only reason to refuse it.
    const QByteArray relative = "lwbookmark1\n1\n2\n" + QByteArray("Home.lwaccounts").toBase64();
    // Qt counts a resource path as absolute; the system calls would look for it in the working folder.
    const QByteArray resource = "lwbookmark1\n1\n2\n" + QByteArray(":/Home.lwaccounts").toBase64();
    // The other entries are empty data, a letter where a number belongs, a different first line,
    // and a long run of bytes with no lines at all. The parser and the path lookup must both
    // refuse each of them.
    for (const QByteArray& bad : { QByteArray(), QByteArray("lwbookmark1\nx\n2\nL2V0Yw=="), relative, resource,
             QByteArray("other\n1\n2\nL2V0Yw=="), QByteArray(20000, 'a') }) {
        EXPECT_FALSE(VELMAliasRecordFromData(bad).has_value()) << bad.left(40).constData();
        EXPECT_FALSE(VELMPathFromAliasData(bad).has_value()) << bad.left(40).constData();
    }
}

TEST(TextUtilities, HeightAndCharacterRange)
{
    QTextDocument text;
    text.setDefaultFont(QKNSFontAdditions::systemFontOfSize(13));
    text.setPlainText("one two three four five six seven eight nine ten eleven twelve");
    const float narrow = VELMHeightOfAttributedString(&text, 60);
    const float wide = VELMHeightOfAttributedString(&text, 2000);
    // At a width of 60 the words wrap onto many lines, while at 2000 they have room to run on, so
    // the narrow height has to be more than double.
    EXPECT_GT(narrow, wide * 2);
    const auto [location, length] = VELMCharacterRangeInRect(&text, QRectF(0, 0, 2000, wide));
    EXPECT_EQ(location, 0);
    EXPECT_EQ(length, text.toPlainText().size());
    // The rect is only as high as the text laid out at 2000, so at a width of 60 the later lines
    // fall below it and fewer characters are counted.
    const auto [_, shortLength] = VELMCharacterRangeInRect(&text, QRectF(0, 0, 60, wide));
    EXPECT_LT(shortLength, length);
}

TEST(ViewAdditions, SizeToFitFindsAndScrolls)
{
    QWidget window;
    window.resize(400, 400);
    auto* box = new QWidget(&window);
    box->setGeometry(100, 100, 300, 300);
    auto* a = new QWidget(box);
    a->setGeometry(10, 10, 20, 20);
    auto* b = new QWidget(box);
    b->setGeometry(50, 5, 10, 10);
    VELMNSViewAdditions::sizeToFit(box);
    // The children span x 10 to 60 and y 5 to 30, a rect of 50 by 25 at (10, 5). Added to the
    // box's old origin of (100, 100) that gives (110, 105). The children are shifted back by the
    // same offset, so they stay in place within the window: a moves to (0, 5) in the box, still
    // (110, 110) outside.
    EXPECT_EQ(box->geometry(), QRect(110, 105, 50, 25));
    EXPECT_EQ(a->mapTo(&window, QPoint()), QPoint(110, 110));
    // With no children there is nothing to unite, so the rect is empty. The widget made here stays
    // in the window and is counted by allSubviews below.
    EXPECT_EQ(VELMNSViewAdditions::frameOfSubviews(new QWidget(&window)), QRect());
    // The search starts at the parent: a is a QWidget itself but is not the answer.
    EXPECT_EQ(VELMNSViewAdditions::superviewOfClass<QWidget>(a), box);
    EXPECT_EQ(VELMNSViewAdditions::superviewOfClass<QLabel>(a), nullptr);
    EXPECT_EQ(VELMNSViewAdditions::nextViewAtPoint(a, QPoint(15, 15)), box);
    // The four are box, its two children and the empty widget added above; the window itself is
    // not counted.
    EXPECT_EQ(VELMNSViewAdditions::allSubviews(&window).size(), 4);

    QScrollArea area;
    auto* content = new QWidget;
    content->resize(2000, 2000);
    area.setWidget(content);
    area.resize(200, 200);
    area.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&area));
    VELMNSViewAdditions::smoothScrollToPoint(&area, QPoint(0, 900));
    ASSERT_TRUE(QTest::qWaitFor([&] { return area.verticalScrollBar()->value() > 0; }, 2000)) << "the scroll starts";
    // Still short of the target, so the view is really scrolling in steps and the notification
    // below arrives in the middle.
    EXPECT_LT(area.verticalScrollBar()->value(), 900);
    // The user's next input ends the scroll at its target, not part-way.
    LWNotificationCenter::defaultCenter().postNotificationName("VELMApplicationUserInputNotification", qApp);
    // Read without waiting: the notification has to move the bar to the target before the post
    // returns. The scrolling flag may clear a little later, so it is polled.
    EXPECT_EQ(area.verticalScrollBar()->value(), 900);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !VELMNSViewAdditions::isSmoothScrolling(&area); }, 500));
    // A scroll that was cut short must not block the next one, which runs upwards and to its end
    // without any input.
    VELMNSViewAdditions::smoothScrollToPoint(&area, QPoint(0, 100));
    EXPECT_TRUE(QTest::qWaitFor([&] { return area.verticalScrollBar()->value() == 100; }, 1000));
}

TEST(ViewAdditions, FindsByClassRemovesAndLogsTheTree)
{
    QWidget window;
    window.setGeometry(0, 0, 200, 100);
    // Later siblings are stacked above earlier ones, so the order of creation matters: the frame
    // is lowest, then the label, then top.
    auto* frame = new QFrame(&window);
    frame->setGeometry(0, 0, 100, 100);
    auto* label = new QLabel(&window);
    label->setGeometry(0, 0, 100, 100);
    auto* top = new QWidget(&window);
    top->setGeometry(0, 0, 100, 100);
    window.show();
    // Behind the top view at the point: the label is the nearest, the nearest frame is the QFrame (the label is one too).
    EXPECT_EQ(VELMNSViewAdditions::nextViewOfClassAtPoint<QLabel>(top, QPoint(5, 5)), label);
    EXPECT_EQ(VELMNSViewAdditions::nextViewOfClassAtPoint<QScrollArea>(top, QPoint(5, 5)), nullptr) << "not the parent";
    // The point is inside the window but to the right of the label, which ends at 100.
    EXPECT_EQ(VELMNSViewAdditions::nextViewOfClassAtPoint<QLabel>(top, QPoint(150, 5)), nullptr);

    auto* inner = new QWidget(label);
    // nextResponderOfClass wants the exact class, while nextResponderOfKindOfClass also accepts
    // subclasses, and QLabel derives from QFrame. Both start above the given widget, so the exact
    // search for QWidget skips inner and the label and ends at the window.
    EXPECT_EQ(VELMNSViewAdditions::nextResponderOfClass(inner, QFrame::staticMetaObject), nullptr) << "a label is no plain frame";
    EXPECT_EQ(VELMNSViewAdditions::nextResponderOfKindOfClass(inner, QFrame::staticMetaObject), label);
    EXPECT_EQ(VELMNSViewAdditions::nextResponderOfClass(inner, QWidget::staticMetaObject), &window);

    QStringList lines;
    // The sink is global and refers to a local list, so it has to be removed before the list goes
    // away.
    QKLogSetSink([&lines](const QString& line) { lines.append(line); });
    VELMNSViewAdditions::debugHierarchy(&window);
    VELMNSViewAdditions::debugHierarchyUpward(inner);
    QKLogSetSink(nullptr);
    EXPECT_EQ(lines.value(0), "QFrame ({{0, 0}, {100, 100}}) (Layer? NO)");
    EXPECT_TRUE(lines.value(2).startsWith("  QWidget ({{0, 0}, ")) << "a child is indented under its parent";
    EXPECT_EQ(lines.value(3), "QWidget ({{0, 0}, {100, 100}}) (Layer? NO)");
    EXPECT_TRUE(lines.value(6).startsWith("    QWidget (") && lines.value(6).endsWith("(Autoresizes?  NO)"))
        << lines.join('|').toStdString();

    VELMNSViewAdditions::removeAllSubviews(&window);
    EXPECT_TRUE(window.findChildren<QWidget*>().isEmpty());
    EXPECT_FALSE(VELMNSViewAdditions::asImage(&window).isNull());
}

TEST(TextAdditions, HtmlLoadsNothingFromOutside)
{
    QTemporaryDir folder;
    QFile image(folder.filePath("secret.png"));
    ASSERT_TRUE(image.open(QIODevice::WriteOnly));
    // A real picture is written and closed first, so the missing resource below means that loading
    // was refused, not that there was nothing to load.
    QImage(8, 8, QImage::Format_ARGB32).save(&image, "PNG");
    image.close();
    const QString html = QStringLiteral("<p>Paid <b>Rent</b></p><img src=\"%1\" width=8 height=8>")
                             .arg(QUrl::fromLocalFile(image.fileName()).toString());
    auto text = QKComboBoxCellAdditions::attributedStringWithHTMLStringFontSize(html, 12);
    ASSERT_TRUE(text);
    EXPECT_TRUE(text->toPlainText().contains("Paid Rent"));
    EXPECT_FALSE(text->resource(QTextDocument::ImageResource, QUrl::fromLocalFile(image.fileName())).isValid());

    EXPECT_EQ(QKComboBoxCellAdditions::attributedStringByTrimmingCharactersInSet("  ab  ", " "), "ab");
    EXPECT_EQ(QKComboBoxCellAdditions::attributedStringByTrimmingCharactersInSet("    ", " "), "");
    auto table = QKComboBoxCellAdditions::tableAttributedStringWithRows({ { "a", "b" }, { "c", "d" } }, Qt::white, Qt::gray);
    // The plain text of a table has line breaks around its cells. They are collapsed and removed,
    // which leaves the letters in row order.
    EXPECT_EQ(table->toPlainText().simplified().remove(' '), "abcd");
}

TEST(FontAdditions, BoldCacheAndTabularDigits)
{
    // The cache is shared by the process, so fonts from other tests would upset the count.
    QKBoldFontCache::clear();
    QList<QFont> fonts;
    for (int i = 0; i < 22; ++i)
        fonts.append(QFont("Liberation Sans", 8 + i));
    for (const QFont& font : fonts)
        EXPECT_TRUE(QKBoldFontCache::cachedBoldFontForFont(font).bold());
    // Of the 22 fonts, sizes 8 to 29, the cache keeps 21, so the first one has been dropped.
    // Asking again for the newest changes nothing, but asking for fonts[1], by now the oldest,
    // moves it to the end: the order is that of last use, not of insertion.
    EXPECT_EQ(QKBoldFontCache::cachedSourceFonts(), fonts.mid(1));
    QKBoldFontCache::cachedBoldFontForFont(fonts.last());
    EXPECT_EQ(QKBoldFontCache::cachedSourceFonts(), fonts.mid(1));
    QKBoldFontCache::cachedBoldFontForFont(fonts[1]);
    EXPECT_EQ(QKBoldFontCache::cachedSourceFonts().last(), fonts[1]);

    const QFont bold = QKNSFontAdditions::boldFace(QFont("Liberation Sans", 12, QFont::Bold));
    EXPECT_EQ(bold, QFont("Liberation Sans", 12, QFont::Bold));
    const QFont digits = QKNSFontAdditions::fontWithMonospacedDigits(QFont("DejaVu Serif", 12));
    EXPECT_TRUE(QKNSFontAdditions::hasTabularDigits(digits));
    const QFont same(QKNSFontAdditions::systemFontOfSize(12));
    EXPECT_EQ(QKNSFontAdditions::QKfontWithSize(same, same.pointSizeF()), same);
    EXPECT_EQ(QKNSFontAdditions::QKfontWithSize(same, 20).pointSizeF(), 20);
}

TEST(SplitAndTabs, SplitPositionAndTabLookup)
{
    QKSplitView split(Qt::Horizontal);
    EXPECT_EQ(split.dividerThickness(), 7);
    split.addWidget(new QWidget);
    split.addWidget(new QWidget);
    // The 7 pixels of the divider leave 500 for the two panes, so both 200 and 300 are positions
    // the split can take exactly.
    split.resize(507, 300);
    split.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&split));
    split.setSplitPosition(200);
    EXPECT_EQ(split.splitPosition(), 200);
    split.animateSplitPosition(300);
    // The animated move needs the event loop to run, so the position is polled, unlike the direct
    // one above.
    EXPECT_TRUE(QTest::qWaitFor([&] { return split.splitPosition() == 300; }, 1000));

    QTabWidget tabs;
    auto* page = new QWidget;
    page->setObjectName("split");
    tabs.addTab(new QWidget, "one");
    tabs.addTab(page, "two");
    // The identifier is the page's object name, not the label on its tab: "split" finds the page
    // labelled "two".
    EXPECT_EQ(VELMNSTabViewAdditions::tabViewItemWithIdentifier(&tabs, "split"), page);
    EXPECT_EQ(VELMNSTabViewAdditions::tabViewItemWithIdentifier(&tabs, "none"), nullptr);
}
