#include "register/sheets/LGRSheetSupport.h"

#include "document/LGRSaveSyncGate.h"
#include "foundation/QKErrorController.h"
#include "interface/controls/QKSegmentedControl.h"
#include "interface/controls/VELMTextDatePicker.h"
#include "interface/views/LGRColumnWidths.h"
#include "interface/views/QKNSAttributedStringAdditions.h"
#include "interface/views/VELMTabView.h"
#include "interface/views/VELMTableView.h"
#include "preferences/LGRPreferences.h"

#include <QBoxLayout>
#include <QDate>
#include <QDateEdit>
#include <QDialog>
#include <QEvent>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLayout>
#include <QLineEdit>
#include <QTimer>

bool LGRRunShowingErrors(QWidget* window, const std::function<bool()>& write)
{
    QKErrors::removeAllErrors();
    bool ok = false;
    {
        QKInvisibleErrorScope invisible;
        QKErrors::beginErrorScopeDetails(QStringLiteral("savingDatabase"));
        ok = write();
    }
    if (ok)
        QKErrors::removeAllErrors();
    else
        QKErrors::displayErrorsForParentWindow(window);
    return ok;
}

QColor LGRAmountColour(bool debit, float alpha)
{
    const LGRPreferences* preferences = LGRPreferences::sharedPreferences();
    const LGRRGBAColor colour = debit ? preferences->debitsColor() : preferences->depositsColor();
    return QColor::fromRgbF(static_cast<float>(colour.red), static_cast<float>(colour.green),
        static_cast<float>(colour.blue), static_cast<float>(colour.alpha) * alpha);
}

QString LGRRegisterAgent(const char* selector)
{
    return LGRSaveSyncGateAgent("LGRAccountsDocumentController", selector);
}

QKSegmentedControl* LGRAddSheetModeControl(
    QWidget* sheet, QBoxLayout* into, const QList<std::pair<QString, int>>& segments)
{
    auto* control = new QKSegmentedControl(sheet);
    for (const auto& [title, tag] : segments)
        control->addSegment(title, tag);
    if (!segments.isEmpty())
        control->selectSegmentWithTag(segments.first().second);
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(control);
    row->addStretch();
    into->addLayout(row);
    return control;
}

void LGRFocusWhenShown(QWidget* sheet, const QPointer<QWidget>& control)
{
    if (!control)
        return;
    LGRFocusOpeningField(control);
    // The member outlives the timer, whose context is the sheet that holds it.
    const QPointer<QWidget>* chosen = &control;
    QTimer::singleShot(0, sheet, [sheet, chosen] {
        // Only a field that lost the keys is chosen again: one typed into meanwhile keeps what was typed.
        if (*chosen && sheet->isVisible() && !(*chosen)->hasFocus())
            LGRFocusOpeningField(*chosen);
    });
}

void LGRFocusOpeningField(QWidget* control)
{
    if (!control)
        return;
    control->setFocus(Qt::OtherFocusReason);
    // An amount field shows its plain form once it has the keys, and selects it itself.
    if (auto* field = qobject_cast<QLineEdit*>(control))
        field->selectAll();
}

QColor LGRColourOf(const LGRRGBAColor& colour)
{
    return QColor::fromRgbF(float(colour.red), float(colour.green), float(colour.blue), float(colour.alpha));
}

void LGRApplyListColours(VELMTableView& table)
{
    const LGRPreferences* preferences = LGRPreferences::sharedPreferences();
    table.setShowGrid(true);
    table.setStyleSheet(QStringLiteral("QTableView { gridline-color: %1; }")
                            .arg(LGRColourOf(preferences->entryListsGridColor()).name(QColor::HexArgb)));
    const QList<LGRRGBAColor> rows = LGRPreferences::alternatingRowColorList(preferences->alternatingRowColors());
    table.setUsesAlternatingRowBackgroundColors(rows.size() >= 2);
    if (rows.size() >= 2)
        table.setAlternatingRowBackgroundColors(LGRColourOf(rows.at(0)), LGRColourOf(rows.at(1)));
}

void LGRSizeSplitColumns(VELMTableView* table)
{
    constexpr int names = 3;
    QHeaderView* header = table->horizontalHeader();
    // A split line's figures are typed here: each column keeps room for a large one, and the sheet is as wide as
    // its table needs with the names at a few letters: its names give way that far before it scrolls, so the sheet
    // at its least size still shows every column.
    LGRColumnWidths::Rule rule;
    rule.holds = [](int column) {
        return column < names - 1 ? LGRColumnWidths::Holds::name
            : column == names - 1 ? LGRColumnWidths::Holds::rest
                                  : LGRColumnWidths::Holds::figure;
    };
    rule.samples = [](int) { return QStringList { QStringLiteral("-$ 1,234,567.89") }; };
    rule.asksWindowForRoom = true;
    rule.readableLetters = LGRColumnWidths::fewestLetters;
    rule.programWidthsAreGiven = true;
    LGRColumnWidths::share(table, header, rule);
}

