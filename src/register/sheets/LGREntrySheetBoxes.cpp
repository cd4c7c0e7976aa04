/*
 * Ties a sheet's payee, description and category boxes to their owner and unties them again. On
 * the payee box an event filter marks a Return before the box handles it, and the editingFinished
 * handler reads and clears that mark to decide whether the owner hears that the box was left.
 * Untying clears the data source and delegate pointers, while the signal connections stay until
 * the context or the box is destroyed, so the context must not outlive what the callbacks use.
 */
#include "register/sheets/LGREntrySheetBoxes.h"

#include "interface/controls/QKComboBoxCell.h"
#include "register/sheets/LGREntryDetailComboBoxCell.h"
#include "register/sheets/LGREntrySheet.h"
#include "register/sheets/LGREntrySheetCompletion.h"

#include <QEvent>
#include <QKeyEvent>

namespace {

const char* const kEndedByReturn = "endedByReturn";

// Marks a payee box whose editing Return ended, so its editingFinished is not taken for leaving it. A Return given
// in the open list is the list's (it picks the highlighted payee and the editing goes on): the Tab after it leaves
// the box as any Tab does.
class ReturnWatcher : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // A new visit to the box starts unmarked, so an earlier Return cannot hide a later leaving
        // by Tab.
        if (event->type() == QEvent::FocusIn)
            watched->setProperty(kEndedByReturn, false);
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            const auto* box = qobject_cast<QKComboBoxCell*>(watched);
            if ((key == Qt::Key_Return || key == Qt::Key_Enter) && !(box && box->editorListIsShowing()))
                watched->setProperty(kEndedByReturn, true);
        }
        return QObject::eventFilter(watched, event);
    }
};

QList<QKComboBoxCell*> boxesOf(LGREntrySheet& sheet)
{
    return { sheet.Party_Box, sheet.Description_Box, sheet.Category_Box };
}

} // namespace

namespace LGREntrySheetBoxes {

void connectBoxes(LGREntrySheet& sheet, const Owner& owner)
{
    for (QKComboBoxCell* box : boxesOf(sheet)) {
        box->setUsesDataSource(true);
        box->setDataSource(owner.dataSource);
        box->setDelegate(owner.delegate);
        // The lambda copies the callback because owner is only borrowed for this call.
        if (owner.textEdited)
            QObject::connect(box, &QLineEdit::textEdited, owner.context, [edited = owner.textEdited, box] { edited(box); });
    }
    sheet.Party_Box->setEditingDelegate(owner.editingDelegate);
    sheet.Description_Box->setEditingDelegate(owner.editingDelegate);

    LGREntryDetailComboBoxCell* party = sheet.Party_Box;
    party->installEventFilter(new ReturnWatcher(party));
    QObject::connect(party, &QLineEdit::editingFinished, owner.context, [left = owner.partyBoxLeft, party] {
        const bool byReturn = party->property(kEndedByReturn).toBool();
        // One mark covers one editingFinished, so the next one counts as leaving again.
        party->setProperty(kEndedByReturn, false);
        if (!byReturn && left)
            left();
    });
    QKComboBoxCell* category = sheet.Category_Box;
    QObject::connect(category, &QLineEdit::editingFinished, owner.context, [category] {
        const QString trimmed = LGREntrySheetCompletion::categoryMatchText(category->text());
        // setText does not emit textEdited, so trimming starts no new completion.
        if (trimmed != category->text())
            category->setText(trimmed);
    });
}

void disconnectBoxes(LGREntrySheet& sheet)
{
    for (QKComboBoxCell* box : boxesOf(sheet)) {
        box->setDataSource(nullptr);
        box->setDelegate(nullptr);
    }
    sheet.Party_Box->setEditingDelegate(nullptr);
    sheet.Description_Box->setEditingDelegate(nullptr);
}

QString typedPart(const QKComboBoxCell* cell)
{
    const QString text = cell->text();
    // "Gro" completed to "Groceries" has 6 characters selected from position 3, and 3 + 6 = 9 is
    // the whole length, so "Gro" is returned. A selection from 0 leaves the whole text.
    if (cell->hasSelectedText() && cell->selectionStart() > 0
        && cell->selectionStart() + cell->selectedText().size() == text.size())
        return text.left(cell->selectionStart());
    return text;
}

} // namespace LGREntrySheetBoxes
