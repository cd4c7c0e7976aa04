#pragma once

#include "register/LGRBlueTextGradient.h"
#include "register/LGRTextCellHeight.h"

#include <QBrush>
#include <QFont>

class QAbstractItemView;

// How the register window sizes its list rows from the list fonts and colours its search labels.
namespace LGRRegisterWindowLook {

// Rows of the entry lists, the schedules table and the reminder list: the text height plus a margin of a third of
// it, made even and at least 4; the text moves up by half the margin.
struct RegularRows {
    int rowHeight = 0;
    int baselineAdjustment = 0;
};
RegularRows regularRows(int textHeight);

// Rows of the accounts outline: the all-accounts font's text plus 8, at least 24; each font's text centred in them.
struct AccountsRows {
    int rowHeight = 0;
    int allAccountsBaselineAdjustment = 0;
    int accountsBaselineAdjustment = 0;
};
AccountsRows accountsRows(int allAccountsTextHeight, int accountsTextHeight);

// Gives every row of the list that height: a table's rows through its vertical header, an outline's through its
// item delegate.
void setRowHeight(QAbstractItemView* view, int height);
int rowHeight(const QAbstractItemView* view);

} // namespace LGRRegisterWindowLook
