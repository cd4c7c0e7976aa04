#pragma once

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <memory>
#include <optional>

class LGRAccount;
class LGRAccountsDocument;
class LGRAccountsDocumentController;
class QMimeData;

// The accounts drawer orders and hides accounts by dragging. The drag list is the visible accounts, one marker (a
// null entry, the show/hide row), then the hidden accounts; the drawer's rows are a prefix of it, so a row number is
// a position in the list.
QList<std::shared_ptr<LGRAccount>> LGRAccountsDragList(LGRAccountsDocument& document);

// The drag carries the accounts' identities and this process's id under a private type. Identities are looked up
// again on the drop, so stale or foreign data names no account and is refused.
extern const QString LGRDraggedAccountDataType;
// None when the list is empty or holds the marker.
QMimeData* LGRAccountsDragData(const QList<std::shared_ptr<LGRAccount>>& accounts);
// The first dragged account, when the data is ours, from this process, and names accounts of the document.
std::shared_ptr<LGRAccount> LGRDraggedAccount(LGRAccountsDocument& document, const QMimeData* data);

// Where the drop lands: between rows at a root index, or onto a row (which moves the account just below it).
struct LGRAccountsDropTarget {
    int index = -1;
    bool ontoRow = false;
};
// The child index the account goes to, or none when the drop is refused (no change, a locked target row, the
// whole list, an unknown account).
std::optional<int> LGRValidateAccountsDrop(
    LGRAccountsDocument& document, const std::shared_ptr<LGRAccount>& account, const LGRAccountsDropTarget& target);
// Moves the account to the child index of the drag list: the document's lists, the hidden flag when it crossed the
// marker, and the stored order and flag in one savepoint. On failure the lists and the flag are put back and the
// errors are in the thread's collector. crossed tells whether the account changed sides.
bool LGRPerformAccountsDrop(LGRAccountsDocument& document, const std::shared_ptr<LGRAccount>& account, int childIndex,
    bool* crossed = nullptr);

// Drag and drop on the drawer's account list, attached from outside: an event filter on the list's viewport starts
// drags and answers drops. The document's save/sync gate is held while a drag is under way.
class LGRAccountsDrawerDragDrop : public QObject {
    Q_OBJECT
public:
    explicit LGRAccountsDrawerDragDrop(LGRAccountsDocumentController* controller);

    // The target a point of the viewport names: the upper or lower quarter of a row is between rows, the rest onto
    // the row; below the last row the end of the list.
    LGRAccountsDropTarget targetAt(const QPoint& viewportPoint) const;
    // Starts a drag of the rows (Qt's drag loop); false when refused.
    bool startDrag(const QList<int>& rows);
    // The drop as the list receives it; true when the order changed.
    bool drop(const QMimeData* data, const LGRAccountsDropTarget& target);
    // Whether a sheet is attached to the register window or a modal window is up (drags and drops are refused).
    bool sheetOrModalUp() const;

Q_SIGNALS:
    // After a performed drop (the Account menu's Show list follows the order).
    void accountsReordered();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    LGRAccountsDocumentController* m_controller;
    // The drawer list's viewport, watched; compared without asking the list, which may be going away.
    QPointer<QWidget> m_viewport;
    QPoint m_pressPoint;
    bool m_pressed = false;
};
