// A bank's export with sixteen columns imported through File ▸ Import on a 1280 x 800 screen: the options window fits
// the screen, the field of each column is chosen in the pop-up over it by keys alone, and the stored rows show each
// column where it was sent. An empty export, or a file that is no text, says so in the window.

#include "journeys/JourneySteps.h"

#include "import/windows/LGRTextImportOptionsWindow.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>
#include <gtest/gtest.h>

using namespace journey;

namespace {

LGRTextImportOptionsWindow* optionsWindow()
{
    for (QWidget* window : QApplication::topLevelWidgets())
        if (auto* options = qobject_cast<LGRTextImportOptionsWindow*>(window); options && options->isVisible())
            return options;
    return nullptr;
}

// Whether the window, its OK button and the pop-up with the keys lie on the screen, the pop-up inside the table's
// sight; a failure names what does not.
QString whatIsOffScreen()
{
    LGRTextImportOptionsWindow* window = optionsWindow();
    if (!window)
        return QStringLiteral("no options window");
    const QRect screen = window->screen()->availableGeometry();
    if (!screen.contains(window->frameGeometry()))
        return QStringLiteral("the window at %1,%2 %3 x %4")
            .arg(window->frameGeometry().x())
            .arg(window->frameGeometry().y())
            .arg(window->frameGeometry().width())
            .arg(window->frameGeometry().height());
    const QPushButton* ok = window->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
    if (!screen.contains(QRect(ok->mapToGlobal(QPoint(0, 0)), ok->size())))
        return QStringLiteral("OK");
    auto* focused = qobject_cast<QComboBox*>(QApplication::focusWidget());
    if (!focused)
        return QStringLiteral("no pop-up has the keys");
    const QWidget* sight = window->previewTable()->viewport();
    const QRect seen(sight->mapToGlobal(QPoint(0, 0)), sight->size());
    const QRect popUp(focused->mapToGlobal(QPoint(0, 0)), focused->size());
    if (popUp.left() < seen.left() || popUp.right() > seen.right())
        return QStringLiteral("the pop-up with the keys, %1, at %2 to %3 beside the table's sight %4 to %5")
            .arg(focused->accessibleName())
            .arg(popUp.left())
            .arg(popUp.right())
            .arg(seen.left())
            .arg(seen.right());
    return QString();
}

// The control with the keys when it is not whole in view within the window, or the window or its buttons when they
// are off the screen; empty when all are there. A field pop-up over the table's columns is judged by whatIsOffScreen.
QString whatIsOutOfReach()
{
    LGRTextImportOptionsWindow* window = optionsWindow();
    if (!window)
        return QStringLiteral("no options window");
    const QRect screen = window->screen()->availableGeometry();
    if (!screen.contains(window->frameGeometry()))
        return QStringLiteral("the window %1 x %2").arg(window->frameGeometry().width()).arg(window->frameGeometry().height());
    for (const QDialogButtonBox::StandardButton which : { QDialogButtonBox::Ok, QDialogButtonBox::Cancel }) {
        const QPushButton* button = window->findChild<QDialogButtonBox*>()->button(which);
        if (!screen.contains(QRect(button->mapToGlobal(QPoint(0, 0)), button->size())))
            return button->text();
    }
    QWidget* focused = QApplication::focusWidget();
    if (!focused || window->previewTable()->isAncestorOf(focused))
        return QString();
    if (focused->visibleRegion().boundingRect() != focused->rect())
        return QStringLiteral("%1 \"%2\" shows %3 of %4 px")
            .arg(QString::fromLatin1(focused->metaObject()->className()), focused->accessibleName())
            .arg(focused->visibleRegion().boundingRect().height())
            .arg(focused->height());
    return QString();
}

} // namespace

