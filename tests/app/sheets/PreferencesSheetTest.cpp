// The preferences sheet on real widgets: passwords, Cancel, categories through the sheet, and failures reported.

#include "preferences/LGRApplicationFolders.h"
#include "preferences/LGRPreferences.h"
#include "preferences/sheets/LGRCategoriesPage.h"
#include "preferences/sheets/LGRCategoryOutlineModel.h"
#include "app/sheets/LGRPreferencesSheet.h"
#include "foundation/LGRSharedDateFormatters.h"
#include "platform/LWClock.h"
#include "preferences/sheets/LGRSheetAlert.h"
#include "document/AccountsDocumentFixture.h"
#include "interface/controls/QKQuestionPanels.h"
#include "interface/views/QKAlert.h"
#include "interface/views/VELMTabView.h"
#include "interface/controls/QKSegmentedControl.h"
#include "model/LGRAccount.h"
#include "model/LGRAccountEntry.h"
#include "support/ConnectionFaults.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QTreeView>

using namespace documenttest;

namespace {

// A file that cannot be opened gives the same empty result as an empty file, so a test comparing
// contents must first make sure it read something.
QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Fixture for a sheet with or without a document. Tests that need one call openDocument() before
// makeSheet(), because the sheet receives its documents when it is constructed. Alerts are
// recorded by their statement instead of being shown, and errors are recorded by name, so a test
// can check both without anyone answering a window.
class PreferencesSheetTest : public AccountsDocumentTest {
protected:
    void SetUp() override
    {
        AccountsDocumentTest::SetUp();
        // The runner captures this fixture, so TearDown has to take it away before the fixture is
        // destroyed.
        LGRSheetAlert::setRunner([this](const LGRSheetAlert::Alert& alert) {
            alerts.append(alert.statement);
            return alertAnswer;
        });
        // The preferences are shared by the whole process. Resetting them and removing their file
        // keeps one test's settings out of the next.
        LGRPreferences::sharedPreferences()->initWithDictionary(std::nullopt);
        QFile::remove(LGRPreferencesFilePath());
        QDir().mkpath(QFileInfo(LGRPreferencesFilePath()).absolutePath());
    }
    void TearDown() override
    {
        LGRSheetAlert::setRunner({});
        AccountsDocumentTest::TearDown();
    }

    // Builds a document whose only categories are Food and Home, with one entry of -12.0 in Food.
    // That entry is what makes Food in use, so removing it asks for a replacement, while Home can
    // be removed or chosen freely. A failed ASSERT leaves only this function, and the calling test
    // goes on.
    void openDocument()
    {
        document = open(makePackage(QStringLiteral("Sheet")));
        ASSERT_NE(document, nullptr);
        // Whatever categories the new package brings are dropped, so tests can count on exactly
        // two.
        document->categories().clear();
        food = document->addCategoryWithFullName(QStringLiteral("Food"));
        home = document->addCategoryWithFullName(QStringLiteral("Home"));
        ASSERT_TRUE(document->categories_Save());
        auto checking = addAccount(*document, QStringLiteral("Checking"));
        lunch = LGRAccountEntry::entry();
        lunch->setIdee(document->nextIdee());
        lunch->setDate(20260105);
        lunch->setAmount(-12.0);
        lunch->setCategory(food->idee());
        checking->addNewEntry(lunch);
        // The entry is written to the database as well as kept in memory, because later checks
        // compare both.
        ASSERT_TRUE(document->writeEntriesToSQLite3({ lunch }, document->database()));
    }

    // Creates, begins and shows the sheet. Without an open document the list stays empty, which is
    // how the application-only case is made. The caller owns the sheet and, as a local of the
    // test, it is gone before the fixture's document.
    std::unique_ptr<LGRPreferencesSheet> makeSheet()
    {
        QList<LGRAccountsDocument*> documents;
        if (document)
            documents.append(document.get());
        auto sheet = std::make_unique<LGRPreferencesSheet>(documents);
        // Errors are drained after their names are noted, so a second failure does not report the
        // first one again.
        sheet->showErrors = [this] {
            for (const auto& error : QKErrors::actualErrors())
                shownErrors.append(error->name());
            QKErrors::removeAllErrors();
        };
        sheet->begin();
        sheet->show();
        return sheet;
    }

