// A date and an amount typed on the keyboards people have, each key pressed on the X server as their fingers press it:
// on a French keyboard the digits and "/" take Shift, on a German one "/" is Shift+7, on a Brazilian one AltGr+Q. The
// modifier pressed on the way ends nothing, nor does a Tab between the date's elements skip one: the stored entry has
// the day and the amount typed.

#include "journeys/JourneySteps.h"
#include "journeys/RealKeys.h"

#include <QScopeGuard>
#include <gtest/gtest.h>

using namespace journey;

namespace {

struct Keyboard {
    const char* layout; // as setxkbmap names it
    const char* locale;
    const char* date;   // as the person of the locale types it, "\t" for the Tab key
    qint64 stored;      // the day it is
    const char* amount; // 12.34 with the locale's decimal mark
    QChar slashByAltGr; // the key "/" is typed with, with AltGr held; none: "/" as the layout has it
};

class KeyboardLayoutJourney : public ::testing::TestWithParam<Keyboard> { };

std::string layoutName(const ::testing::TestParamInfo<Keyboard>& info)
{
    return std::string(info.param.layout) + (std::string(info.param.date).find('\t') != std::string::npos ? "_Tab" : "");
}

} // namespace

TEST_P(KeyboardLayoutJourney, WhatIsTypedIsStored)
{
    const Keyboard keyboard = GetParam();
    if (!journeyUnderWindowManager())
        GTEST_SKIP() << "keys pressed on the X server need the window manager's screen";
    ASSERT_TRUE(realkeys::setLayout(keyboard.layout)) << "setxkbmap " << keyboard.layout;
    const auto usBack = qScopeGuard([] { realkeys::setLayout("us"); });
    Journey j;
    Launch launch;
    launch.environment
        = regionEnvironment(j, QString::fromLatin1(keyboard.locale), { QString::fromLatin1(keyboard.locale) });
    QMap<QChar, QChar> altGr;
    if (!keyboard.slashByAltGr.isNull())
        altGr.insert(QLatin1Char('/'), keyboard.slashByAltGr);
    j.session([&] {
        makeDocument(j, "Keyboard", "Current");
        j.menu({ "Entry", "New Debit..." });
        j.waitForWindow("Debit");
        // The sheet opens with the date ready for typing.
        j.typeOnKeyboard(QString::fromLatin1(keyboard.date), altGr);
        j.field("Amount:");
        j.typeOnKeyboard(QString::fromLatin1(keyboard.amount));
        j.field("To:");
        j.typeOnKeyboard(QStringLiteral("Boulanger"));
        j.button("OK");
    }, launch);
    const Database db = j.db();
    EXPECT_EQ(db.value("SELECT date FROM entries WHERE toFrom = 'Boulanger'").toLongLong(), keyboard.stored);
    EXPECT_DOUBLE_EQ(db.value("SELECT amount FROM entries WHERE toFrom = 'Boulanger'").toDouble(), -12.34);
}

// A day or month of two digits ends by itself; the Tab pressed after it ends it as a typed "/" would, and the next
// element is typed next (once "20" Tab "11" Tab "2026" gave 20/12/2011 under en_GB).
INSTANTIATE_TEST_SUITE_P(Layouts, KeyboardLayoutJourney,
    ::testing::Values(Keyboard { "fr", "fr_FR.UTF-8", "01/11/2026", 20261101, "12,34", QChar() },
        Keyboard { "fr", "fr_FR.UTF-8", "01\t11\t2026", 20261101, "12,34", QChar() },
        Keyboard { "de", "de_DE.UTF-8", "01/11/2026", 20261101, "12,34", QChar() },
        Keyboard { "br", "pt_BR.UTF-8", "01/11/2026", 20261101, "12,34", QLatin1Char('q') },
        Keyboard { "gb", "en_GB.UTF-8", "20\t11\t2026", 20261120, "12.34", QChar() },
        Keyboard { "us", "en_US.UTF-8", "11/01/2026", 20261101, "12.34", QChar() }),
    layoutName);
