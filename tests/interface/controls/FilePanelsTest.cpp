// The open panel chooses a package folder whole, whether its name is typed or it is double-clicked in the list; a
// plain file is chosen as it always was.

#include "interface/controls/LGRFilePanels.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace {

// The list's row showing the name, once the panel's folder has been read; invalid until then.
QModelIndex rowNamed(QAbstractItemView* list, const QString& name)
{
    // Rows are counted under the list's root index, not under the model's top, because a file
    // model holds the whole tree and the list shows one folder of it. Column 0 carries the name.
    const QAbstractItemModel* model = list->model();
    for (int row = 0; row < model->rowCount(list->rootIndex()); ++row) {
        const QModelIndex index = model->index(row, 0, list->rootIndex());
        if (index.data().toString() == name)
            return index;
    }
    return {};
}

// The package is a real folder with a file in it, so a panel that went inside instead of choosing
// it would have something to show.
TEST(FilePanelsTest, APackageIsChosenWholeAndAPlainFileAsItIs)
{
    QTemporaryDir downloads;
    const QString package = downloads.filePath(QStringLiteral("Household Budget.quicken"));
    ASSERT_TRUE(QDir().mkpath(package));
    QFile inner(package + QStringLiteral("/data"));
    ASSERT_TRUE(inner.open(QIODevice::WriteOnly));
    inner.close();
    const QString statement = downloads.filePath(QStringLiteral("Nationwide statement.qif"));
    QFile plain(statement);
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.write("!Type:Bank\n");
    plain.close();

    // An ASSERT in these lambdas leaves only the lambda, not the test. The names "fileNameEdit"
    // and "listView" are those Qt gives the children of its own dialog; a native panel would have
    // neither.
    const auto typeName = [](QFileDialog& panel, const QString& name) {
        auto* field = panel.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_TRUE(field);
        field->setFocus();
        // With everything selected, the typed name replaces whatever the field held.
        field->selectAll();
        QTest::keyClicks(field, name);
        QTest::keyClick(field, Qt::Key_Return);
    };
    const auto doubleClick = [](QFileDialog& panel, const QString& name) {
        auto* list = panel.findChild<QAbstractItemView*>(QStringLiteral("listView"));
        ASSERT_TRUE(list);
        ASSERT_TRUE(QTest::qWaitFor([&] { return rowNamed(list, name).isValid(); }, 5000)) << "the row shows";
        // The row is looked up again after the wait, because a model index is not meant to be kept
        // while the model changes.
        const QRect at = list->visualRect(rowNamed(list, name));
        // Item views take mouse events on their viewport, and visualRect uses its coordinates.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at.center());
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at.center());
    };
    const struct {
        const char* how;
        std::function<void(QFileDialog&, const QString&)> choose;
        QString name;
        std::optional<QString> chosen;
    } cases[] = {
        { "package typed", typeName, QStringLiteral("Household Budget.quicken"), package },
        { "package double-clicked", doubleClick, QStringLiteral("Household Budget.quicken"), package },
        { "file typed", typeName, QStringLiteral("Nationwide statement.qif"), statement },
        { "file double-clicked", doubleClick, QStringLiteral("Nationwide statement.qif"), statement },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        LGRFilePanels::OpenPanel open;
        open.title = QStringLiteral("Import");
        open.prompt = QStringLiteral("Import");
        open.folder = downloads.path();
        open.extensions = {};
        open.packageExtensions = { QStringLiteral("quicken") };
        bool driven = false;
        // runOpenPanel returns only when the panel is finished, so the choice has to come from
        // inside its event loop: the timer looks every 20 ms for a visible modal file dialog and
        // then acts on it.
        QTimer driver;
        driver.setInterval(20);
        QObject::connect(&driver, &QTimer::timeout, [&] {
            auto* panel = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!panel || !panel->isVisible() || driven)
                return;
            // Set, and the timer stopped, before the choice is made: doubleClick waits with events
            // running, and another tick would otherwise choose a second time.
            driven = true;
            driver.stop();
            c.choose(*panel, c.name);
            // A panel still up after the choice shows the package's inside: it is closed so the case can fail.
            QTimer::singleShot(500, panel, [panel] { panel->reject(); });
        });
        driver.start();
        EXPECT_EQ(LGRFilePanels::runOpenPanel(open), c.chosen);
        // Shows that the answer came from the driven panel and not from a call that returned
        // without one.
        EXPECT_TRUE(driven);
    }
}

} // namespace