    // The sheet works on copies of the categories, so the document's own object is not in its
    // model. The identity is the link: it finds the copy, and the copy gives the index. Whole rows
    // are selected and any earlier selection is dropped.
    void selectCategory(LGRPreferencesSheet& sheet, const std::shared_ptr<LGRCategory>& category)
    {
        auto copy = sheet.edits().categoryWithIdee(category->idee());
        ASSERT_NE(copy, nullptr);
        const QModelIndex index = sheet.categoryModel()->indexOfCategory(copy);
        sheet.categoryOutline()->selectionModel()->select(
            index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }

    // The Categories tab with Food's name open in its editor by F2, all of it selected to be typed over; none when the
    // editor did not open.
    QPointer<QLineEdit> editFoodName(LGRPreferencesSheet& sheet)
    {
        if (!sheet.selectTab(LGRPreferencesSheet::Categories))
            return nullptr;
        QTreeView* outline = sheet.categoryOutline();
        selectCategory(sheet, food);
        // F2 edits the current item of the view that has the focus. Selecting the row alone does
        // not promise either, so both are set before the key is sent.
        outline->setCurrentIndex(sheet.categoryModel()->indexOfCategory(sheet.edits().categoryWithIdee(food->idee())));
        outline->setFocus();
        QTest::keyClick(outline, Qt::Key_F2);
        // The view deletes its editor when the edit ends. The guarded pointer then turns null, so
        // callers can test it instead of touching a deleted widget.
        QPointer<QLineEdit> editor = outline->findChild<QLineEdit*>();
        if (editor)
            editor->selectAll();
        return editor;
    }

    std::unique_ptr<LGRAccountsDocument> document;
    // These are the document's own objects, not the sheet's copies, so they show what the document
    // holds before and after OK.
    std::shared_ptr<LGRCategory> food, home;
    std::shared_ptr<LGRAccountEntry> lunch;
    QStringList alerts;
    // The answer the recording runner returns for every alert; it stands at 0 unless a test
    // changes it.
    int alertAnswer = 0;
};

// With no document, the tabs that edit one are disabled and selectTab refuses them too, while the
// application tabs still work and OK stores their values. The three preferences set first are the
// edge cases for OK: a date format the sheet does not offer, a font that is not installed, and
// speech turned off.
TEST_F(PreferencesSheetTest, WithoutADocumentOnlyTheApplicationTabsOpenAndOKWritesTheFile)
{
    LGRPreferences::sharedPreferences()->setDateFormat(3);
    LGRPreferences::sharedPreferences()->setEntryFont(QStringLiteral("No Such Family"));
    LGRPreferences::sharedPreferences()->setSpeakEntriesStyle(0);
    auto sheet = makeSheet();
    for (auto tab : { LGRPreferencesSheet::General, LGRPreferencesSheet::Date, LGRPreferencesSheet::Entry })
        EXPECT_TRUE(sheet->modeControl()->segmentAt(tab)->isEnabled());
    for (auto tab : { LGRPreferencesSheet::Security, LGRPreferencesSheet::Categories, LGRPreferencesSheet::Currencies }) {
        EXPECT_FALSE(sheet->modeControl()->segmentAt(tab)->isEnabled());
        EXPECT_FALSE(sheet->selectTab(tab));
    }
    // The click toggles the setting, so the value before it is kept and the later check asks only
    // for a difference, whatever the default is.
    const bool before = LGRPreferences::sharedPreferences()->checkForUpdates();
    QTest::mouseClick(sheet->checkForUpdatesButton(), Qt::LeftButton, {}, QPoint(5, 5));
    // The box is found by its label, and the ASSERT keeps a changed label from ending in a null
    // pointer.
    QCheckBox* speak = nullptr;
    for (auto* box : sheet->findChildren<QCheckBox*>())
        if (box->text() == QStringLiteral("Speak entries"))
            speak = box;
    ASSERT_NE(speak, nullptr);
    speak->setChecked(true);
    QTest::mouseClick(sheet->okButton(), Qt::LeftButton);
    EXPECT_FALSE(sheet->isRunning());
    EXPECT_NE(LGRPreferences::sharedPreferences()->checkForUpdates(), before);
    EXPECT_EQ(LGRPreferences::sharedPreferences()->dateFormat(), 3) << "an unknown format is kept";
    EXPECT_EQ(LGRPreferences::sharedPreferences()->speakEntriesStyle(), 1) << "turning speech on picks the first style";
    EXPECT_NE(LGRPreferences::sharedPreferences()->entryFont(), QStringLiteral("No Such Family"))
        << "a family that is not installed shows, and stores, the default font's family";
    // SetUp removed the file, so finding the key in it proves that this OK wrote it.
    EXPECT_TRUE(fileBytes(LGRPreferencesFilePath()).contains("checkForUpdates"));
}

// Makes changes of three kinds, to a preference, a colour and the categories, then cancels. The
// file, the shared preferences and the document must all be as they were, and the identities used
// by the added categories must be free again.
TEST_F(PreferencesSheetTest, CancelLeavesThePreferencesFileByteForByteAndGivesBackIdentities)
{
    openDocument();
    // The file has to exist before the sheet opens. Otherwise both reads would be empty and the
    // comparison at the end would hold without proving anything.
    ASSERT_TRUE(LGRPreferences::Preferences_Save());
    const QByteArray before = fileBytes(LGRPreferencesFilePath());
    ASSERT_FALSE(before.isEmpty());
    const bool checkForUpdates = LGRPreferences::sharedPreferences()->checkForUpdates();
    const auto debits = LGRPreferences::sharedPreferences()->debitsColor();

    auto sheet = makeSheet();
    EXPECT_FALSE(document->canSaveOrSync()) << "autosave and sync wait while the sheet is up";
    QTest::mouseClick(sheet->checkForUpdatesButton(), Qt::LeftButton, {}, QPoint(5, 5));
    sheet->debitsColorWell()->setColor(Qt::green);
    ASSERT_TRUE(sheet->selectTab(LGRPreferencesSheet::Categories));
    sheet->preferencesSheet_Categories_Add();
    sheet->preferencesSheet_Categories_Add();
    // Looks for the lowest identity among the copies that are neither Food nor Home, which is the
    // first one handed out. If the two additions took 7 and 8, this finds 7, and after Cancel the
    // document must hand out 7 next, not 9.
    std::optional<UIID> firstAdded;
    for (const auto& category : sheet->edits().categories)
        if (category->idee() != food->idee() && category->idee() != home->idee()
            && (!firstAdded || category->idee().number < firstAdded->number))
            firstAdded = category->idee();
    ASSERT_TRUE(firstAdded.has_value());
    QTest::mouseClick(sheet->cancelButton(), Qt::LeftButton);

    EXPECT_FALSE(sheet->isRunning());
    EXPECT_TRUE(document->canSaveOrSync());
    EXPECT_EQ(fileBytes(LGRPreferencesFilePath()), before);
    EXPECT_EQ(LGRPreferences::sharedPreferences()->checkForUpdates(), checkForUpdates);
    EXPECT_EQ(LGRPreferences::sharedPreferences()->debitsColor(), debits);
    // Only Food and Home are left: the two additions lived in the sheet's copies.
    EXPECT_EQ(document->categories().size(), 2);
    EXPECT_EQ(document->nextIdee(), *firstAdded) << "the added categories' identities are handed out again";
}

// The Date tab's samples are today's date as the registers then write it, in every region: the long one without the
// weekday the locale's own long format has.
TEST_F(PreferencesSheetTest, TheDateSamplesAreWhatTheRegistersShow)
{
    // The default locale belongs to the whole process, so it is kept here and put back at the end.
    const QLocale before;
    for (const char* locale : { "en_US", "en_GB", "de_DE" }) {
        QLocale::setDefault(QLocale(QLatin1String(locale)));
        // A new sheet is made for each locale, after the default is set, so that its samples are
        // written under that locale.
        auto sheet = makeSheet();
        for (const int format : { 0, 5 }) {
            // This sets the shared formatter that the next line reads. Format 5 is compared with
            // the long sample and format 0 with the other one. Noon is used because a clock change
            // can skip midnight in some time zones.
            LGRApplyDateFormatPreference(format);
            const QString registers
                = LGRSharedDateFormatter()->stringFromDate(QDateTime(LWClock::today(), QTime(12, 0)));
            EXPECT_EQ(sheet->dateSampleField(format == 5)->text(), registers) << locale << " " << format;
        }
        sheet->PreferencesSheet_Cancel();
    }
    QLocale::setDefault(before);
    LGRApplyDateFormatPreference(0);
}

// Follows a password from a mismatch to a stored digest and then through a second opening. While
// the two fields differ, OK, the tab selection and the mode control all have to refuse, because
// each is a separate way out of the Security tab.
TEST_F(PreferencesSheetTest, PasswordsMustMatchAndOnlyTheDigestIsStored)
{
    openDocument();
    auto sheet = makeSheet();
    ASSERT_TRUE(sheet->selectTab(LGRPreferencesSheet::Security));
    EXPECT_TRUE(sheet->passwordField()->text().isEmpty());
    // The field says plainly what the password does not do.
    for (const QLineEdit* field : { sheet->passwordField(), sheet->confirmPasswordField() })
        EXPECT_TRUE(field->toolTip().contains(QStringLiteral("does not encrypt the file")))
            << field->toolTip().toStdString();
    QTest::keyClicks(sheet->passwordField(), QStringLiteral("hunter2"));
    QTest::keyClicks(sheet->confirmPasswordField(), QStringLiteral("hunter3"));
    EXPECT_FALSE(sheet->okButton()->isEnabled());
    EXPECT_EQ(sheet->passwordAlertField()->text(), QStringLiteral("Password and Retyped Password Do Not Match!"));
    EXPECT_FALSE(sheet->selectTab(LGRPreferencesSheet::General)) << "the security tab keeps the user";
    // The geometry is noted because a refused tab change must not leave the window fitted to the
    // tab that was not opened.
    const QRect frame = sheet->geometry();
    QTest::mouseClick(sheet->modeControl()->segmentAt(LGRPreferencesSheet::General), Qt::LeftButton);
    EXPECT_EQ(sheet->currentTab(), LGRPreferencesSheet::Security) << "nor does the mode control take them away";
    EXPECT_EQ(sheet->modeControl()->selectedSegmentTag(), LGRPreferencesSheet::Security);
    EXPECT_EQ(sheet->geometry(), frame);
    // Called directly, past the disabled button, so the refusal has to be in the method as well.
    EXPECT_FALSE(sheet->PreferencesSheet_OK());
    // Backspace takes the 3 off "hunter3", and typing 2 makes it "hunter2", equal to the first
    // field.
    QTest::keyClick(sheet->confirmPasswordField(), Qt::Key_Backspace);
    QTest::keyClicks(sheet->confirmPasswordField(), QStringLiteral("2"));
    EXPECT_TRUE(sheet->okButton()->isEnabled());
    QTest::mouseClick(sheet->okButton(), Qt::LeftButton);
    EXPECT_FALSE(sheet->isRunning());

    // SQLite's hex() writes upper-case digits, so the expected digest is put in upper case before
    // comparing.
    const QString digest = QString::fromLatin1(LGRAccountsDocument::passwordDigest(QStringLiteral("hunter2")).toHex().toUpper());
    EXPECT_EQ(texts(document->workingDatabasePath(), "SELECT hex(password) FROM general").value(0), digest);

    // Opened again: bullets stand for the password, and OK without touching them keeps it.
    sheet = makeSheet();
    // Eight bullets stand for a password of seven characters, so their number does not follow its
    // length.
    EXPECT_EQ(sheet->passwordField()->text(), QString(8, QChar(0x2022)));
    EXPECT_TRUE(sheet->PreferencesSheet_OK());
    // The same digest as before shows that the bullets were not taken for a new password and
    // hashed.
    EXPECT_EQ(texts(document->workingDatabasePath(), "SELECT hex(password) FROM general").value(0), digest);
    EXPECT_TRUE(document->authenticate(QStringLiteral("hunter2")));
}

// Removes a category that an entry still uses, lets the first save fail inside the database, then
// repeats it. The edits must survive the failure in the sheet, while the document, its entry and
// the database stay untouched until a save succeeds.
TEST_F(PreferencesSheetTest, RemovingAnInUseCategoryThroughTheSheetAndAFailingSave)
{
    openDocument();
    auto sheet = makeSheet();
    ASSERT_TRUE(sheet->selectTab(LGRPreferencesSheet::Categories));
    int asked = 0;
    // Stands in for the window that asks for replacements. The two lists go by position, so
    // newCategories[0] answers for oldCategories[0]: entries in Food are to move to Home.
    // Returning true accepts the choice.
    sheet->runReplacementWindow = [&](LGRCategoryReplacementRequest& request) {
        ++asked;
        EXPECT_EQ(request.oldCategories, QStringList { QStringLiteral("Food") });
        request.newCategories[0] = home->idee();
        return true;
    };
    selectCategory(*sheet, food);
    sheet->preferencesSheet_Categories_Remove();
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(sheet->edits().categoryWithIdee(home->idee())->inUse()) << "the replacement is in use at once";

    // The first OK meets a refusing database: the errors are shown, the sheet stays, nothing changed.
    ASSERT_TRUE(document->closeDatabase());
    {
        // RAISE(ABORT) makes the insert into removedcategories fail. Removing Food needs that
        // insert, so the save as a whole cannot succeed.
        lwtest::TemporaryTriggerOnOpenedConnections refuse(QStringLiteral(
            "CREATE TEMP TRIGGER refuse BEFORE INSERT ON main.removedcategories BEGIN SELECT RAISE(ABORT, 'no'); END"));
        ASSERT_NE(document->database(), nullptr);
        EXPECT_FALSE(sheet->PreferencesSheet_OK());
        // A temporary trigger lives as long as its connection. Closing it here means the retry
        // below runs on a connection that does not refuse.
        ASSERT_TRUE(document->closeDatabase());
    }
    EXPECT_TRUE(sheet->isRunning());
    EXPECT_FALSE(shownErrors.isEmpty());
    // The failed save is checked in three places: the entry in memory, its row in the database,
    // and the document's category, which must be the very same object as before.
    EXPECT_EQ(lunch->category(), food->idee());
    EXPECT_EQ(integer(document->workingDatabasePath(),
                  QStringLiteral("SELECT COUNT(*) FROM entries WHERE categoryNumber=%1").arg(food->idee().number).toUtf8().constData()),
        1);
    EXPECT_EQ(document->categoryWithIdee(food->idee()), food);

    // The edits stand: OK again on a working connection saves them.
    ASSERT_NE(document->database(), nullptr);
    // The sheet still has Food removed, so the second OK saves the edit made before the failure
    // without asking again.
    EXPECT_EQ(sheet->edits().categoryWithIdee(food->idee()), nullptr);
    EXPECT_TRUE(sheet->PreferencesSheet_OK());
    EXPECT_EQ(lunch->category(), home->idee());
    EXPECT_EQ(integer(document->workingDatabasePath(), "SELECT COUNT(*) FROM removedcategories"), 1);
}

// The preferences write fails here with no document open. OK must then return false, report the
// error by name and keep the sheet running, so the settings are not lost.
TEST_F(PreferencesSheetTest, AFailedPreferencesFileWriteIsReported)
{
    // A folder where the file should be: the write beside it cannot be renamed over it.
    QFile::remove(LGRPreferencesFilePath());
    // mkpath is given the path of the file itself, which creates a folder with the file's name.
    ASSERT_TRUE(QDir().mkpath(LGRPreferencesFilePath()));
    auto sheet = makeSheet();
    EXPECT_FALSE(sheet->PreferencesSheet_OK());
    EXPECT_TRUE(shownErrors.contains(QStringLiteral("fileIsNotWritable"))) << shownErrors.join(u',').toStdString();
    EXPECT_TRUE(sheet->isRunning());
    sheet->PreferencesSheet_Cancel();
    // The folder has to go here, because the QFile::remove in SetUp does not delete folders and
    // later tests need to write their file at this path.
    QDir(LGRPreferencesFilePath()).removeRecursively();
}

// Drags hold identities rather than pointers, and identities mean something only inside the
// process that made them. The test changes the process id in a real drag to show that it is
// refused, then drops the unchanged drag and follows Food under Home, first in the sheet's copies
// and after OK in the document.
TEST_F(PreferencesSheetTest, CategoryDragsCarryIdentitiesAndOnlyThisProcessesDropsAreTaken)
{
    openDocument();
    auto sheet = makeSheet();
    LGRCategoryOutlineModel* model = sheet->categoryModel();
    auto copyFood = sheet->edits().categoryWithIdee(food->idee());
    auto copyHome = sheet->edits().categoryWithIdee(home->idee());
    // mimeData() hands the object to its caller, so the test owns it and can use it for several
    // drops.
    std::unique_ptr<QMimeData> drag(model->mimeData({ model->indexOfCategory(copyFood) }));
    ASSERT_NE(drag, nullptr);
    const QModelIndex homeIndex = model->indexOfCategory(copyHome);

    // Another process's drag (its id differs) names the same identities: ignored.
    QByteArray foreign = drag->data(LGRCategoryOutlineModel::draggedCategoryType);
    // Reading the 32-bit format moves the stream past bytes 0 to 3. The write that follows then
    // replaces bytes 4 to 11, the 64-bit process id, and leaves the identities after it as they
    // were.
    QDataStream patch(&foreign, QIODevice::ReadWrite);
    quint32 format = 0;
    patch >> format;
    patch << static_cast<qint64>(QCoreApplication::applicationPid() + 1);
    QMimeData other;
    other.setData(LGRCategoryOutlineModel::draggedCategoryType, foreign);
    // Row -1 with Home as the parent means a drop on the item itself, not between two of its
    // children.
    EXPECT_FALSE(model->canDropMimeData(&other, Qt::MoveAction, -1, 0, homeIndex));
    // The drop is made even though it was just refused, so dropMimeData must check the process on
    // its own.
    model->dropMimeData(&other, Qt::MoveAction, -1, 0, homeIndex);
    EXPECT_EQ(copyFood->parent(), nullptr);

    // An invalid parent index stands for the top level, where Food already is, so this move would
    // change nothing.
    EXPECT_FALSE(model->canDropMimeData(drag.get(), Qt::MoveAction, -1, 0, QModelIndex())) << "already top-level";
    EXPECT_TRUE(model->canDropMimeData(drag.get(), Qt::MoveAction, -1, 0, homeIndex));
    model->dropMimeData(drag.get(), Qt::MoveAction, -1, 0, homeIndex);
    EXPECT_EQ(copyFood->parent(), copyHome);
    EXPECT_EQ(document->categoryWithIdee(food->idee())->parent(), nullptr) << "the document's tree waits for OK";
    EXPECT_TRUE(sheet->PreferencesSheet_OK());
    // The full name finds Food below Home, and the equal identity shows it was moved, not made
    // anew.
    EXPECT_EQ(document->categoryWithFullName(QStringLiteral("Home:Food"))->idee(), food->idee());
}

// A drop that would give Home two children named "Food" ignoring case reaches the drop, which refuses it with its
// alert and moves nothing; refused before that, the person would see only a forbidden cursor.
TEST_F(PreferencesSheetTest, ADropThatWouldRepeatASiblingsNameSaysWhy)
{
    openDocument();
    // Food is top-level and this one is under Home, so the names clash only if the drop goes
    // through.
    document->addCategoryWithFullName(QStringLiteral("Home:FOOD"));
    ASSERT_TRUE(document->categories_Save());
    auto sheet = makeSheet();
    LGRCategoryOutlineModel* model = sheet->categoryModel();
    auto copyFood = sheet->edits().categoryWithIdee(food->idee());
    std::unique_ptr<QMimeData> drag(model->mimeData({ model->indexOfCategory(copyFood) }));
    ASSERT_NE(drag, nullptr);
    const QModelIndex homeIndex = model->indexOfCategory(sheet->edits().categoryWithIdee(home->idee()));

    EXPECT_TRUE(model->canDropMimeData(drag.get(), Qt::MoveAction, -1, 0, homeIndex));
    EXPECT_FALSE(model->dropMimeData(drag.get(), Qt::MoveAction, -1, 0, homeIndex));
    // The alert is not shown during the drop but from the event loop, so it is waited for.
    // Comparing the whole list also shows that it came only once.
    QTest::qWaitFor([&] { return !alerts.isEmpty(); }, 2000);
    EXPECT_EQ(alerts, QStringList { QStringLiteral("Unable to move the dragged Category.") });
    EXPECT_EQ(copyFood->parent(), nullptr);
}

// The categories read as an indented list: a parent's row draws no disclosure triangle beside its name, its
// subcategories stand indented below it, and a click or the Left key where a triangle would be leaves them shown.
TEST_F(PreferencesSheetTest, TheCategoryTreeShowsNoTrianglesAndKeepsEveryParentOpen)
{
    openDocument();
    document->addCategoryWithFullName(QStringLiteral("Food:Groceries"));
    document->addCategoryWithFullName(QStringLiteral("Food:Dining Out"));
    ASSERT_TRUE(document->categories_Save());
    auto sheet = makeSheet();
    ASSERT_TRUE(sheet->selectTab(LGRPreferencesSheet::Categories));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(sheet.get()));
    QTreeView* outline = sheet->categoryOutline();
    const QModelIndex parent = sheet->categoryModel()->indexOfCategory(sheet->edits().categoryWithIdee(food->idee()));
    // Both subcategories must be in the model before their rows are measured.
    ASSERT_EQ(sheet->categoryModel()->rowCount(parent), 2);
    // Home is selected so that Food's row has no selection highlight, which would differ from the
    // background in the pixel check.
    outline->selectionModel()->select(sheet->categoryModel()->indexOfCategory(sheet->edits().categoryWithIdee(home->idee())),
        QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    QTest::qWait(50);

    // The item's rectangle begins after the indentation, so everything from x = 0 up to its left
    // edge is the place where a triangle would be drawn.
    const QRect name = outline->visualRect(parent);
    const QRect child = outline->visualRect(sheet->categoryModel()->index(0, 0, parent));
    EXPECT_GT(child.left(), name.left()) << "a subcategory stands indented under its parent";
    // Where the triangle would be, the row shows only the list's background.
    const QImage shot = outline->viewport()->grab().toImage();
    // The grabbed image is in device pixels, while the rectangles are in logical ones. At a ratio
    // of 2, logical x = 10 is read from pixel 20.
    const qreal ratio = shot.devicePixelRatio();
    const QColor background = shot.pixelColor(QPoint(qRound((name.left() - 2) * ratio), qRound(name.top() * ratio)));
    QStringList marks;
    // Every logical point of the strip is compared with the background. bottom() is the last row
    // inside a QRect, hence the <= there and the < for x. The message lists the first eight
    // differing points.
    for (int x = 0; x < name.left(); ++x)
        for (int y = name.top(); y <= name.bottom(); ++y)
            if (shot.pixelColor(QPoint(qRound(x * ratio), qRound(y * ratio))) != background)
                marks << QStringLiteral("(%1, %2)").arg(x).arg(y);
    EXPECT_TRUE(marks.isEmpty()) << "drawn beside Food: " << marks.mid(0, 8).join(QStringLiteral(" ")).toStdString();

    QTest::mouseClick(outline->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(name.left() - 10, name.center().y()));
    outline->setCurrentIndex(parent);
    // In a QTreeView the Left key normally closes an expanded item, so this tries the keyboard way
    // of hiding the children after the mouse way.
    QTest::keyClick(outline, Qt::Key_Left);
    EXPECT_TRUE(outline->isExpanded(parent));
    // A row hidden under a closed parent has an empty rectangle, so this shows that the second
    // child is still laid out.
    EXPECT_FALSE(outline->visualRect(sheet->categoryModel()->index(1, 0, parent)).isEmpty());
}

// Renames come in two ways, set on the model directly and typed into the editor. Refused names
// must leave the category alone and raise one alert each, an accepted name moves the category to
// its sorted place, and Delete takes it out of the sheet's copies. Cancel at the end leaves the
// document's Food as it was.
TEST_F(PreferencesSheetTest, RenamesAreCheckedAndSortedAndDeleteRemoves)
{
    openDocument();
    auto sheet = makeSheet();
    ASSERT_TRUE(sheet->selectTab(LGRPreferencesSheet::Categories));
    LGRCategoryOutlineModel* model = sheet->categoryModel();
    auto copyFood = sheet->edits().categoryWithIdee(food->idee());
    const QModelIndex foodIndex = model->indexOfCategory(copyFood);
    // Three names for three rules: ':' is reserved, an empty name is not accepted, and "HOME"
    // repeats the sibling Home when case is ignored.
    for (const QString& refused : { QStringLiteral("Fo:od"), QStringLiteral(""), QStringLiteral("HOME") })
        EXPECT_FALSE(model->setData(foodIndex, refused)) << refused.toStdString();
    EXPECT_TRUE(alerts.isEmpty()) << "an alert never runs inside the view's commit";
    // setData only puts the alerts off, so none is recorded until this wait lets the event loop
    // run. They come in the order of the refusals, which is why the first one is about the
    // reserved character.
    QTest::qWaitFor([&] { return alerts.size() == 3; }, 2000);
    EXPECT_EQ(alerts.size(), 3);
    EXPECT_TRUE(alerts.first().contains(QStringLiteral("reserved")));
    EXPECT_EQ(copyFood->name(), QStringLiteral("Food"));

    // Typed into the editor, a ":" is taken out at once.
    alerts.clear();
    sheet->categoryOutline()->setCurrentIndex(foodIndex);
    sheet->categoryOutline()->edit(foodIndex);
    auto* editor = sheet->categoryOutline()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    // The recording runner answers without opening a window, so typing goes straight on after the
    // ':' and "Zo:o" ends as "Zoo".
    QTest::keyClicks(editor, QStringLiteral("Zo:o"));
    EXPECT_EQ(editor->text(), QStringLiteral("Zoo"));
    QTest::qWaitFor([&] { return alerts.size() == 1; }, 2000);
    EXPECT_EQ(alerts.size(), 1);
    QTest::keyClick(editor, Qt::Key_Return);
    QTest::qWaitFor([&] { return copyFood->name() == QStringLiteral("Zoo"); }, 5000); // the view commits on its next turn
    EXPECT_EQ(copyFood->name(), QStringLiteral("Zoo"));
    // The sort also happens after the commit. Food stood before Home, but as Zoo it belongs after
    // it and so becomes the last one.
    QTest::qWaitFor([&] { return sheet->edits().categories.last() == copyFood; }, 5000);
    EXPECT_EQ(sheet->edits().categories.last(), copyFood);

    // Delete in the outline removes the selection; Food is in use, so a replacement is asked for.
    int asked = 0;
    // Counts the question and accepts it, leaving the replacements as the request brought them.
    sheet->runReplacementWindow = [&](LGRCategoryReplacementRequest&) { return ++asked, true; };
    selectCategory(*sheet, food);
    sheet->categoryOutline()->setFocus();
    QTest::keyClick(sheet->categoryOutline(), Qt::Key_Delete);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(sheet->edits().categoryWithIdee(food->idee()), nullptr);
    sheet->PreferencesSheet_Cancel();
    EXPECT_EQ(document->categoryWithIdee(food->idee())->name(), QStringLiteral("Food"));
}

// A name edited in the outline with a ':' typed, Return, then OK on the real alert: the alert says why, the sheet
// goes on working and OK stores the name typed without the ':'.
TEST_F(PreferencesSheetTest, AColonTypedIntoACategoryNameIsRefusedThroughTheRealAlert)
{
    // An empty runner takes away the recording one set in SetUp, so this test meets the real alert
    // window.
    LGRSheetAlert::setRunner({});
    openDocument();
    auto sheet = makeSheet();
    QPointer<QLineEdit> editor = editFoodName(*sheet);
    ASSERT_TRUE(editor);
    // The alert is answered with its OK button once it is on screen; its texts are kept.
    QStringList shown;
    bool answered = false;
    QPointer<QKAlertButton> ok;
    // The test body is busy typing or waiting when the alert appears, so a timer looks for it
    // every 20 ms from the event loop.
    QTimer answer;
    answer.setInterval(20);
    QObject::connect(&answer, &QTimer::timeout, [&] {
        for (QWidget* window : QApplication::topLevelWidgets())
            for (QKAlertButton* button : window->findChildren<QKAlertButton*>())
                if (window->isVisible() && button->isVisible() && button->text() == QStringLiteral("OK")) {
                    // The texts are gathered before the click, because the labels may go away with
                    // the alert.
                    for (QLabel* label : window->findChildren<QLabel*>())
                        shown << label->text();
                    // Stopped before the click, so that events handled during it cannot start a
                    // second answer.
                    answer.stop();
                    answered = true;
                    ok = button;
                    button->click();
                    return;
                }
    });
    answer.start();
    // The 'a' replaces the selected "Food", the ':' is taken out, and the 'b' follows, which
    // leaves "ab".
    QTest::keyClicks(editor, QStringLiteral("a:b"));
    if (editor)
        QTest::keyClick(editor, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return answered; }, 5000));
    // The button may be deleted with its window or only hidden, and the guarded pointer covers
    // both cases.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !ok || !ok->isVisible(); }, 5000)) << "the alert goes";
    EXPECT_TRUE(shown.join(QLatin1Char(' ')).contains(QStringLiteral("':' character is reserved")))
        << shown.join(QLatin1Char('|')).toStdString();
    ASSERT_TRUE(sheet->isRunning());
    QTest::mouseClick(sheet->okButton(), Qt::LeftButton);
    EXPECT_FALSE(sheet->isRunning());
    // Upper-case letters sort before lower-case ones here, so Home comes ahead of "ab".
    EXPECT_EQ(texts(document->workingDatabasePath(), "SELECT name FROM categories ORDER BY name"),
        (QStringList { "Home", "ab" }));
}

