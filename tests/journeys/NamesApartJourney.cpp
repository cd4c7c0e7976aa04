// A landlord's accounts on a laptop's screen under a window manager: two of them at one bank, their names alike for
// their first word ("Nationwide FlexDirect Current Account", "Nationwide Buy To Let Mortgage"), are told apart where
// the person reads them: in the accounts drawer, in a transfer's To/From and in All Accounts' Account column, each
// cut name keeping the letters that tell it from the other.

#include "journeys/JourneySteps.h"

#include "interface/views/QKDrawer.h"
#include "interface/views/VELMOutlineView.h"
#include "register/LGRAccountEntryOutlineView.h"
#include "register/LGRAccountsDocumentController.h"
#include "register/LGRAccountsListModel.h"

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHeaderView>
#include <QMainWindow>
#include <QMap>
#include <QStyle>
#include <QTreeView>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <tuple>

using namespace journey;

namespace namesApart {

const QString current = QStringLiteral("Nationwide FlexDirect Current Account");
const QString mortgage = QStringLiteral("Nationwide Buy To Let Mortgage");
const QString rent = QStringLiteral("Santander Rent Collection");
const QString insurance = QStringLiteral("Direct Line Landlord Insurance");

// What a person reads of each cell of the column titled so that holds one of the names, as the accessibility tree
// gives the cell's text and its room on screen: the name as the cell draws it (in the row's font, bold where the row
// is selected, after the account's picture in the drawer), cut to an ellipsis where the room is short. By name.
QMap<QString, QString> shownNames(QTreeView* list, const QString& title, const QStringList& names, int beside)
{
    QMap<QString, QString> shown;
    QAccessibleInterface* view = list ? QAccessible::queryAccessibleInterface(list) : nullptr;
    QAccessibleTableInterface* table = view ? view->tableInterface() : nullptr;
    if (!table)
        return shown;
    int column = -1;
    for (int c = 0; c < table->columnCount(); ++c)
        if (list->model()->headerData(c, Qt::Horizontal).toString() == title)
            column = c;
    if (column < 0)
        return shown;
    const int margins = 2 * (list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1);
    for (int row = 0; row < table->rowCount(); ++row) {
        QAccessibleInterface* cell = table->cellAt(row, column);
        const QString text = cell ? cell->text(QAccessible::Name).trimmed() : QString();
        if (!names.contains(text))
            continue;
        QFont font = list->font();
        const QModelIndex index = list->model()->index(row, column);
        if (const QVariant own = index.data(Qt::FontRole); own.canConvert<QFont>())
            font = own.value<QFont>().resolve(list->font());
        QFont bold = font;
        bold.setBold(true);
        // The narrower of the faces it may be drawn in: a selected row's bold.
        const int room = cell->rect().width() - margins - beside;
        const QString regular = QFontMetrics(font).elidedText(text, Qt::ElideRight, room);
        const QString selected = QFontMetrics(bold).elidedText(text, Qt::ElideRight, room);
        shown.insert(text, selected.size() < regular.size() ? selected : regular);
    }
    return shown;
}

int pictureBeside(const QTreeView* list)
{
    const auto* cell = dynamic_cast<const LGRAccountsListDelegate*>(list->itemDelegate());
    return cell ? static_cast<int>(std::ceil(cell->imageSize().width())) + cell->imagetoTextPadding() : 0;
}

// The two accounts as a list shows them, told apart or not: "" when each shows at least the letters that tell it
// from the other, else what the person reads.
QString toldApart(Journey& j, const QString& where, const std::function<QMap<QString, QString>()>& read)
{
    // Read once the room stands: the same texts four times over.
    QMap<QString, QString> shown;
    int same = 0;
    j.waitUntil(
        [&] {
            const QMap<QString, QString> now = j.gui(read);
            same = now == shown ? same + 1 : 0;
            shown = now;
            return shown.contains(current) && shown.contains(mortgage) && same >= 4;
        },
        "both accounts in " + where);
    const QString a = shown.value(current);
    const QString b = shown.value(mortgage);
    const auto tells = [](const QString& name, const QString& other) {
        // What it shows before its ellipsis goes past the letters it shares with the other.
        const QString kept = name.endsWith(QChar(0x2026)) ? name.chopped(1) : name;
        return !other.startsWith(kept) && kept.size() > 0;
    };
    if (tells(a, mortgage) && tells(b, current))
        return QString();
    return QStringLiteral("%1: \"%2\" beside \"%3\"").arg(where, a, b);
}

TEST(NamesApartJourney, AccountsWhoseNamesBeginAlikeAreToldApartWhereverTheyShow)
{
    if (!journeyUnderWindowManager())
        GTEST_SKIP() << "the window's frame is the window manager's: run under scripts/with-window-manager";
    Journey j;
    j.session([&] {
        makeDocument(j, "Lettings", rent, "2400.00");
        addAccount(j, current, "1850.00");
        addAccount(j, mortgage, "-184500.00");
        addAccount(j, insurance);
        showAccount(j, "Lettings", rent);
        enterEntry(j, "New Deposit...",
            { { "Amount:", "1450.00" }, { "From:", "Harbour View Lettings" },
                { "Description:", "Rent for flat 2, Harbour View Apartments" } });
        waitForSheetToClose(j, "Deposit");
        // The mortgage's repayment and the surplus to the current account, each a transfer out.
        for (const auto& [to, amount, what] :
            { std::tuple(mortgage, "612.40", "Monthly repayment"), std::tuple(current, "700.00", "Surplus rent") }) {
            j.menu({ "Entry", "New Transfer Out..." });
            j.waitForWindow("Debit");
            j.choose("To Account:", to);
            j.field("Amount:");
            j.type(amount);
            j.field("Description:");
            j.type(what);
            j.button("OK");
            waitForSheetToClose(j, "Debit");
        }
    });
    j.session([&] {
        j.waitForWindow("Lettings:  " + rent);
        if (!j.gui([] { return drawerList() != nullptr; }))
            showDrawer(j);
        j.waitUntil([&] { return j.showsText(insurance) || j.showsText("Total:"); }, "the accounts drawer");
        // In the window as it opens, the register's To/From tells them apart, and the drawer beside it: the letters
        // that tell accounts apart come before the pictures of the register's buttons.
        keepRoomPicture(j, "names-apart-opened");
        EXPECT_EQ(toldApart(j, "To/From",
                      [] {
                          return shownNames(shownRegisterList(), "To/From", { current, mortgage }, 0);
                      })
                      .toStdString(),
            "");
        EXPECT_EQ(toldApart(j, "the drawer",
                      [] {
                          QTreeView* drawer = drawerList();
                          return shownNames(drawer, "Accounts", { current, mortgage }, pictureBeside(drawer));
                      })
                      .toStdString(),
            "")
            << "as the window opens";
        // Maximised on the laptop's screen: the drawer too, and All Accounts' Account and To/From.
        j.gui([] { shownRegisterWindow()->showMaximized(); });
        j.waitUntil([&] { return j.gui([] { return shownRegisterWindow()->isMaximized(); }); }, "maximised");
        EXPECT_EQ(toldApart(j, "the drawer",
                      [] {
                          QTreeView* drawer = drawerList();
                          return shownNames(drawer, "Accounts", { current, mortgage }, pictureBeside(drawer));
                      })
                      .toStdString(),
            "");
        EXPECT_EQ(toldApart(j, "To/From",
                      [] {
                          return shownNames(shownRegisterList(), "To/From", { current, mortgage }, 0);
                      })
                      .toStdString(),
            "");
        keepRoomPicture(j, "names-apart-maximised");
        j.menu({ "Account", "All Accounts" });
        j.waitUntil([&] { return !j.frontWindowTitle().contains(rent); }, "the all-accounts register");
        EXPECT_EQ(toldApart(j, "All Accounts' Account",
                      [] {
                          return shownNames(shownRegisterList(), "Account", { current, mortgage }, 0);
                      })
                      .toStdString(),
            "");
        EXPECT_EQ(toldApart(j, "All Accounts' To/From",
                      [] {
                          return shownNames(shownRegisterList(), "To/From", { current, mortgage }, 0);
                      })
                      .toStdString(),
            "");
        keepRoomPicture(j, "names-apart-all-accounts");
        EXPECT_EQ(j.gui([] { return figuresOutOfView(shownRegisterList()); }).toStdString(), "");
    });
    const Database db = j.db();
    EXPECT_EQ(db.value("SELECT COUNT(*) FROM entries WHERE toFrom IN (?, ?)", { current, mortgage }).toInt(), 2)
        << "the two transfers' halves in the rent's account";
}

} // namespace namesApart
