/*
 * Runs the account summaries tab against a stored document and compares what it lists with the
 * database rows after adding, duplicating, removing, cancelling and failed writes; printing and
 * the quick summary are checked as well. The fixture points a host object at the document and its
 * first account, then builds the tab, which reaches the document, the print dialog and the error
 * display through that host. Tests click the tab's own buttons and read the rows on a separate
 * connection, so stored names are checked independently of the tab's list. The tab must be
 * destroyed before the document it works on.
 */
#include "support/QtPrinters.h"
#include "AlertAnswering.h"
#include "core/StoredDocumentReportFixture.h"

#include "document/LGRAccountsDocument.h"
#include "foundation/QKErrorController.h"
#include "interface/views/QKAlert.h"
#include "model/recurring/LGRAccountSummary.h"
#include "interface/print/LGRPrintInfo.h"
#include "reports/LGRAccountSummaryView.h"
#include "reports/LGRSummariesTab.h"

#include <QApplication>
#include <QFileInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <optional>

using namespace reportstest;

namespace {


// Answers the tab's requests without user interaction. The document and account are borrowed
// pointers, so a test that replaces the document must set both again before the tab uses them.
struct Host : LGRSummariesTabHost {
    LGRAccountsDocument* doc = nullptr;
    LGRAccount* account = nullptr;
    QStringList shownErrors;
    // The print dialog's stand-in: the page layout it was shown with; Print writes a PDF to this path, none cancels.
    QString pdfPath;
    // Empty until the dialog is asked for, so a test can tell "not shown" from "shown and
    // cancelled".
    std::optional<QPageLayout> shownLayout;
    bool runPrintDialog(QPrinter& printer, QWidget*) override
    {
        // Recorded before the path is looked at, so a cancelled print also leaves its layout
        // behind.
        shownLayout = printer.pageLayout();
        if (pdfPath.isEmpty())
            return false;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdfPath);
        return true;
    }
    LGRAccountsDocument* document() override { return doc; }
    LGRAccount* currentAccount() override { return account; }
    // Adds "shown" on each call and the error's name only when the write error is pending. The
    // shared error list is emptied afterwards, so one failure is not reported again with the next.
    void presentErrors(QWidget*) override
    {
        shownErrors.append(QStringLiteral("shown"));
        if (QKErrors::containsErrorNamed(QStringLiteral("unableToWriteAccountSummary")))
            shownErrors.append(QStringLiteral("unableToWriteAccountSummary"));
        QKErrors::removeAllErrors();
    }
};

class SummariesTabTest : public StoredDocumentReportFixture {
protected:
    void SetUp() override
    {
        StoredDocumentReportFixture::SetUp();
        // A fatal assertion inside build() returns from build() alone; the wrapper stops SetUp
        // too, before the lines below use a document that may not be there.
        ASSERT_NO_FATAL_FAILURE(build());
        host.doc = document.get();
        host.account = document->accounts().first().get();
        // The host must be filled in by now, since the tab gets its document and account from it.
        tab = std::make_unique<LGRSummariesTab>(LGRSummariesTab::AccountTab, host);
        tab->resize(900, 500);
        tab->enter();
    }

    void TearDown() override
    {
        // The tab goes first, while its document still exists. The count is read after that, so a
        // sheet or print that raised it without lowering it again fails the test here.
        tab.reset();
        EXPECT_EQ(document->canSaveOrSyncCount(), 0);
        StoredDocumentReportFixture::TearDown();
    }

    // Rows of the account's summaries, read on a connection of their own.
    QStringList storedNames() const
    {
        // The string behind qPrintable is a temporary that lives until the end of this whole
        // statement, so the query has to be built inside the call and not kept as a pointer.
        return texts(document->databasePath(),
            qPrintable(QStringLiteral("SELECT name FROM summaries WHERE accountCreator = %1 AND accountNumber = %2 "
                                      "ORDER BY name")
                           .arg(host.account->idee().creator)
                           .arg(host.account->idee().number)));
    }

    QStringList listedNames() const
    {
        QStringList names;
        for (const auto& summary : tab->summaries())
            names.append(summary->name());
        return names;
    }