// The ':' alert answered by Return while the name is being typed: the editor is still there, the keys typed after it
// go on into the name, and OK stores the whole name (once the alert ended the edit and the keys after it were lost).
TEST_F(PreferencesSheetTest, ANameIsTypedOnAfterTheColonAlertIsAnswered)
{
    LGRSheetAlert::setRunner({});
    openDocument();
    auto sheet = makeSheet();
    QPointer<QLineEdit> editor = editFoodName(*sheet);
    ASSERT_TRUE(editor);
    bool answered = false;
    QTimer answer;
    answer.setInterval(20);
    QObject::connect(&answer, &QTimer::timeout, [&] {
        // Any visible window with an alert button counts as the alert. Return is sent to the
        // window itself and not to a button, so the default answer is what gets tried.
        for (QWidget* window : QApplication::topLevelWidgets())
            if (window->isVisible() && !window->findChildren<QKAlertButton*>().isEmpty()) {
                answer.stop();
                answered = true;
                QTest::keyClick(window, Qt::Key_Return);
                return;
            }
    });
    answer.start();
    QTest::keyClicks(editor, QStringLiteral("Fa:"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return answered; }, 5000));
    // Both parts matter: the editor must not have been deleted by the alert, and it must have the
    // focus again, or the next keys would go elsewhere.
    ASSERT_TRUE(QTest::qWaitFor([&] { return editor && QApplication::focusWidget() == editor; }, 2000))
        << "the name's editor has the keys again";
    // "Fa" is left from the first keys, so these two letters complete "Fare".
    QTest::keyClicks(editor, QStringLiteral("re"));
    QTest::keyClick(editor, Qt::Key_Return);
    QTest::mouseClick(sheet->okButton(), Qt::LeftButton);
    EXPECT_EQ(texts(document->workingDatabasePath(), "SELECT name FROM categories ORDER BY name"),
        (QStringList { "Fare", "Home" }));
}

