/*
 * Lets a person reorder the accounts in the drawer by dragging, including across the show/hide
 * row, which changes whether an account is hidden. An event filter on the outline's viewport turns
 * a press and move into a drag carrying account identities, and turns drag and drop events into a
 * target row or gap. A drop decodes the first account, checks the target against one combined
 * list, then performs the move in memory and in the database together. The free functions work on
 * the document alone, while the class adds the window, its guards and the redraw. Row numbers of
 * the drawer are used directly as indexes into the combined list.
 */
#include "register/accounts/LGRAccountsDrawerDragDrop.h"

#include "document/LGRAccountsDocument.h"
#include "foundation/QKErrorController.h"
#include "foundation/QKSQLite3.h"
#include "interface/views/VELMOutlineView.h"
#include "model/LGRAccount.h"
#include "register/LGRAccountsDocumentController.h"
#include "register/LGRAccountsListModel.h"
#include "register/LGRRegisterControls.h"

#include <QApplication>
#include <algorithm>
#include <QDataStream>
#include <QDialog>
#include <QDrag>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMainWindow>
#include <QMimeData>
#include <QMouseEvent>

// The writer and the reader of the drag data both use this key, so data of other formats is turned
// away before any decoding.
const QString LGRDraggedAccountDataType = QStringLiteral("com.orlix.ledgerwick.draggedaccountdata");

namespace {

// Written first in the data and compared first on reading. A change to the layout of the data
// needs a new value here.
constexpr quint32 dragFormat = 1;

} // namespace

// The null entry stands for the show/hide row between the two sides. With A and B visible and C
// hidden the list is A, B, null, C, so index 2 is the marker and anything after it is hidden.
QList<std::shared_ptr<LGRAccount>> LGRAccountsDragList(LGRAccountsDocument& document)
{
    QList<std::shared_ptr<LGRAccount>> list = document.accounts_Visible();
    list.append(nullptr);
    list.append(document.accounts_Hidden());
    return list;
}

QMimeData* LGRAccountsDragData(const QList<std::shared_ptr<LGRAccount>>& accounts)
{
    // A null entry would be the marker, which has no identity to write.
    if (accounts.isEmpty() || accounts.contains(nullptr))
        return nullptr;
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    // The reader takes the values in exactly this order and these widths: format, process id,
    // count, then creator and number for each account.
    stream << dragFormat << static_cast<qint64>(QCoreApplication::applicationPid())
           << static_cast<quint32>(accounts.size());
    for (const auto& account : accounts)
        stream << account->idee().creator << account->idee().number;
    auto* data = new QMimeData;
    data->setData(LGRDraggedAccountDataType, bytes);
    return data;
}

// Returns null unless the whole of the data is well formed, came from this process and names
// accounts of this document.
std::shared_ptr<LGRAccount> LGRDraggedAccount(LGRAccountsDocument& document, const QMimeData* data)
{
    if (!data || !data->hasFormat(LGRDraggedAccountDataType))
        return nullptr;
    const QByteArray bytes = data->data(LGRDraggedAccountDataType);
    QDataStream stream(bytes);
    quint32 format = 0, count = 0;
    qint64 pid = 0;
    stream >> format >> pid >> count;
    // The count is bounded before the loop, so a damaged value cannot keep it running. An empty
    // drag is refused as well.
    if (stream.status() != QDataStream::Ok || format != dragFormat || pid != QCoreApplication::applicationPid()
        || count == 0 || count > 100000)
        return nullptr;
    std::shared_ptr<LGRAccount> first;
    for (quint32 i = 0; i < count; ++i) {
        UIID idee;
        stream >> idee.creator >> idee.number;
        if (stream.status() != QDataStream::Ok)
            return nullptr;
        // Every identity must name an account of this document; only the first moves.
        auto account = document.accountWithIdee(idee);
        if (!account || !document.accounts_All().contains(account))
            return nullptr;
        if (!first)
            first = account;
    }
    // Bytes left over after the counted identities mean the data does not match its own count, so
    // it is refused.
    return stream.atEnd() ? first : nullptr;
}