void LGRSetUpSheetDateField(VELMTextDatePicker* field)
{
    field->datePicker()->setDateRange(QDate(1900, 1, 1), QDate(2100, 1, 1));
    QFont font = QKNSFontAdditions::fontWithMonospacedDigits(QKNSFontAdditions::systemFontOfSize(12));
    font.setBold(false);
    field->datePicker()->setFont(font);
    // The field measures itself by its first and last dates ("1 Jan 1900"); a two-digit day in a wide month must fit
    // as well, or the sheet shows the date cut.
    QDateEdit* picker = field->datePicker();
    const QFontMetrics metrics(font);
    const auto widthOf = [&](const QDate& date) {
        return metrics.horizontalAdvance(picker->locale().toString(date, picker->displayFormat()));
    };
    int widest = 0;
    for (int month = 1; month <= 12; ++month)
        widest = std::max(widest, widthOf(QDate(2088, month, 28)));
    const int measured = std::max(widthOf(picker->minimumDate()), widthOf(picker->maximumDate()));
    picker->setMinimumWidth(picker->minimumSizeHint().width() + std::max(0, widest - measured));
    field->setShowsDatePickerButton(true);
    // No Tab stop of its own: "c" in the field opens the calendar from the keyboard, and a stop between the date and
    // the next field put what was typed after a Tab one field off.
    if (QWidget* button = field->datePickerButton())
        button->setFocusPolicy(Qt::NoFocus);
}

void LGRSetSheetLimitsForTab(QDialog* sheet, VELMTabView* tabs, bool resizable)
{
    sheet->setSizeGripEnabled(resizable);
    if (resizable) {
        QSize least = LGRSheetMinimumResizableSize;
        if (QWidget* content = tabs->customViewOfTab(tabs->currentIndex()))
            least = least.expandedTo(sheet->size() - content->size() + content->minimumSizeHint());
        sheet->setMinimumSize(least);
        sheet->setMaximumSize(LGRSheetMaximumResizableSize);
    } else {
        const QSize fixed = sheet->size().expandedTo(sheet->minimumSizeHint());
        sheet->setMinimumSize(fixed);
        sheet->setMaximumSize(fixed);
    }
}

void LGRGiveSectionStoredSize(QWidget* section, const QSizeF& stored)
{
    if (!section || !stored.isValid() || stored.isEmpty())
        return;
    if (const VELMTabView* tabs = LGRTabViewOf(section); tabs && tabs->customViewOfTab(tabs->currentIndex()) == section)
        return;
    section->resize(stored.toSize().expandedTo(section->minimumSizeHint()));
}

namespace {

// Fits a fixed tab's content to its controls whenever they ask for another size.
class FixedTabFitter : public QObject {
public:
    explicit FixedTabFitter(QWidget* content)
        : QObject(content)
    {
        content->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::LayoutRequest)
            fitNow(static_cast<QWidget*>(watched));
        return QObject::eventFilter(watched, event);
    }

public:
    static void fitNow(QWidget* content)
    {
        VELMTabView* tabs = LGRTabViewOf(content);
        const bool shown = tabs && tabs->customViewOfTab(tabs->currentIndex()) == content;
        // The content on screen fills its page, whose size a hidden sheet has not yet passed on.
        const QSize given = shown ? tabs->contentSize() : content->size();
        const QSize needed = given.expandedTo(content->minimumSizeHint());
        if (needed == given)
            return;
        content->resize(needed);
        auto* sheet = qobject_cast<QDialog*>(content->window());
        if (!shown || !sheet || tabs->isResizing())
            return;
        tabs->resizeToFitContent(false);
        LGRSetSheetLimitsForTab(sheet, tabs, false);
    }
};

} // namespace

void LGRKeepFixedTabWhole(QWidget* content)
{
    FixedTabFitter::fitNow(content);
    new FixedTabFitter(content);
}

VELMTabView* LGRTabViewOf(QWidget* content)
{
    for (QObject* above = content->parent(); above; above = above->parent())
        if (auto* tabs = qobject_cast<VELMTabView*>(above))
            return tabs;
    return nullptr;
}
