// Details of the preferences sheet's windows: which desktop settings its date tab opens, and the currency editor
// following its rate fields.

#include "preferences/sheets/LGREditCurrencyController.h"
#include "app/sheets/LGRSystemLanguageSettings.h"
#include "foundation/LGREditingCurrency.h"

#include <gtest/gtest.h>
#include <QTest>
#include <QVariantAnimation>

namespace {

// Gives the finder a desktop string and a lookup of its own, so the result depends on neither the
// running desktop nor the programs installed here.
TEST(SystemLanguageSettings, TheFirstDesktopWhoseSettingsProgramIsInstalled)
{
    const QStringList installed { QStringLiteral("gnome-control-center"), QStringLiteral("systemsettings") };
    // Answers a path for the two programs in the list and a null string for the others, which is
    // how the finder learns that a program is missing.
    const auto find = [&](const QString& program) {
        return installed.contains(program) ? QStringLiteral("/usr/bin/") + program : QString();
    };
    // A desktop string can hold several names split by colons: "ubuntu:GNOME" still ends at
    // GNOME's program, and lower-case "kde" is recognised too.
    const struct {
        const char* desktop;
        const char* program; // empty: none
        QStringList arguments;
    } cases[] = {
        { "GNOME", "/usr/bin/gnome-control-center", { "region" } },
        { "ubuntu:GNOME", "/usr/bin/gnome-control-center", { "region" } },
        { "kde", "/usr/bin/systemsettings", { "kcm_regionandlang" } },
        { "X-Cinnamon:XFCE", "", {} }, // known, but neither program is installed
        { "Hyprland", "", {} },
        { "", "", {} },
    };
    for (const auto& c : cases) {
        const auto settings = LGRSystemLanguageSettings::find(QString::fromLatin1(c.desktop), find);
        // A null QString equals an empty one, so the rows without a program pass only when nothing
        // was found.
        EXPECT_EQ(settings ? settings->program : QString(), QString::fromLatin1(c.program)) << c.desktop;
        if (settings) {
            EXPECT_EQ(settings->arguments, c.arguments) << c.desktop;
            EXPECT_FALSE(settings->name.isEmpty());
        }
    }
}

// Hiding the rate fields shrinks the window on screen step by step, keeping its top edge, and showing them brings it
// back to the height it had.
TEST(CurrencyEditor, FollowsItsRateFieldsKeepingItsTopEdge)
{
    auto base = std::make_shared<LGREditingCurrency>();
    base->setCode(QStringLiteral("USD"));
    auto euro = std::make_shared<LGREditingCurrency>();
    euro->setCode(QStringLiteral("EUR"));
    LGREditCurrencyController editor;
    editor.setCurrencies({ base, euro });
    editor.setBaseCurrency(base);
    editor.setEditCurrency(euro);
    editor.editCurrencyWindow_Populate();
    editor.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor));
    // Height and top edge with the rate fields showing; both later layouts are measured against
    // them.
    const int withRate = editor.height();
    const int top = editor.y();

    editor.setEditCurrency(base);
    editor.editCurrencyWindow_Populate();
    EXPECT_FALSE(editor.showsRate());
    // Read before the event loop runs again, so no animation step can have changed the height yet.
    EXPECT_EQ(editor.height(), withRate) << "animated, not at once";
    // Waits for the first step before looking for the end: an animation that has not started also
    // reports Stopped, so the next wait alone could pass too early.
    EXPECT_TRUE(QTest::qWaitFor([&] { return editor.height() < withRate; }, 5000));
    ASSERT_TRUE(QTest::qWaitFor([&] {
        const auto* resize = editor.findChild<QVariantAnimation*>();
        return resize && resize->state() == QAbstractAnimation::Stopped;
    }, 5000)) << "the resize ends";
    const int without = editor.height();
    EXPECT_LT(without, withRate);
    EXPECT_EQ(editor.y(), top);

    editor.setEditCurrency(euro);
    editor.editCurrencyWindow_Populate();
    EXPECT_TRUE(editor.showsRate());
    // The wait's result is left unused because the next line reports the height actually reached
    // if the time runs out.
    QTest::qWaitFor([&] { return editor.height() == withRate; }, 5000);
    EXPECT_EQ(editor.height(), withRate);
    EXPECT_EQ(editor.y(), top);
    editor.close();
}

} // namespace