    // New, a name typed into the sheet, OK.
    void addByKeys(const QString& name)
    {
        QTest::mouseClick(tab->newButton(), Qt::LeftButton);
        LGRAccountSummaryOptionsController* sheet = tab->optionsController();
        // This assertion leaves only the helper, so callers wrap addByKeys in
        // ASSERT_NO_FATAL_FAILURE to stop as well.
        ASSERT_TRUE(sheet->isVisible());
        sheet->nameField()->selectAll();
        // Erases the selected text first, so the summary gets exactly the typed name whatever the
        // sheet proposed.
        QTest::keyClick(sheet->nameField(), Qt::Key_Backspace);
        QTest::keyClicks(sheet->nameField(), name);
        QTest::mouseClick(sheet->okButton(), Qt::LeftButton);
    }

    Host host;
    std::unique_ptr<LGRSummariesTab> tab;
};

TEST(SummariesTabNamesTest, CopiesAreNamedUniquely)
{
    struct Case {
        const char* name;
        QStringList taken;
        const char* copy;
    };
    // A name ending in "copy" or "copy N" counts on from there, and any other name gets " copy"
    // added. Taken names are compared without regard to case: "budget COPY" blocks "Budget copy",
    // then "Budget copy 1" is taken too, which leaves "Budget copy 2". The 2024 in "Budget 2024"
    // is part of the name, and "copy 0" does not count as a numbered copy, so both get a fresh "
    // copy".
    const Case cases[] = {
        { "Budget", {}, "Budget copy" },
        { "Budget copy", {}, "Budget copy 1" },
        { "Budget copy 1", {}, "Budget copy 2" },
        { "Budget", { "budget COPY", "Budget copy 1" }, "Budget copy 2" },
        { "Monthly Budget", { "Monthly Budget copy" }, "Monthly Budget copy 1" },
        { "Budget 2024", {}, "Budget 2024 copy" },
        { "Budget copy 0", {}, "Budget copy 0 copy" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(LGRSummariesTab::duplicateName(QString::fromLatin1(c.name), c.taken), QString::fromLatin1(c.copy))
            << c.name;
}

TEST_F(SummariesTabTest, NewDuplicateRemoveAreWrittenAndReadBack)
{
    const QStringList before = storedNames();
    ASSERT_EQ(listedNames().size(), before.size());

    ASSERT_NO_FATAL_FAILURE(addByKeys(QStringLiteral("Budget")));
    EXPECT_EQ(tab->selectedSummary()->name(), QStringLiteral("Budget"));
    EXPECT_EQ(storedNames().count(QStringLiteral("Budget")), 1);
    EXPECT_EQ(storedNames().size(), before.size() + 1);
    EXPECT_EQ(tab->reportView()->summary(), tab->selectedSummary());
    EXPECT_FALSE(tab->reportView()->summaryData().isEmpty());
    // Table rows and summaries() must share one order, because a row number is used directly as an
    // index into the list.
    const int row = tab->summariesTable()->selectionModel()->selectedRows().value(0).row();
    EXPECT_EQ(tab->summaries().at(row)->name(), QStringLiteral("Budget"));

    // The selection stays on "Budget" after duplicating, so the second click copies "Budget"
    // again. "Budget copy" is taken by then, which makes the second copy "Budget copy 1".
    QTest::mouseClick(tab->duplicateButton(), Qt::LeftButton);
    QTest::mouseClick(tab->duplicateButton(), Qt::LeftButton);
    EXPECT_TRUE(storedNames().contains(QStringLiteral("Budget copy")));
    EXPECT_TRUE(storedNames().contains(QStringLiteral("Budget copy 1")));
    EXPECT_EQ(tab->selectedSummary()->name(), QStringLiteral("Budget"));
    // The list is compared with a sorted copy of itself, so the check is about locale-aware order
    // and does not depend on which summaries the document started with.
    EXPECT_EQ(listedNames(), [&] {
        QStringList sorted = listedNames();
        std::sort(sorted.begin(), sorted.end(), [](const QString& a, const QString& b) {
            return QString::localeAwareCompare(a, b) < 0;
        });
        return sorted;
    }());

    // Remove: the row goes and its removal is recorded.
    const int64_t removals = integer(document->databasePath(), "SELECT count(*) FROM removedsummaries");
    // Taken before the click, because removing moves the selection to another summary.
    const UIID removed = tab->selectedSummary()->idee();
    QTest::mouseClick(tab->removeButton(), Qt::LeftButton);
    EXPECT_FALSE(storedNames().contains(QStringLiteral("Budget")));
    EXPECT_EQ(integer(document->databasePath(), "SELECT count(*) FROM removedsummaries"), removals + 1);
    EXPECT_NE(tab->selectedSummary()->idee(), removed);

    // The list and selection come back from the file.
    const QStringList names = listedNames();
    const UIID selected = tab->selectedSummary()->idee();
    writeBack(*document);
    // Copied out now, since the document is gone by the time the path is needed to open it again.
    const QString package = document->fileURLPath();
    tab.reset();
    document.reset();
    int result = 0;
    document = open(package, &result);
    ASSERT_EQ(result, 1);
    // Both host pointers refer to the destroyed document until they are set here, which has to
    // happen before the new tab is built.
    host.doc = document.get();
    host.account = document->accounts().first().get();
    tab = std::make_unique<LGRSummariesTab>(LGRSummariesTab::AccountTab, host);
    tab->enter();
    EXPECT_EQ(listedNames(), names);
    EXPECT_EQ(tab->selectedSummary()->idee(), selected);
}

TEST_F(SummariesTabTest, CancelAndTheLastSummaryChangeNothing)
{
    ASSERT_NO_FATAL_FAILURE(addByKeys(QStringLiteral("Budget")));
    ASSERT_NO_FATAL_FAILURE(addByKeys(QStringLiteral("Travel")));
    const QStringList before = storedNames();
    QTest::mouseClick(tab->newButton(), Qt::LeftButton);
    // The open sheet holds the count at 1, and Cancel has to bring it back to 0.
    EXPECT_EQ(document->canSaveOrSyncCount(), 1);
    QTest::mouseClick(tab->optionsController()->cancelButton(), Qt::LeftButton);
    EXPECT_EQ(document->canSaveOrSyncCount(), 0);
    EXPECT_EQ(storedNames(), before);
    EXPECT_EQ(listedNames().size(), before.size());

    // Down to one summary; the last one is refused with an alert.
    while (tab->summaries().size() > 1)
        QTest::mouseClick(tab->removeButton(), Qt::LeftButton);
    ASSERT_EQ(storedNames().size(), 1);
    // Set up before the click, because the click itself raises the alert.
    reportstest::answerNextAlert();
    QTest::mouseClick(tab->removeButton(), Qt::LeftButton);
    EXPECT_EQ(storedNames().size(), 1);
    EXPECT_EQ(tab->summaries().size(), 1);
}

TEST_F(SummariesTabTest, AFailingWriteLeavesTheListAsOnDisk)
{
    ASSERT_NO_FATAL_FAILURE(addByKeys(QStringLiteral("Groceries")));
    ASSERT_NO_FATAL_FAILURE(addByKeys(QStringLiteral("Travel")));
    // A temporary trigger belongs to this connection alone and is not saved in the file. It has to
    // be made on the document's own connection, where it aborts the inserts the tab makes; the
    // reads in storedNames() use another connection.
    ASSERT_EQ(sqlite3_exec(document->database(),
                  "CREATE TEMP TRIGGER refuse_summaries BEFORE INSERT ON summaries "
                  "BEGIN SELECT RAISE(ABORT, 'refused'); END;",
                  nullptr, nullptr, nullptr),
        SQLITE_OK);
    const QStringList before = storedNames();
    const auto selected = tab->selectedSummary();
    ASSERT_EQ(before.size(), 2);
    ASSERT_NO_FATAL_FAILURE(addByKeys(QStringLiteral("Budget")));
    EXPECT_TRUE(host.shownErrors.contains(QStringLiteral("unableToWriteAccountSummary")));
    EXPECT_EQ(listedNames().size(), before.size());
    EXPECT_FALSE(listedNames().contains(QStringLiteral("Budget")));
    // Compares the shared pointers, so the same object must still be selected, not merely one with
    // an equal name.
    EXPECT_EQ(tab->selectedSummary(), selected);

    // Cleared so that the check below can only be met by an error from the duplicate.
    host.shownErrors.clear();
    QTest::mouseClick(tab->duplicateButton(), Qt::LeftButton);
    EXPECT_FALSE(host.shownErrors.isEmpty());
    EXPECT_EQ(listedNames().size(), before.size());

    // A removal that fails keeps the summary.
    sqlite3_exec(document->database(),
        "CREATE TEMP TRIGGER refuse_removal BEFORE DELETE ON summaries BEGIN SELECT RAISE(ABORT, 'refused'); END;",
        nullptr, nullptr, nullptr);
    host.shownErrors.clear();
    QTest::mouseClick(tab->removeButton(), Qt::LeftButton);
    EXPECT_FALSE(host.shownErrors.isEmpty());
    EXPECT_EQ(listedNames().size(), before.size());
    // The aborted delete must leave the rows as they were, and the list must keep showing them.
    EXPECT_EQ(storedNames(), before);
}

// The report prints on the document's page setup (US Letter landscape with one-inch margins here): pages of
// 792 × 612 points with their footers; a print cancelled in the dialog writes nothing.
TEST_F(SummariesTabTest, PrintWritesTheSelectedReportOnTheDocumentsPageSetup)
{
    ASSERT_NO_FATAL_FAILURE(addByKeys(QStringLiteral("Budget")));
    LGRPrintInfo setup;
    setup.setPageLayout(QPageLayout(
        QPageSize(QPageSize::Letter), QPageLayout::Landscape, QMarginsF(72, 72, 72, 72), QPageLayout::Point));
    document->setPrintInfo(setup.dictionary());
    QTemporaryDir dir;

    QTest::mouseClick(tab->printButton(), Qt::LeftButton);
    ASSERT_TRUE(host.shownLayout);
    EXPECT_EQ(document->canSaveOrSyncCount(), 0);

    host.pdfPath = dir.filePath(QStringLiteral("budget.pdf"));
    // Emptied so that the next assertion proves the dialog was asked for a second time.
    host.shownLayout.reset();
    QTest::mouseClick(tab->printButton(), Qt::LeftButton);
    ASSERT_TRUE(host.shownLayout);
    EXPECT_EQ(host.shownLayout->pageSize().id(), QPageSize::Letter);
    EXPECT_EQ(host.shownLayout->orientation(), QPageLayout::Landscape);
    EXPECT_EQ(host.shownLayout->margins(QPageLayout::Point), QMarginsF(72, 72, 72, 72));
    QProcess info;
    // Needs the pdfinfo and pdftotext programs on the machine; if one can't be started,
    // waitForFinished returns false and the test stops there.
    info.start(QStringLiteral("pdfinfo"), { host.pdfPath });
    ASSERT_TRUE(info.waitForFinished(30000));
    const QString described = QString::fromUtf8(info.readAllStandardOutput());
    EXPECT_TRUE(described.contains(QRegularExpression(QStringLiteral("Page size:\\s+792 x 612 pts"))))
        << described.toStdString();
    QProcess text;
    // The "-" sends the extracted text to standard output, where it is read back to find the
    // footer.
    text.start(QStringLiteral("pdftotext"), { host.pdfPath, QStringLiteral("-") });
    ASSERT_TRUE(text.waitForFinished(30000));
    EXPECT_TRUE(QString::fromUtf8(text.readAllStandardOutput()).contains(QStringLiteral("Page 1")));
    EXPECT_EQ(document->canSaveOrSyncCount(), 0);
}

TEST_F(SummariesTabTest, QuickSummaryAndButtonsFollowTheAccount)
{
    EXPECT_FALSE(tab->quickSummaryField(0)->text().isEmpty());
    // Field 3 shows the number of entries in the account.
    EXPECT_EQ(tab->quickSummaryField(3)->text(), QString::number(host.account->allEntries().size()));
    host.account = nullptr;
    // Changing the host's pointer sends no signal, so the tab is told to read the account again:
    // one call for the buttons, one for the quick summary fields.
    tab->syncInterface();
    tab->populateQuickSummary();
    EXPECT_FALSE(tab->newButton()->isEnabled());
    EXPECT_TRUE(tab->quickSummaryField(0)->text().isEmpty());
}

} // namespace