// The settings tabs fix the window to their content; the list tabs let it grow above a minimum that leaves room
// for their lists, and come back at the size they were left with.
TEST_F(PreferencesSheetTest, ListTabsResizeAboveTheirMinimumAndSettingsTabsDoNot)
{
    openDocument();
    auto sheet = makeSheet();
    // Equal minimum and maximum sizes are what keep a window from being resized, and the same test
    // is used for the Date tab below.
    EXPECT_EQ(sheet->minimumSize(), sheet->maximumSize()) << "the general tab fixes the window";
    ASSERT_TRUE(sheet->selectTab(LGRPreferencesSheet::Categories));
    const QSize minimum = sheet->minimumWindowSize(LGRPreferencesSheet::Categories);
    EXPECT_EQ(sheet->minimumSize(), minimum);
    EXPECT_EQ(sheet->maximumSize(), QSize(10000, 10000));
    sheet->resize(minimum);
    QTest::qWaitFor([&] { return sheet->size() == minimum; }, 5000);
    EXPECT_EQ(sheet->size(), minimum);
    // The page is laid out after the resize, so its height is polled. At the window's minimum the
    // list page still has at least 400 in height.
    EXPECT_TRUE(QTest::qWaitFor([&] { return sheet->categoriesPage()->height() >= 400; }, 5000));
    // The window grows by 90 in height and the page should receive all of it, which gives the 490
    // expected below.
    const QSize larger = minimum + QSize(60, 90);
    sheet->resize(larger);
    QTest::qWaitFor([&] { return sheet->size() == larger; }, 5000);
    EXPECT_EQ(sheet->size(), larger);
    EXPECT_TRUE(QTest::qWaitFor([&] { return sheet->categoriesPage()->height() >= 490; }, 5000));
    // The page's size, not the window's, is remembered, since that is what must come back after
    // the Currencies and Date tabs have resized the window.
    const QSize listSize = sheet->categoriesPage()->size();

    ASSERT_TRUE(sheet->selectTab(LGRPreferencesSheet::Currencies));
    EXPECT_EQ(sheet->minimumSize(), sheet->minimumWindowSize(LGRPreferencesSheet::Currencies));
    ASSERT_TRUE(sheet->selectTab(LGRPreferencesSheet::Date));
    EXPECT_EQ(sheet->minimumSize(), sheet->maximumSize());
    EXPECT_LT(sheet->height(), larger.height()) << "fitted to the date tab's content";
    ASSERT_TRUE(sheet->selectTab(LGRPreferencesSheet::Categories));
    QTest::qWaitFor([&] { return sheet->categoriesPage()->size() == listSize; }, 5000);
    EXPECT_EQ(sheet->categoriesPage()->size(), listSize);
    sheet->PreferencesSheet_Cancel();
}

