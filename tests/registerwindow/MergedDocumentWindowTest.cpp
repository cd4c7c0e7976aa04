// A conflict copy of the open document's database, placed in its package as a file-synchronising service would, is
// merged in the background; the register window then shows the merged rows, and an edit made in it builds on them.

#include "RegisterWindowFixture.h"

#include "register/LGRAccountEntryOutlineView.h"
#include "register/LGRAccountEntryOutlineViewController.h"
#include "register/LGRRegisterEntrySheets.h"
#include "register/sheets/LGREntrySheet.h"
#include "register/sheets/LGREntrySheetsController.h"

#include <QDir>
#include <QTemporaryDir>
#include <cstdio>

namespace windowtest {
namespace {

// The balance starts at 100 - 30 = 70, and the merged debit of 45 brings it to 55.
const QList<FixtureAccount> mergedAccounts = {
    { "Checking", false, { { 20240301, 100.0, "Employer" }, { 20240305, -30.0, "Grocer" } } },
};

// Runs the SQL over a connection of its own and closes it before returning, so the file can be
// moved afterwards. It returns void because ASSERT_EQ cannot be used in a function that returns a
// value.
void execute(const QString& database, const QString& sql)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(database).constData(), &db), SQLITE_OK);
    char* message = nullptr;
    const int result = sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &message);
    EXPECT_EQ(result, SQLITE_OK) << (message ? message : "");
    // message stays null when the statement succeeds, and sqlite3_free accepts null.
    sqlite3_free(message);
    sqlite3_close(db);
}

// The row of the register's entry list whose text in some column is `text`; -1 when none.
int rowShowing(QAbstractItemModel* model, const QString& text)
{
    for (int row = 0; row < model->rowCount(); ++row)
        for (int column = 0; column < model->columnCount(); ++column)
            if (model->index(row, column).data().toString() == text)
                return row;
    return -1;
}

// Matches part of a cell, where rowShowing wants the whole text, so an amount is found whatever is
// printed around it.
bool rowShowsText(QAbstractItemModel* model, int row, const QString& part)
{
    for (int column = 0; column < model->columnCount(); ++column)
        if (model->index(row, column).data().toString().contains(part))
            return true;
    return false;
}

// The stages depend on their order: the old amount is seen in the list, the changed copy is
// dropped in, the merged amount is awaited, and only then is the entry edited. The model is
// fetched once and used throughout, so the list has to keep the same model across the merge.
TEST_F(RegisterWindowTest, AnEditAfterABackgroundMergeBuildsOnTheMergedRow)
{
    const QString package = makeFixture("Merged", mergedAccounts, "Checking");
    LGRRegisterWindow* window = openWindow(package);
    ASSERT_TRUE(window);
    LGRAccountsDocumentController* register_ = window->controller();
    QAbstractItemModel* rows = register_->controls()->entryList_Outline()->model();
    const int grocer = rowShowing(rows, QStringLiteral("Grocer"));
    ASSERT_GE(grocer, 0);
    ASSERT_TRUE(rowShowsText(rows, grocer, QStringLiteral("30.00")));

    // Another computer changed the Grocer debit to 45.00; its copy lands beside the package's database.
    QTemporaryDir scratch;
    // The copy is edited outside the package, so that it appears there only when both statements
    // have been run on it.
    const QString incoming = scratch.filePath(QStringLiteral("incoming.db"));
    ASSERT_TRUE(QFile::copy(LGRAccountsDocument::packageDatabasePath(package), incoming));
    execute(incoming, QStringLiteral("UPDATE entries SET amount=-45.0, modifiedDate=800000000 WHERE toFrom='Grocer'"));
    execute(incoming,
        QStringLiteral("INSERT INTO modifications (clientID,modifiedDate) VALUES ('other-computer',800000001)"));
    const QString conflict = QDir(package).filePath(QStringLiteral("Accounts (conflicted copy).db"));
    // A rename puts the finished file in place in one step. It fails between different file
    // systems, so the scratch directory and the package must be on the same one.
    ASSERT_EQ(std::rename(QFile::encodeName(incoming).constData(), QFile::encodeName(conflict).constData()), 0);

    // The copy's disappearance is the sign that the merge has dealt with it; qWaitFor keeps events
    // running meanwhile.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !QFileInfo::exists(conflict); }, 20000)) << "the copy was merged";
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            // The row is looked up afresh at each poll, since the merge may move it; -1 just means
            // waiting longer.
            const int row = rowShowing(rows, QStringLiteral("Grocer"));
            return row >= 0 && rowShowsText(rows, row, QStringLiteral("45.00"));
        },
        5000))
        << "the list shows the merged amount";
    EXPECT_DOUBLE_EQ(workingNumber("SELECT amount FROM entries WHERE toFrom='Grocer'"), -45.0);

    // The Grocer row chosen in the list and changed through Entry > Change Entry: a new description only.
    const QRect row = register_->controls()->entryList_Outline()->visualRect(rows->index(rowShowing(rows, "Grocer"), 0));
    // visualRect gives viewport coordinates, so the click is sent to the viewport and not to the
    // view itself.
    QTest::mouseClick(register_->controls()->entryList_Outline()->viewport(), Qt::LeftButton, {}, row.center());
    ASSERT_TRUE(register_->entryOutlineViewController()->selectedEntry());
    ASSERT_EQ(register_->entryOutlineViewController()->selectedEntry()->toFrom(), QStringLiteral("Grocer"));
    LGREntrySheet* sheet = window->entrySheets()->sheets()->debitSheet;
    window->performCommand(QStringLiteral("editEntry_MenuItem"));
    ASSERT_TRUE(QTest::qWaitFor([sheet] { return sheet->isVisible(); }, 3000));
    sheet->activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([sheet] { return sheet->isActiveWindow(); }, 3000));
    sheet->Description_Box->setFocus();
    // Only the description is typed, so the amount saved with OK is the one the edit started from.
    QTest::keyClicks(sheet->Description_Box, QStringLiteral("Weekly"));
    QTest::mouseClick(sheet->OK_Button, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([sheet] { return !sheet->isVisible(); }, 3000));

    // An edit built on the entry as it was before the merge would put -30.0 back beside the new
    // description.
    EXPECT_EQ(texts(document()->workingDatabasePath(), "SELECT amount || ' ' || description FROM entries "
                                                       "WHERE toFrom='Grocer'"),
        QStringList { "-45.0 Weekly" });
    // 100 - 45 = 55; a balance still counting the old debit would be 70.
    EXPECT_DOUBLE_EQ(workingNumber("SELECT balance FROM accounts WHERE name='Checking'"), 55.0);
}

} // namespace
} // namespace windowtest
