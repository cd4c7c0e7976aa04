#pragma once

class QSpinBox;

// A day field never offers more days than its month has (Gregorian); a day past the end comes back to the last.
void LGRClampDayFieldToMonth(QSpinBox* field, int month, int year);