// Turns a target into the gap where the account would go, counted before the account is taken out,
// or nothing when the drop is refused or would change nothing.
std::optional<int> LGRValidateAccountsDrop(
    LGRAccountsDocument& document, const std::shared_ptr<LGRAccount>& account, const LGRAccountsDropTarget& target)
{
    const auto list = LGRAccountsDragList(document);
    const int d = static_cast<int>(list.indexOf(account));
    // The null test matters because a null account would otherwise be found at the marker's index.
    if (!account || d < 0)
        return std::nullopt;
    if (target.ontoRow) {
        const int t = target.index;
        if (t < 0 || t >= list.size())
            return std::nullopt;
        // An account that is not authenticated takes no drop onto its row. The marker has no
        // account to ask, so a drop onto it passes and lands first among the hidden ones.
        if (list.at(t) && !list.at(t)->authenticated())
            return std::nullopt;
        // Onto a row means directly after it, so the account's own row and the row just before it
        // would leave the order as it is.
        if (d == t || d == t + 1)
            return std::nullopt;
        return t + 1;
    }
    const int i = target.index;
    // The gaps run from 0 to the list's size. Those at d and d + 1 lie on either side of the
    // dragged account: for the account at index 1, gaps 1 and 2 both leave it in place.
    if (i < 0 || i > list.size() || i == d || i == d + 1)
        return std::nullopt;
    return i;
}

// Moves the account in the document's three lists and stores the result. On failure it returns
// false with the lists, the hidden flag and the modified date as they were.
bool LGRPerformAccountsDrop(
    LGRAccountsDocument& document, const std::shared_ptr<LGRAccount>& account, int childIndex, bool* crossed)
{
    if (crossed)
        *crossed = false;
    QList<std::shared_ptr<LGRAccount>> list = LGRAccountsDragList(document);
    const int d = static_cast<int>(list.indexOf(account));
    if (!account || d < 0 || childIndex < 0 || childIndex > list.size() || childIndex == d || childIndex == d + 1)
        return false;
    sqlite3* db = document.database();
    if (!db)
        return false;

    // These are copies, taken before the references below are cleared and refilled, because they
    // are what a failed write is undone from.
    const LGRAccountList accountsBefore = document.accountsList();
    const LGRAccountList visibleBefore = document.accounts_Visible();
    const LGRAccountList hiddenBefore = document.accounts_Hidden();
    const bool hiddenBeforeFlag = account->hidden();
    const double modifiedBefore = account->modifiedDate();

    list.removeAt(d);
    // Taking the account out shifts later gaps down by one. In A, B, null, C, moving A to gap 3
    // leaves B, null, C and inserts at 2, giving B, null, A, C, so A becomes hidden.
    list.insert(d < childIndex ? childIndex - 1 : childIndex, account);
    LGRAccountList& all = document.accountsList();
    LGRAccountList& visible = document.accounts_Visible();
    LGRAccountList& hidden = document.accounts_Hidden();
    all.clear();
    visible.clear();
    hidden.clear();
    bool pastMarker = false;
    // Splits the combined list again at the marker. The marker itself enters none of the
    // document's lists.
    for (const auto& item : std::as_const(list)) {
        if (!item) {
            pastMarker = true;
            continue;
        }
        all.append(item);
        (pastMarker ? hidden : visible).append(item);
    }
    const bool nowHidden = hidden.contains(account);
    const bool changedSide = nowHidden != hiddenBeforeFlag;
    if (changedSide)
        account->setHidden(nowHidden);

    // The hidden flag, the modified date and the order are written under one savepoint, and the
    // first failing write ends the work with false. The flag and date are written only when the
    // account changed sides.
    const bool ok = QKWithSavepoint(db, "accountsDrop", [&] {
        if (changedSide
            && !(account->writeHiddenExcludedDisabledToSQLite3(db) && account->updateModifiedDateWithSQLite3(db)))
            return false;
        return document.writeAccountsOrderToSQLite3(db);
    });
    if (!ok) {
        all = accountsBefore;
        visible = visibleBefore;
        hidden = hiddenBefore;
        account->setHidden(hiddenBeforeFlag);
        account->setModifiedDate(modifiedBefore);
        return false;
    }
    // Set only after the writes succeeded, so a caller never sees a crossing for a move that was
    // undone.
    if (crossed)
        *crossed = changedSide;
    return true;
}