// Choosing tabs with the mode control as a person does: the window fits each tab's content, keeping its top edge and
// its horizontal centre; the settings tabs share one width and fix the window; the list tabs take the focus.
TEST_F(PreferencesSheetTest, TheModeControlFitsTheWindowToEachTabKeepingItsTopEdge)
{
    openDocument();
    auto sheet = makeSheet();
    // Window positions are dependable only once the window is on screen, so it is exposed and
    // moved before anything is measured.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(sheet.get()));
    sheet->move(40, 10);
    QTest::qWaitFor([&] { return sheet->pos() == QPoint(40, 10); }, 2000);
    // The top and centre are read from where the window really stands, so the later checks do not
    // depend on the move having landed exactly at (40, 10).
    const int top = sheet->geometry().top();
    const int centre = sheet->geometry().center().x();
    // What the window adds around the content of a tab. It is the same for each tab, so a tab's
    // view plus this must give the window's size.
    const QSize chrome = sheet->size() - sheet->tabContentView(LGRPreferencesSheet::General)->size();
    int settingsWidth = -1;
    // The order mixes settings and list tabs, so the window has to both grow and shrink, and it
    // ends on the General tab where it began.
    for (auto tab : { LGRPreferencesSheet::Date, LGRPreferencesSheet::Categories, LGRPreferencesSheet::Entry,
             LGRPreferencesSheet::Currencies, LGRPreferencesSheet::Security, LGRPreferencesSheet::General }) {
        const QString name = LGRPreferencesSheet::tabIdentifier(tab);
        QTest::mouseClick(sheet->modeControl()->segmentAt(tab), Qt::LeftButton);
        ASSERT_EQ(sheet->currentTab(), tab) << name.toStdString();
        EXPECT_EQ(sheet->tabView()->currentWidget()->objectName(), name);
        QWidget* view = sheet->tabContentView(tab);
        EXPECT_TRUE(view->isVisible()) << name.toStdString();
        EXPECT_EQ(sheet->size(), view->size() + chrome) << name.toStdString() << ": the window is the tab's size";
        EXPECT_EQ(view->geometry(), sheet->tabView()->currentWidget()->rect()) << name.toStdString();
        EXPECT_EQ(sheet->geometry().top(), top) << name.toStdString();
        // One pixel of difference is allowed, because a change of width by an odd number cannot be
        // split evenly between both sides.
        EXPECT_LE(std::abs(sheet->geometry().center().x() - centre), 1) << name.toStdString();
        if (tab == LGRPreferencesSheet::Categories || tab == LGRPreferencesSheet::Currencies) {
            EXPECT_EQ(sheet->minimumSize(), sheet->minimumWindowSize(tab)) << name.toStdString();
            EXPECT_EQ(sheet->maximumSize(), QSize(10000, 10000));
            QWidget* list = tab == LGRPreferencesSheet::Categories ? static_cast<QWidget*>(sheet->categoryOutline())
                                                                   : sheet->currenciesTable();
            EXPECT_EQ(sheet->focusWidget(), list) << name.toStdString() << ": the list has the keys";
            // The checks below are for tabs with a fixed size and would fail for a list tab, which
            // can be resized.
            continue;
        }
        // The first settings tab visited, Date, sets the width that the others must match; -1
        // marks that none has been seen.
        if (settingsWidth < 0)
            settingsWidth = sheet->width();
        EXPECT_EQ(sheet->width(), settingsWidth) << name.toStdString() << ": the settings tabs share one width";
        EXPECT_EQ(sheet->minimumSize(), sheet->size()) << name.toStdString();
        EXPECT_EQ(sheet->maximumSize(), sheet->size()) << name.toStdString();
        const QSize fixed = sheet->size();
        sheet->resize(fixed + QSize(80, 60));
        QTest::qWait(20); // nothing may give it the new size meanwhile
        EXPECT_EQ(sheet->size(), fixed) << name.toStdString() << ": a settings tab cannot be resized";
    }
    sheet->PreferencesSheet_Cancel();
}

