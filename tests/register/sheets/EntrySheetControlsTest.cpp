#include "SheetsFixture.h"

#include "preferences/LGRPreferences.h"
#include "interface/controls/QKPopUpButton.h"
#include "interface/controls/QKSegmentedControl.h"
#include "interface/controls/VELMSpeechSynthesizer.h"
#include "interface/controls/VELMTextDatePicker.h"
#include "interface/views/VELMTableView.h"
#include "register/sheets/LGREntrySheet.h"
#include "register/sheets/LGRSheetSupport.h"
#include "support/SheetInput.h"

#include <QFontMetrics>
#include <QTabWidget>

using namespace sheetstest;

namespace {

// A voice that is silent at once, so every typed character it is given is spoken straight away.
struct RecordingVoice : QKSpeechEngine {
    QStringList spoken;
    void speak(const QString& text) override { spoken << text; }
    void stop() override { }
    bool isSpeaking() const override { return false; }
};

} // namespace

// Both entry sheets, as the user meets them: the page keys, the resize limits of each page, the spoken amount, the
// date field and the split lines drawn as the register's lists.
TEST_F(SheetsTest, EntrySheetsControlsAreWiredOnBothSides)
{
    LGRPreferences* preferences = LGRPreferences::sharedPreferences();
    const QColor grid = LGRColourOf(preferences->entryListsGridColor());
    const QList<LGRRGBAColor> rows = LGRPreferences::alternatingRowColorList(preferences->alternatingRowColors());
    ASSERT_GE(rows.size(), 2) << "the default preferences have two row colours";
    auto voice = std::make_shared<RecordingVoice>();
    VELMSpeakingTextField::setEngine(voice);

    for (const bool deposit : { false, true }) {
        SCOPED_TRACE(deposit ? "deposit sheet" : "debit sheet");
        host.startNewEntry(deposit);
        LGREntrySheet* sheet = deposit ? sheets->depositSheet : sheets->debitSheet;
        ASSERT_NO_FATAL_FAILURE(lwtest::waitForSheet(sheet));

        // Ctrl+1..3 choose the pages; the split and notes pages may be resized within their limits, the first page
        // keeps the size it is shown at.
        struct PageKey {
            Qt::Key key;
            int page;
            bool resizable;
        };
        for (const PageKey& step : { PageKey { Qt::Key_2, 1, true }, PageKey { Qt::Key_3, 2, true },
                 PageKey { Qt::Key_1, 0, false } }) {
            SCOPED_TRACE(step.page);
            QTest::keyClick(QApplication::focusWidget(), step.key, Qt::ControlModifier);
            ASSERT_EQ(sheet->TabView->currentIndex(), step.page);
            EXPECT_EQ(sheet->Mode_Control->selectedSegmentTag(), step.page);
            EXPECT_EQ(sheet->isSizeGripEnabled(), step.resizable);
            if (step.resizable) {
                EXPECT_EQ(sheet->minimumSize(), QSize(400, 300));
                EXPECT_EQ(sheet->maximumSize(), QSize(10000, 10000));
            } else {
                EXPECT_EQ(sheet->minimumSize(), sheet->maximumSize());
            }
        }

        // Only the figures and the decimal point of the amount are spoken, each as it is typed; letters and the sign
        // are not.
        voice->spoken.clear();
        sheet->Amount_Field->setSpeaks(true);
        sheet->Amount_Field->clear();
        sheet->Amount_Field->setFocus();
        QTest::keyClicks(sheet->Amount_Field, QStringLiteral("1a2.5-"));
        EXPECT_EQ(voice->spoken, (QStringList { "1", "2", "point", "5" })) << sheet->Amount_Field->text().toStdString();
        sheet->Amount_Field->setSpeaks(false);

        // The date field takes the days of 1900 up to 1 January 2100 only, shows its figures at one width and
        // offers the calendar.
        VELMDatePicker* date = sheet->DatePicker->datePicker();
        EXPECT_EQ(date->minimumDate(), QDate(1900, 1, 1));
        EXPECT_EQ(date->maximumDate(), QDate(2100, 1, 1));
        date->setDate(QDate(1850, 6, 1));
        EXPECT_EQ(date->date(), QDate(1900, 1, 1));
        EXPECT_DOUBLE_EQ(date->font().pointSizeF(), 12.0);
        EXPECT_FALSE(date->font().bold());
        const QFontMetrics metrics(date->font());
        EXPECT_EQ(metrics.horizontalAdvance(QLatin1Char('1')), metrics.horizontalAdvance(QLatin1Char('8')));
        EXPECT_TRUE(sheet->DatePicker->showsDatePickerButton());

        // The label pop-up starts on its party item.
        EXPECT_EQ(sheet->Label_Button->selectedTag(), 0);

        // The split lines: grid lines in the user's grid colour and the user's alternating row colours.
        VELMTableView* table = sheet->Split_Table;
        EXPECT_TRUE(table->showGrid());
        EXPECT_TRUE(table->styleSheet().contains(grid.name(QColor::HexArgb))) << table->styleSheet().toStdString();
        EXPECT_TRUE(table->usesAlternatingRowBackgroundColors());
        EXPECT_EQ(table->alternatingRowBackgroundColors(), std::make_pair(LGRColourOf(rows[0]), LGRColourOf(rows[1])));

        QTest::mouseClick(sheet->Cancel_Button, Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([sheet] { return !sheet->isVisible(); }, 3000));
    }
    VELMSpeakingTextField::setEngine(nullptr);
}