// ---- The drawer's list --------------------------------------------------------------------------------------------

LGRAccountsDrawerDragDrop::LGRAccountsDrawerDragDrop(LGRAccountsDocumentController* controller)
    : QObject(controller)
    , m_controller(controller)
{
    VELMOutlineView* outline = controller->controls()->accountsDrawer_Accounts_Outline();
    m_viewport = outline->viewport();
    m_viewport->setAcceptDrops(true);
    // An item view receives its mouse and drop events on the viewport, so the filter goes there
    // and not on the outline.
    m_viewport->installEventFilter(this);
}

// Blocks both starting and accepting a drag while a modal widget is active or a dialog that is a
// direct child of the window is visible.
bool LGRAccountsDrawerDragDrop::sheetOrModalUp() const
{
    if (QApplication::activeModalWidget())
        return true;
    QMainWindow* window = m_controller->window();
    if (!window)
        return false;
    const auto dialogs = window->findChildren<QDialog*>(Qt::FindDirectChildrenOnly);
    return std::any_of(dialogs.begin(), dialogs.end(), [](QDialog* dialog) { return dialog->isVisible(); });
}

// The top and bottom quarters of a row mean the gaps beside it and the middle means the row
// itself. For a row 20 high starting at y 40, the quarter is 5 and the bottom is 59: up to 44 is
// above, 45 to 53 is onto, from 54 is below. Empty space means the end of the list.
LGRAccountsDropTarget LGRAccountsDrawerDragDrop::targetAt(const QPoint& point) const
{
    VELMOutlineView* outline = m_controller->controls()->accountsDrawer_Accounts_Outline();
    const QModelIndex index = outline->indexAt(point);
    if (!index.isValid())
        return { m_controller->accountsListModel()->rowCount(), false };
    const QRect rect = outline->visualRect(index);
    // At least one pixel, so that very low rows still have an edge above.
    const int quarter = std::max(1, rect.height() / 4);
    if (point.y() < rect.top() + quarter)
        return { index.row(), false };
    if (point.y() >= rect.bottom() - quarter)
        return { index.row() + 1, false };
    return { index.row(), true };
}

bool LGRAccountsDrawerDragDrop::startDrag(const QList<int>& rows)
{
    LGRAccountsDocument* document = m_controller->document();
    LGRAccountsListModel* model = m_controller->accountsListModel();
    if (rows.isEmpty() || sheetOrModalUp())
        return false;
    QList<std::shared_ptr<LGRAccount>> accounts;
    for (int row : rows) {
        auto account = model->accountAtRow(row);
        if (!account)
            return false; // the show/hide row is never dragged
        accounts.append(account);
    }
    QMimeData* data = LGRAccountsDragData(accounts);
    if (!data)
        return false;
    // No save or sync may rewrite the lists while the drag is under way.
    document->setCanSaveOrSync(false);
    auto* drag = new QDrag(m_controller->controls()->accountsDrawer_Accounts_Outline());
    drag->setMimeData(data);
    // Runs until the drag ends, so a drop on this list is handled inside this call, while saving
    // is still held off. No return may come between the two setCanSaveOrSync calls.
    drag->exec(Qt::MoveAction);
    document->setCanSaveOrSync(true);
    return true;
}