// The person's size of a list tab stays: across a settings tab, and after closing and opening the window again
// (through the stored section size); the other list tab keeps its own.
TEST_F(PreferencesSheetTest, AListTabComesBackAtThePersonsSizeAcrossTabsAndReopening)
{
    openDocument();
    // Reports whether the click really changed the tab, so the ASSERTs around it stop the test at
    // the first refused change.
    auto click = [](LGRPreferencesSheet& sheet, LGRPreferencesSheet::Tab tab) {
        QTest::mouseClick(sheet.modeControl()->segmentAt(tab), Qt::LeftButton);
        return sheet.currentTab() == tab;
    };
    // Declared outside the block because the second sheet is compared with sizes measured in the
    // first, which is destroyed by then.
    QSize personal, window, currencies;
    {
        auto sheet = makeSheet();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(sheet.get()));
        sheet->move(40, 10);
        ASSERT_TRUE(click(*sheet, LGRPreferencesSheet::Currencies));
        currencies = sheet->tabContentView(LGRPreferencesSheet::Currencies)->size();
        ASSERT_TRUE(click(*sheet, LGRPreferencesSheet::Categories));
        QWidget* view = sheet->tabContentView(LGRPreferencesSheet::Categories);
        // The person drags the window's corner.
        window = sheet->size() + QSize(70, 40);
        sheet->resize(window);
        // The window and the view inside it settle separately, so both are waited for before the
        // view's size is taken as the person's.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return view->size() == sheet->tabView()->currentWidget()->size() && sheet->size() == window; },
            2000));
        personal = view->size();
        ASSERT_TRUE(click(*sheet, LGRPreferencesSheet::Date));
        EXPECT_LT(sheet->height(), window.height()) << "fitted to the date tab";
        EXPECT_EQ(view->size(), personal) << "hidden, the list keeps its size";
        ASSERT_TRUE(click(*sheet, LGRPreferencesSheet::Currencies));
        // Resizing Categories must not have changed the size kept for Currencies.
        EXPECT_EQ(sheet->tabContentView(LGRPreferencesSheet::Currencies)->size(), currencies);
        ASSERT_TRUE(click(*sheet, LGRPreferencesSheet::Categories));
        EXPECT_EQ(sheet->size(), window);
        EXPECT_EQ(view->size(), personal);
        // The sheet is cancelled, not accepted, and the section size is still expected to be
        // stored: Cancel drops edits, but not how the person left the window.
        QTest::mouseClick(sheet->cancelButton(), Qt::LeftButton);
        EXPECT_FALSE(sheet->isRunning());
    }
    // The stored size is that of the tab's content, without what the window adds around it. The
    // second sheet has to work its window size out from it again.
    EXPECT_EQ(LGRPreferences::sharedPreferences()->preferencesCategoriesSectionSize(), QSizeF(personal));

    auto sheet = makeSheet();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(sheet.get()));
    sheet->move(40, 10);
    EXPECT_EQ(sheet->currentTab(), LGRPreferencesSheet::General) << "the sheet opens on the general tab";
    ASSERT_TRUE(click(*sheet, LGRPreferencesSheet::Categories));
    EXPECT_EQ(sheet->tabContentView(LGRPreferencesSheet::Categories)->size(), personal);
    EXPECT_EQ(sheet->size(), window);
    ASSERT_TRUE(click(*sheet, LGRPreferencesSheet::Currencies));
    EXPECT_EQ(sheet->tabContentView(LGRPreferencesSheet::Currencies)->size(), currencies);
    sheet->PreferencesSheet_Cancel();
}