TEST(TextImportJourney, ASixteenColumnExportFitsTheSmallScreenAndEachColumnGoesWhereItsPopUpSends)
{
    Journey j;
    QByteArray csv = "Date,Payee,Amount,Memo,Category,Check,Type,Status,Balance,Reference,Account,Currency,Rate,Fee,"
                     "Tags,Notes\n";
    csv += "05/21/24,City Apartments,-1200.00,Rent for May,Home:Rent,1041,DEBIT,cleared,3400.00,R1,Checking,USD,1,"
           "0,home,\n";
    csv += "05/23/24,Corner Grocer,-54.20,Groceries,Food,,DEBIT,cleared,3345.80,R2,Checking,USD,1,0,food,weekly\n";
    const QString path = writeDownload(j, QStringLiteral("bank-export.csv"), csv);
    // An export that came down empty, and a file that is no text at all chosen by mistake.
    const QList<std::pair<QString, QString>> unusable = {
        { writeDownload(j, QStringLiteral("empty-export.csv"), QByteArray()),
            QStringLiteral("The file \"empty-export.csv\" holds no rows to import. It may be empty, or not a delimited "
                           "text file.") },
        { writeDownload(j, QStringLiteral("statement.csv"),
              QByteArray::fromHex("255044462d312e340a25e2e3cfd30a0000000000000000")),
            QStringLiteral("The file \"statement.csv\" can't be read as text in this encoding. It may not be a "
                           "delimited text file, or it may be written in another encoding: choose that one in "
                           "Encoding.") },
    };

    Launch launch;
    launch.screen = QSize(1280, 800);
    j.session(
        [&] {
            makeDocument(j, "Household", "Checking");
            openImport(j, "Delimited Text File...", path, "Text Import Options");
            EXPECT_EQ(j.gui(whatIsOffScreen).toStdString(), "") << "on screen when it opens";
            // The first column's pop-up has the keys; Tab goes on to the next column's.
            const QStringList fields = { "Date", "To/From", "Amount", "Description", "Category", "Check #" };
            for (int column = 0; column < 16; ++column) {
                choosePopUpItem(j, fields.value(column, QStringLiteral("Skip Field")));
                EXPECT_EQ(j.gui(whatIsOffScreen).toStdString(), "") << "column " << column + 1;
                if (column < 15)
                    j.press(Qt::Key_Tab);
            }
            j.field("Rows to skip:");
            j.type("1");
            j.button("OK");
            commitImportPreview(j, "bank-export.csv", true);

            // Each says what is wrong with it where the table would be.
            for (const auto& [file, said] : unusable) {
                openImport(j, "Delimited Text File...", file, "Text Import Options");
                EXPECT_TRUE(j.showsText(said)) << j.visibleTexts().join(" | ").toStdString();
                j.button("Cancel");
                j.waitForWindowToClose("Text Import Options");
            }
        },
        launch);

    // On a netbook's screen the window fits, and every choice comes whole into view as the keys reach it.
    Launch netbook;
    netbook.screen = QSize(1024, 600);
    j.session(
        [&] {
            j.waitForWindow("Household");
            openImport(j, "Delimited Text File...", path, "Text Import Options");
            EXPECT_EQ(j.gui(whatIsOffScreen).toStdString(), "") << "on the netbook's screen";
            const QString first = j.gui([] { return QApplication::focusWidget()->accessibleName(); });
            for (int step = 0; step < 80; ++step) {
                EXPECT_EQ(j.gui(whatIsOutOfReach).toStdString(), "") << "Tab " << step;
                j.press(Qt::Key_Tab);
                if (step > 0 && j.gui([] { return QApplication::focusWidget()->accessibleName(); }) == first)
                    break;
            }
            j.button("Cancel");
            j.waitForWindowToClose("Text Import Options");
        },
        netbook);

    const Database db = j.db();
    const QList<QVariantList> rows
        = db.query("SELECT date, toFrom, description, amount, checkNumber FROM entries ORDER BY date");
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0][0].toLongLong(), 20240521);
    EXPECT_EQ(rows[0][1].toString(), QStringLiteral("City Apartments"));
    EXPECT_EQ(rows[0][2].toString(), QStringLiteral("Rent for May"));
    EXPECT_DOUBLE_EQ(rows[0][3].toDouble(), -1200.0);
    EXPECT_EQ(rows[0][4].toLongLong(), 1041);
    EXPECT_EQ(rows[1][1].toString(), QStringLiteral("Corner Grocer"));
    EXPECT_DOUBLE_EQ(rows[1][3].toDouble(), -54.2);
    EXPECT_EQ(db.value("SELECT c.name FROM entries e JOIN categories c ON c.creator = e.categoryCreator AND "
                       "c.number = e.categoryNumber WHERE e.amount = -1200")
                  .toString(),
        QStringLiteral("Rent"));
}