bool LGRAccountsDrawerDragDrop::drop(const QMimeData* data, const LGRAccountsDropTarget& target)
{
    LGRAccountsDocument* document = m_controller->document();
    if (sheetOrModalUp())
        return false;
    const auto account = LGRDraggedAccount(*document, data);
    const auto childIndex = LGRValidateAccountsDrop(*document, account, target);
    if (!childIndex)
        return false;
    // Comes after the target is accepted, so a refused drop leaves a pending save alone, and
    // before the lists change.
    m_controller->cancelPendingSaveOrSync();
    QKErrorController* errors = QKErrorController::errorControllerForCurrentThread();
    const QKErrorItem scope = errors->beginErrorScopeDetails(QStringLiteral("accountsDrop"));
    bool crossed = false;
    const bool ok = LGRPerformAccountsDrop(*document, account, *childIndex, &crossed);
    errors->endErrorScope(scope);
    if (!ok) {
        if (errors->hasActualErrors())
            errors->displayErrorsForParentWindow(m_controller->window());
        m_controller->AccountsList_Redraw();
        return false;
    }
    const auto current = m_controller->currentAccount();
    // If the current account is now hidden while hidden accounts are not shown, they are shown so
    // that its row stays in the list.
    if (current && current->hidden() && !m_controller->showHiddenAccounts())
        m_controller->toggleHiddenAccounts();
    m_controller->documentDidChange();
    m_controller->AccountsList_Redraw();
    Q_EMIT accountsReordered();
    return true;
}

bool LGRAccountsDrawerDragDrop::eventFilter(QObject* watched, QEvent* event)
{
    // The list is not asked for its viewport here, nor the controller for anything but what a person's press, drag or
    // drop needs: while the window is destroyed (its controller first) the viewport still sends events.
    if (!m_viewport || watched != m_viewport.data())
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // The press is only remembered and still goes on to the outline, which handles it as
        // usual.
        m_pressed = mouse->button() == Qt::LeftButton;
        m_pressPoint = mouse->position().toPoint();
        break;
    }
    case QEvent::MouseButtonRelease:
        m_pressed = false;
        break;
    case QEvent::MouseMove: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (!m_pressed || !(mouse->buttons() & Qt::LeftButton)
            || (mouse->position().toPoint() - m_pressPoint).manhattanLength() < QApplication::startDragDistance())
            break;
        // Cleared before the drag starts, so further moves of the same press do not start another
        // one.
        m_pressed = false;
        const QModelIndex index
            = m_controller->controls()->accountsDrawer_Accounts_Outline()->indexAt(m_pressPoint);
        if (!index.isValid())
            break;
        startDrag({ index.row() });
        return true;
    }
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        // A drag enter event is a kind of drag move event in Qt, so one cast serves both.
        auto* drag = static_cast<QDragMoveEvent*>(event);
        LGRAccountsDocument* document = m_controller->document();
        const auto account = sheetOrModalUp() ? nullptr : LGRDraggedAccount(*document, drag->mimeData());
        if (account && LGRValidateAccountsDrop(*document, account, targetAt(drag->position().toPoint()))) {
            drag->setDropAction(Qt::MoveAction);
            drag->accept();
        } else if (event->type() == QEvent::DragEnter && account) {
            // A drag begins over its own row, where no drop is valid, and Qt sends no moves to a
            // widget that refused the enter.
            drag->accept(); // moves inside the list may still find a place
        } else {
            drag->ignore();
        }
        return true;
    }
    case QEvent::Drop: {
        auto* dropEvent = static_cast<QDropEvent*>(event);
        if (drop(dropEvent->mimeData(), targetAt(dropEvent->position().toPoint()))) {
            dropEvent->setDropAction(Qt::MoveAction);
            dropEvent->accept();
        } else {
            dropEvent->ignore();
        }
        // Handled here whether or not it was accepted, so the outline's own drop handling does not
        // run too.
        return true;
    }
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