// The stored section sizes come from the preferences file: one larger than the screen opens within it, one smaller
// than the list's minimum at the minimum.
TEST_F(PreferencesSheetTest, StoredSectionSizesOpenWithinTheScreenAndAboveTheMinimum)
{
    openDocument();
    LGRPreferences* preferences = LGRPreferences::sharedPreferences();
    // Only the two sizes are replaced in a full dictionary, so the other preferences keep their
    // values when it is read back.
    QVariantMap file = preferences->asDictionary();
    // Sizes are stored as text, width first. One is far too large and the other far too small, so
    // both limits are met in one sheet.
    file.insert(QStringLiteral("preferencesCategoriesSectionSize"), QStringLiteral("{3000, 3000}"));
    file.insert(QStringLiteral("preferencesCurrenciesSectionSize"), QStringLiteral("{3, 3}"));
    // This has to come before makeSheet(), so that the sheet finds these sizes when it opens.
    preferences->initWithDictionary(file);
    auto sheet = makeSheet();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(sheet.get()));
    ASSERT_TRUE(sheet->selectTab(LGRPreferencesSheet::Categories));
    const QRect screen = sheet->screen()->availableGeometry();
    EXPECT_TRUE(screen.contains(sheet->geometry())) << sheet->width() << "x" << sheet->height();
    ASSERT_TRUE(sheet->selectTab(LGRPreferencesSheet::Currencies));
    // A stored 3 by 3 is raised to the least size the Currencies list allows, so the window opens
    // exactly at its minimum.
    EXPECT_EQ(sheet->size(), sheet->minimumWindowSize(LGRPreferencesSheet::Currencies));
    sheet->PreferencesSheet_Cancel();
}

} // namespace
