// A new document on a laptop's screen under a window manager: the divider between the register and the accounts
// drawer is placed once the document has its first account, and stays to the pixel as the second account (a long
// name) and the first entry come, and when the program is started again. The balances and the Total keep their width
// throughout (a wider figure would widen the drawer by what it takes to stay whole).

#include "journeys/JourneySteps.h"

#include "interface/views/QKDrawer.h"

#include <QFile>
#include <QMainWindow>
#include <gtest/gtest.h>

#include <ostream>
#include <sstream>

using namespace journey;

namespace placedDivider {

// Where the divider is: the window's width, the drawer's, and the drawer's left edge in the window.
struct Divider {
    int window = 0;
    int drawer = 0;
    int at = 0;
    bool operator==(const Divider&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Divider& divider)
{
    return out << "window " << divider.window << ", drawer " << divider.drawer << " at " << divider.at;
}

Divider dividerShown()
{
    QMainWindow* window = shownRegisterWindow();
    QKDrawer* drawer = window ? window->findChild<QKDrawer*>() : nullptr;
    if (!drawer || !drawer->isVisible())
        return {};
    return { window->width(), drawer->width(), drawer->mapTo(window, QPoint()).x() };
}

// The divider once it has stood still for a few looks.
Divider settledDivider(Journey& j, const QString& what)
{
    return settledLook(j, what, [] { return dividerShown(); }, [](const Divider& divider) { return divider.drawer > 0; });
}

} // namespace placedDivider

TEST(PlacedDividerJourney, TheDividerStaysAsAccountsEntriesAndARelaunchCome)
{
    if (!underWindowManager())
        GTEST_SKIP() << "frames are the window manager's: run under scripts/with-window-manager";
    Journey j;
    const QString second = QStringLiteral("Banrisul Conta Corrente Conjunta Familiar");
    j.session([&] {
        makeDocument(j, "Casa", "Caixa", "12450.00");
        showDrawer(j);
        j.waitUntil([&] { return j.showsText("Caixa"); }, "the accounts drawer");
        const placedDivider::Divider placed = placedDivider::settledDivider(j, "the first account");

        addAccount(j, second, "3820.00");
        j.waitUntil([&] { return j.showsText(second); }, "the second account in the drawer");
        EXPECT_EQ(placedDivider::settledDivider(j, "the second account"), placed) << "the second account";

        enterEntry(j, "New Debit...",
            { { "Amount:", "1845.00" }, { "To:", "Companhia Estadual de Energia Eletrica" },
                { "Description:", "Conta de luz de novembro" }, { "Category:", "Moradia:Energia Eletrica" } });
        j.waitUntil([&] { return j.showsText("Companhia Estadual de Energia Eletrica"); }, "the entry in the register");
        EXPECT_EQ(placedDivider::settledDivider(j, "the first entry"), placed) << "the first entry";

        std::ostringstream kept;
        kept << placed;
        writeFile(j.home() + "/divider.txt", QByteArray::fromStdString(kept.str()));
    });
    j.session([&] {
        j.waitUntil([&] { return j.showsText(second); }, "the accounts drawer after a relaunch");
        QFile kept(j.home() + "/divider.txt");
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        std::ostringstream shown;
        shown << placedDivider::settledDivider(j, "a relaunch");
        EXPECT_EQ(shown.str(), kept.readAll().toStdString()) << "a relaunch";
    });
}
