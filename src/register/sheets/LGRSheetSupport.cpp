#include "register/sheets/LGRSheetSupport.h"

#include "app/prefs/LGRPreferences.h"
#include "document/LGRSaveSyncGate.h"
#include "foundation/QKErrorController.h"
#include "interface/controls/QKSegmentedControl.h"
#include "interface/controls/VELMTextDatePicker.h"
#include "interface/views/QKNSAttributedStringAdditions.h"
#include "interface/views/VELMTableView.h"

#include <QBoxLayout>
#include <QDate>
#include <QDialog>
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
    control->setFocus(Qt::OtherFocusReason);
    // The member outlives the timer, whose context is the sheet that holds it.
    const QPointer<QWidget>* chosen = &control;
    QTimer::singleShot(0, sheet, [sheet, chosen] {
        if (*chosen && sheet->isVisible())
            (*chosen)->setFocus(Qt::OtherFocusReason);
    });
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

void LGRSetUpSheetDateField(VELMTextDatePicker* field)
{
    field->datePicker()->setDateRange(QDate(1900, 1, 1), QDate(2100, 1, 1));
    QFont font = QKNSFontAdditions::fontWithMonospacedDigits(QKNSFontAdditions::systemFontOfSize(12));
    font.setBold(false);
    field->datePicker()->setFont(font);
    field->setShowsDatePickerButton(true);
}

void LGRSetSheetResizable(QDialog* sheet, bool resizable)
{
    sheet->setSizeGripEnabled(resizable);
    if (resizable) {
        sheet->setMinimumSize(LGRSheetMinimumResizableSize);
        sheet->setMaximumSize(LGRSheetMaximumResizableSize);
    } else {
        const QSize fixed = sheet->size().expandedTo(sheet->minimumSizeHint());
        sheet->setMinimumSize(fixed);
        sheet->setMaximumSize(fixed);
    }
}
