// Ordering and hiding accounts by dragging them in the accounts drawer.

#include "SubAccountsFixture.h"

#include "interface/views/VELMOutlineView.h"
#include "register/LGRAccountsListModel.h"
#include "register/accounts/LGRAccountsDrawerDragDrop.h"

#include <QApplication>
#include <QDataStream>
#include <QDropEvent>
#include <QMimeData>

namespace {

class AccountsDrawerDragDropTest : public lwtest::SubAccountsFixture {
protected:
    void SetUp() override
    {
        SubAccountsFixture::SetUp();
        for (const char* name : { "A", "B", "C", "D", "E" })
            accounts.append(addAccount(*document, QString::fromLatin1(name)));
        accounts.last()->setHidden(true);
        ASSERT_TRUE(accounts.last()->writeHiddenExcludedDisabledToSQLite3(document->database()));
        document->rebuildVisibleAndHiddenAccounts();
        ASSERT_TRUE(document->writeAccountsOrderToSQLite3(document->database()));
    }

    // The stored order as account names, "|" where the hidden accounts begin (by their stored flag).
    QString storedOrder()
    {
        const QString order = storedText("SELECT accountsOrder FROM general");
        QStringList names;
        bool hiddenStarted = false;
        for (const QString& part : order.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            const QStringList numbers = part.split(QLatin1Char('-'));
            const UIID idee = LGRMakeIdee(numbers.value(0).toInt(), numbers.value(1).toInt());
            const auto account = document->accountWithIdee(idee);
            const bool hidden = storedNumber(*document, "SELECT hidden FROM accounts WHERE creator=? AND number=?", idee) != 0;
            if (hidden && !hiddenStarted) {
                names.append(QStringLiteral("|"));
                hiddenStarted = true;
            }
            names.append(account ? account->name() : QStringLiteral("?"));
        }
        if (!hiddenStarted)
            names.append(QStringLiteral("|"));
        return names.join(QString());
    }
    QString memoryOrder()
    {
        QString text;
        for (const auto& account : document->accounts_Visible())
            text += account->name();
        text += QLatin1Char('|');
        for (const auto& account : document->accounts_Hidden())
            text += account->name();
        return text;
    }
    QString storedText(const char* sql) { return textIn(document->workingDatabasePath(), sql); }
    std::shared_ptr<LGRAccount> named(const QString& name) { return document->accountWithName(name); }

