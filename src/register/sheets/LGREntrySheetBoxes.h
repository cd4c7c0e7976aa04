#pragma once

#include <QString>
#include <functional>

class LGREntryDetailComboBoxCellEditingDelegate;
class LGREntrySheet;
class QKComboBoxCell;
class QKComboBoxCellDataSource;
class QKComboBoxCellDelegate;
class QObject;

// The payee, description and category boxes of an entry sheet, wired the same way by every owner of a sheet (the
// register and the import preview): the owner serves their lists, completion and replace offer; leaving the payee box
// by Tab, Backtab or a click (never by Return, which stores the sheet as it stands) lets the owner fill an empty
// category; a category never keeps a trailing ":" (it separates the levels).
namespace LGREntrySheetBoxes {

struct Owner {
    // The connections last as long as this object.
    QObject* context = nullptr;
    QKComboBoxCellDataSource* dataSource = nullptr;
    QKComboBoxCellDelegate* delegate = nullptr;
    LGREntryDetailComboBoxCellEditingDelegate* editingDelegate = nullptr;
    std::function<void(QKComboBoxCell*)> textEdited;
    std::function<void()> partyBoxLeft;
};

void connectBoxes(LGREntrySheet& sheet, const Owner& owner);
// The boxes no longer ask their owner anything (for an owner going away before its sheet).
void disconnectBoxes(LGREntrySheet& sheet);

// The part of a box's text the user typed: without an automatic completion shown selected at its end.
QString typedPart(const QKComboBoxCell* cell);

} // namespace LGREntrySheetBoxes
