// A number field that holds fewer digits than are typed refuses the key aloud and in words: the Look ahead of the
// Scheduled Entries holds 90 days at most, and "95" once became "9" there without a word.

#include "journeys/JourneySteps.h"

#include <QApplication>
#include <QKeySequence>
#include <QPointer>
#include <QSpinBox>
#include <gtest/gtest.h>

#include <utility>

using namespace journey;

TEST(NumberFieldsJourney, TheLookAheadSaysWhatItCut)
{
    Journey j;
    j.session([&] {
        makeDocument(j, "Numbers", "Checking");
        j.menu({ "Schedule", "Scheduled Entries..." });
        j.waitForWindow("Scheduled Entries");
        const QPointer<QWidget> sheet = j.frontWindowWidget();
        const QPointer<QWidget> lookAhead = j.gui([sheet] {
            QPointer<QWidget> found;
            if (QWidget* window = sheet.data())
                for (auto* box : window->findChildren<QSpinBox*>())
                    if (box->isVisible())
                        found = box;
            return found;
        });
        ASSERT_TRUE(lookAhead) << "the Look ahead field";
        j.clickControl(lookAhead, "the Look ahead field");
        j.shortcut(QKeySequence::SelectAll);
        j.type("95");
        const auto [text, said] = j.gui([lookAhead] {
            return lookAhead ? std::pair { static_cast<QSpinBox*>(lookAhead.data())->text(), lookAhead->toolTip() }
                             : std::pair<QString, QString>();
        });
        EXPECT_EQ(text, QStringLiteral("9")) << "the field keeps what it took";
        EXPECT_TRUE(said.contains(QStringLiteral("\u201C95\u201D is not a number this field takes. Type a number from 0 to")))
            << said.toStdString();
        j.button("OK");
    });
}
