// A Quicken document is a package folder: File ▸ Import ▸ Quicken File... chooses it whole with a double click in the
// panel, as a person picks any file, and the preview names the document, not the store inside it.

#include "journeys/JourneySteps.h"
#include "platform/LWClock.h"
#include "support/QuickenStoreTables.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace journey;

namespace {

// A Quicken for Mac document as that program leaves it: the store "data" inside the package, with one account.
QString writeQuickenPackage(const Journey& j, const QString& name)
{
    const QString package = j.home() + QStringLiteral("/Downloads/") + name;
    // Made once: every process of the journey runs this.
    if (QFileInfo::exists(package + QStringLiteral("/data")))
        return package;
    QDir().mkpath(package);
    const qint64 day = LWClock::referenceDate().secsTo(QDateTime(QDate(2024, 3, 1), QTime(12, 0), Qt::UTC));
    QByteArray sql = QByteArray(lwtest::quickenStoreTables) + R"SQL(
INSERT INTO ZACCOUNT VALUES (1, 'Nationwide Current Account');
INSERT INTO ZUSERPAYEE VALUES (1, 'Thames Water'), (2, 'Acme Payroll');
INSERT INTO ZTRANSACTION VALUES
  (1, 1, :day, -42.5, 1, 0, 0, 0, 4, NULL, 0, 0, 1000, 1000),
  (2, 1, :day, 1500, 2, 0, 0, 0, 4, NULL, 0, 0, 1001, 1001);
)SQL";
    sql.replace(":day", QByteArray::number(day));
    sqlite3* db = nullptr;
    if (sqlite3_open((package + QStringLiteral("/data")).toUtf8().constData(), &db) != SQLITE_OK
        || sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
        ADD_FAILURE() << "the Quicken store could not be written: " << sqlite3_errmsg(db);
    sqlite3_close(db);
    return package;
}

} // namespace

TEST(QuickenPackageJourney, APackageDoubleClickedInTheImportPanelIsImportedWhole)
{
    Journey j;
    const QString package = writeQuickenPackage(j, QStringLiteral("Household Budget.quicken"));
    j.session([&] {
        makeDocument(j, "Household", "Nationwide Building Society");
        j.click("Nationwide Building Society");
        j.menu({ "File", "Import", "Quicken File..." });
        j.waitForWindow("Import");
        // The folder typed and entered, then the package double-clicked among its files.
        j.type(QFileInfo(package).absolutePath());
        j.press(Qt::Key_Return);
        // The panel lists a folder's files as it reads them: on a busy machine a moment after the folder opens.
        j.waitUntil(
            [&] {
                return j.gui([] {
                    for (QWidget* window : QApplication::topLevelWidgets())
                        for (auto* view : window->findChildren<QAbstractItemView*>())
                            if (view->isVisible() && view->model()
                                && !view->model()
                                        ->match(view->model()->index(0, 0, view->rootIndex()), Qt::DisplayRole,
                                            QStringLiteral("Household Budget.quicken"), 1, Qt::MatchExactly)
                                        .isEmpty())
                                return true;
                    return false;
                });
            },
            "the package listed in the panel");
        j.doubleClick("Household Budget.quicken");
        j.waitForWindow("Quicken Import Options");
        j.button("OK");
        commitImportPreview(j, "Household Budget.quicken", true);
    });
    const Database db = j.db();
    EXPECT_EQ(db.column("SELECT toFrom FROM entries ORDER BY amount"),
        (QVariantList { QStringLiteral("Thames Water"), QStringLiteral("Acme Payroll") }));
    EXPECT_EQ(db.value("SELECT COUNT(*) FROM entries WHERE date = 20240301").toInt(), 2);
}
