/*
 * Connects the schedules table to the clipboard, with the model supplying the selection, the cell
 * text, the account and the document. Copy turns the selected schedules into typed items, passing
 * along a plain-text form, and sets them as one piece of clipboard data. Paste reads the clipboard
 * back into such items, hands them to LGRSchedulePasteboard with the transfer question, then
 * reloads the model and selects what arrived. The model is attached after construction with
 * setScheduleModel; until then the checks answer false and paste returns a default result.
 */
#include "register/schedules/LGRScheduleTableView.h"

#include "preferences/LGRPreferences.h"
#include "document/LGRAccountsDocument.h"
#include "foundation/QKErrorController.h"
#include "interface/views/QKAlert.h"
#include "model/LGRAccount.h"
#include "model/recurring/LGRAccountSchedule.h"
#include "platform/LWNotificationCenter.h"
#include "register/schedules/LGRScheduleTableModel.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMimeData>

LGRScheduleTableView::LGRScheduleTableView(QWidget* parent)
    : VELMTableView(parent)
    , m_question(&LGRScheduleTableView::askTransferQuestion)
{
    verticalHeader()->hide();
    setHeaderViewHeight(LGRListHeaderHeight);
    // Applied once here because the observer below hears only of later changes.
    LGRApplyListColours(*this);
    LWNotificationCenter::defaultCenter().addObserver(this, QStringLiteral("LGRPreferencesDidChangeNotification"),
        nullptr, [this](const LWNotification&) { LGRApplyListColours(*this); });
}

// The model is kept as a plain pointer and is not deleted here, so its owner has to keep it alive
// while the table uses it.
void LGRScheduleTableView::setScheduleModel(LGRScheduleTableModel* model)
{
    m_model = model;
    if (model)
        model->setTableView(this);
}

// The result has no parent: the caller owns it until it passes it on, as copy() does to the
// clipboard, which takes ownership.
QMimeData* LGRScheduleTableView::mimeDataWithItems(const LGRPasteboardItems& items)
{
    auto* data = new QMimeData;
    for (const auto& item : items)
        data->setData(item.type, item.data);
    return data;
}

// Null data gives an empty list, so callers can pass the clipboard's answer on unchecked. The
// bytes of each offered format are fetched, even when only canPaste() asks.
LGRPasteboardItems LGRScheduleTableView::itemsOfMimeData(const QMimeData* data)
{
    LGRPasteboardItems items;
    if (!data)
        return items;
    for (const QString& type : data->formats())
        items.append({ type, data->data(type) });
    return items;
}

bool LGRScheduleTableView::canCopy() const
{
    return m_model && m_model->selectedSchedule();
}

bool LGRScheduleTableView::canPaste() const
{
    return m_model && m_model->account() && m_model->document()
        && LGRSchedulePasteboard::canPaste(itemsOfMimeData(QGuiApplication::clipboard()->mimeData()));
}

bool LGRScheduleTableView::canSelectAll() const
{
    return m_model && m_model->rowCount() > 0;
}

bool LGRScheduleTableView::validateCommand(const QString& command, int tag) const
{
    (void)tag;
    if (command == QLatin1String("copy"))
        return canCopy();
    if (command == QLatin1String("paste"))
        return canPaste();
    if (command == QLatin1String("selectAll"))
        return canSelectAll();
    return false;
}

// Builds one line per selected schedule, its cells joined by tabs in the model's column order.
// Rows are found by pointer identity, so the selection must hold the model's own objects. The
// model is not checked here; copy() does that first through canCopy().
QString LGRScheduleTableView::selectionText() const
{
    QStringList lines;
    for (const auto& schedule : m_model->selectedSchedules()) {
        const int row = int(m_model->schedules().indexOf(schedule));
        QStringList cells;
        for (int column = 0; column < m_model->columnCount(); ++column)
            cells.append(m_model->data(m_model->index(row, column)).toString());
        lines.append(cells.join(QLatin1Char('\t')));
    }
    return lines.join(QLatin1Char('\n'));
}

void LGRScheduleTableView::copy()
{
    if (!canCopy())
        return;
    const auto items
        = LGRSchedulePasteboard::copyItems(*m_model->document(), m_model->selectedSchedules(), selectionText());
    // With no items the clipboard keeps what it held before.
    if (!items.isEmpty())
        QGuiApplication::clipboard()->setMimeData(mimeDataWithItems(items));
}

// The count only picks the wording: 1 gives the singular text, any other number the plural. It is
// not shown itself.
bool LGRScheduleTableView::askTransferQuestion(int count, const QString& accountName)
{
    const bool one = count == 1;
    auto alert = QKAlert::alertWithTitle(QString(),
        one ? tr("This Schedule's To/From will be changed because it transfers to or from this Account.")
            : tr("The To/From in some of these Schedules will be changed because they transfer to or from this "
                 "Account."),
        (one ? tr("The Schedule you’re pasting transfers funds to or from the Account \"%1\".  To paste it anyway "
                  "and remove the transfer details, click the OK button.  To cancel without pasting anything, click "
                  "the Cancel button.")
             : tr("Some of the Schedules you’re pasting transfer funds to or from the Account \"%1\".  To paste them "
                  "anyway and remove the transfer details, click the OK button.  To cancel without pasting anything, "
                  "click the Cancel button."))
            .arg(accountName),
        QImage(), tr("OK"), tr("Cancel"));
    // Only a result of 0 lets the paste go on; any other answer refuses it.
    return alert->runModal() == 0;
}

LGRSchedulePasteboard::Result LGRScheduleTableView::paste()
{
    LGRSchedulePasteboard::Result result;
    if (!m_model || !m_model->account() || !m_model->document())
        return result;
    LGRAccountsDocument* document = m_model->document();
    LGRAccount* account = m_model->account();
    // Errors left from earlier work are cleared first, so that a failed write shows only those of
    // this paste.
    QKErrors::removeAllErrors();
    result = LGRSchedulePasteboard::paste(
        *document, *account, itemsOfMimeData(QGuiApplication::clipboard()->mimeData()), m_question);
    if (result.outcome == LGRSchedulePasteboard::Outcome::WriteFailed) {
        QKErrors::displayErrorsForParentWindow(window());
        return result;
    }
    // Other outcomes without a paste return silently, leaving the table and its selection alone;
    // the caller can read the reason from the result.
    if (result.outcome != LGRSchedulePasteboard::Outcome::Pasted)
        return result;
    m_model->setSchedules(account->schedules());
    // The window refreshes what the new schedules change (menus, counts, the table) before they are chosen: a reload
    // after the choice would put back the selection stored before the paste.
    Q_EMIT schedulesPasted();
    m_model->selectSchedules(result.schedules);
    setFocus();
    return result;
}

// Both shortcuts are consumed here even when nothing could be copied or pasted, so the base class
// doesn't see them.
void LGRScheduleTableView::keyPressEvent(QKeyEvent* event)
{
    if (event->matches(QKeySequence::Copy)) {
        copy();
        return;
    }
    if (event->matches(QKeySequence::Paste)) {
        paste();
        return;
    }
    VELMTableView::keyPressEvent(event);
}
