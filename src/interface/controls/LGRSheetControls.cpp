#include "interface/controls/LGRSheetControls.h"

#include "foundation/LGRSheetFunctions.h"

#include <QSpinBox>

void LGRClampDayFieldToMonth(QSpinBox* field, int month, int year)
{
    if (!field)
        return;
    const int days = LGRSheetFunctions::daysInMonthForDayField(month, year);
    if (field->value() > days)
        field->setValue(days);
    field->setMaximum(days);
}
