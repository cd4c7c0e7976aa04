/*
 * Tests small modal panels that ask for one text or one colour and return the answer. Running a
 * panel blocks until a button is pressed, so each press is queued on a timer beforehand. The same
 * panel object is run several times, which also shows that an earlier answer does not leak into
 * the next run.
 */
#include "interface/controls/QKQuestionPanels.h"

#include <QApplication>
#include <QColorDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

TEST(QuestionPanels, OKNoValueAndCancelAnswerAsTheOwnerExpects)
{
    QKSingleServingTextQuestionAndAnswerPanel text;
    QTimer::singleShot(50, [&] {
        text.valueField()->setText("Household");
        text.okButton()->click();
    });
    EXPECT_EQ(text.runWithValueLabel("Name:", "Home"), std::optional<QString>("Household"));
    EXPECT_FALSE(text.noValueButton()->isVisible()) << "no title, no button";
    QTimer::singleShot(50, [&] { text.noValueButton()->click(); });
    // The extra title brings up the third button, whose answer is "no value", distinct from an
    // empty text.
    EXPECT_EQ(text.runWithValueLabel("Name:", "Home", "Use Default"), std::nullopt);
    QTimer::singleShot(50, [&] {
        text.valueField()->setText("changed");
        text.cancelButton()->click();
    });
    // Cancel gives back the value passed in, not the edited one.
    EXPECT_EQ(text.runWithValueLabel("Name:", "Home"), std::optional<QString>("Home"));
}

TEST(QuestionPanels, TheColourWellOffersAlphaAndThePanelAnswersItsColour)
{
    QKSingleServingColorQuestionAndAnswerPanel panel;
    const QColor start(10, 20, 30);
    QTimer::singleShot(50, [&] {
        // The well opens the colour chooser; choose a translucent colour there.
        QTimer::singleShot(50, [] {
            auto* chooser = qobject_cast<QColorDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(chooser, nullptr);
            EXPECT_TRUE(chooser->testOption(QColorDialog::ShowAlphaChannel));
            chooser->setCurrentColor(QColor(200, 100, 50, 128));
            chooser->accept();
        });
        panel.valueColorWell()->click();
        panel.okButton()->click();
    });
    EXPECT_EQ(panel.runWithValueLabel("Window Background Color:", start, "Use Default Background"),
        QColor(200, 100, 50, 128));
    QTimer::singleShot(50, [&] { panel.noValueButton()->click(); });
    // An invalid colour stands for "no value" here, where the text panel uses an empty optional.
    EXPECT_FALSE(panel.runWithValueLabel("Window Background Color:", start, "Use Default Background").isValid());
}

// The panel opens with the keys in its field, its text chosen: a name typed at once, then Return, is the answer
// (the keys once went to the Cancel button and the name typed was lost).
TEST(QuestionPanels, ANameTypedAsThePanelOpensIsTheAnswer)
{
    QKSingleServingTextQuestionAndAnswerPanel text;
    QTimer::singleShot(0, [&] {
        // Keys sent before the panel has focus would be lost, so visibility and focus are awaited
        // from inside the running panel.
        ASSERT_TRUE(QTest::qWaitFor([&] { return text.isVisible() && QApplication::focusWidget(); }, 5000));
        // The keys go to whichever widget has focus, not to the field by name. Since "Household"
        // is selected, typing replaces it; otherwise the answer would hold both names.
        QTest::keyClicks(QApplication::focusWidget(), "Family");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    });
    EXPECT_EQ(text.runWithValueLabel("Name:", "Household"), std::optional<QString>("Family"));
}