    QList<std::shared_ptr<LGRAccount>> accounts;
};

TEST_F(AccountsDrawerDragDropTest, DropsReorderAndHideAsStoredOnDisk)
{
    // Positions in the drag list: A0 B1 C2 D3 marker4 E5.
    struct Case {
        const char* account;
        int index;
        bool ontoRow;
        const char* expected; // visible|hidden, on disk and in memory; empty: refused, nothing changes
    };
    const Case cases[] = {
        { "A", 2, false, "BAC D|E" },
        { "A", 4, true, "BCD|AE" }, // onto the show/hide row: the first hidden account
        { "E", 0, false, "EABCD|" }, // a hidden account dragged above the marker shows again
        { "D", 6, false, "ABC|ED" }, // the last place, below every hidden account
        { "C", 0, true, "ACBD|E" }, // onto a row: just below it
        { "B", 1, false, "" }, // its own place
        { "B", 2, false, "" }, // just below itself
        { "B", 1, true, "" }, // onto its own row
        { "B", 0, true, "" }, // onto the row above
        { "B", -1, false, "" }, // the list as a whole
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 to %2%3").arg(c.account).arg(c.index).arg(c.ontoRow ? " (onto)" : "").toStdString());
        // Every case starts from ABCD|E.
        for (const auto& account : accounts) {
            account->setHidden(account->name() == QLatin1String("E"));
            ASSERT_TRUE(account->writeHiddenExcludedDisabledToSQLite3(document->database()));
        }
        document->accountsList() = accounts;
        document->rebuildVisibleAndHiddenAccounts();
        ASSERT_TRUE(document->writeAccountsOrderToSQLite3(document->database()));
        ASSERT_EQ(storedOrder(), "ABCD|E");

        const auto account = named(QString::fromLatin1(c.account));
        const auto index = LGRValidateAccountsDrop(*document, account, { c.index, c.ontoRow });
        const QString expected = QString::fromLatin1(c.expected).remove(QLatin1Char(' '));
        if (expected.isEmpty()) {
            EXPECT_FALSE(index.has_value());
            continue;
        }
        ASSERT_TRUE(index.has_value());
        EXPECT_TRUE(LGRPerformAccountsDrop(*document, account, *index));
        EXPECT_EQ(memoryOrder(), expected);
        EXPECT_EQ(storedOrder(), expected);
        EXPECT_EQ(account->hidden(), document->accounts_Hidden().contains(account));
    }
}

TEST_F(AccountsDrawerDragDropTest, ForeignStaleAndLockedDropsAreRefused)
{
    auto& window = showRegister(named("A"));
    auto* dragDrop = new LGRAccountsDrawerDragDrop(&window);
    const QByteArray before = contentBytes();

    // Another process's drag with identities that exist here.
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream << quint32(1) << qint64(QCoreApplication::applicationPid() + 1) << quint32(1) << named("A")->idee().creator
           << named("A")->idee().number;
    QMimeData foreign;
    foreign.setData(LGRDraggedAccountDataType, bytes);
    EXPECT_EQ(LGRDraggedAccount(*document, &foreign), nullptr);
    EXPECT_FALSE(dragDrop->drop(&foreign, { 3, false }));

    // Ours, but naming an account this document does not have.
    auto stranger = std::make_shared<LGRAccount>();
    stranger->setIdee(LGRMakeIdee(77, 77));
    std::unique_ptr<QMimeData> stale(LGRAccountsDragData({ stranger }));
    EXPECT_FALSE(dragDrop->drop(stale.get(), { 3, false }));

    // The show/hide marker never starts a drag.
    EXPECT_EQ(LGRAccountsDragData({ named("A"), nullptr }), nullptr);

    // A locked account refuses a drop onto it; a place beside it is fine.
    named("C")->setAuthenticated(false);
    std::unique_ptr<QMimeData> ours(LGRAccountsDragData({ named("A"), named("B") }));
    EXPECT_EQ(LGRDraggedAccount(*document, ours.get()), named("A")) << "only the first dragged account moves";
    EXPECT_FALSE(dragDrop->drop(ours.get(), { 2, true }));
    EXPECT_EQ(contentBytes(), before);
    EXPECT_TRUE(dragDrop->drop(ours.get(), { 2, false })) << "between B and the locked C";
    EXPECT_EQ(storedOrder(), "BACD|E");
}

TEST_F(AccountsDrawerDragDropTest, ADropOnTheListLandsWhereThePointerIs)
{
    auto& window = showRegister(named("A"));
    auto* dragDrop = new LGRAccountsDrawerDragDrop(&window); // listens to the drawer's list
    window.toggleAccountsDrawer();
    VELMOutlineView* outline = window.controls()->accountsDrawer_Accounts_Outline();
    outline->resize(300, 400);
    QApplication::processEvents();
    const QRect rowC = outline->visualRect(window.accountsListModel()->index(2, 0));
    ASSERT_TRUE(rowC.isValid());
    std::unique_ptr<QMimeData> data(LGRAccountsDragData({ named("A") }));
    // The lower edge of C's row is the place between C and D.
    QDropEvent drop(QPointF(rowC.center().x(), rowC.bottom() - 1), Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    const auto target = dragDrop->targetAt(drop.position().toPoint());
    EXPECT_EQ(target.index, 3);
    EXPECT_FALSE(target.ontoRow);
    EXPECT_FALSE(dragDrop->sheetOrModalUp());
    // As a drag does: it enters the list, moves to the place, and is dropped there.
    QDragEnterEvent enter(drop.position().toPoint(), Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(outline->viewport(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QApplication::sendEvent(outline->viewport(), &drop);
    EXPECT_TRUE(drop.isAccepted());
    EXPECT_EQ(storedOrder(), "BCAD|E");
    EXPECT_EQ(window.accountsListModel()->accountAtRow(2), named("A")) << "the drawer shows the new order";
}

TEST_F(AccountsDrawerDragDropTest, AFailedWriteLeavesOrderAndFlagAsTheyWere)
{
    auto& window = showRegister(named("A"));
    auto* dragDrop = new LGRAccountsDrawerDragDrop(&window);
    ASSERT_TRUE(refuse("CREATE TEMP TRIGGER refuseOrder BEFORE UPDATE OF accountsOrder ON main.general "
                       "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    const QByteArray before = contentBytes();
    std::unique_ptr<QMimeData> data(LGRAccountsDragData({ named("B") }));
    EXPECT_FALSE(dragDrop->drop(data.get(), { 4, true }));
    EXPECT_EQ(memoryOrder(), "ABCD|E");
    EXPECT_FALSE(named("B")->hidden());
    EXPECT_EQ(contentBytes(), before) << "the hidden flag went back with the order";
    EXPECT_EQ(shownErrors().size(), 1);
    sqlite3_exec(document->database(), "DROP TRIGGER temp.refuseOrder", nullptr, nullptr, nullptr);
}

} // namespace
