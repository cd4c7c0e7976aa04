#pragma once

#include "register/LGRRegisterRoom.h"

#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>
#include <utility>

class LGRRegisterControls;
struct LGRColumnNeed;
class QEvent;
class QHeaderView;
class QTreeView;

// The one owner of the register window's room. It gathers what the room depends on (the window's width, the lists'
// column needs in the fonts in use, the widths the person dragged: columns and the drawer's divider), decides the
// drawer's width and every column's width of the register's list and of the drawer's in one pass
// (LGRRegisterRoom::decide), and gives them: the lists' column sharing takes the widths it is given. Of earlier
// accounts and views it keeps the register's needs the divider's place is decided from, and the place decided for
// each window width, fonts, date form and shown columns, kept with the document: accounts, entries and reopenings
// move no divider, and the same window, fonts, date form and shown columns give the same widths whatever led there.
class LGRRegisterLayout : public QObject {
    Q_OBJECT
public:
    explicit LGRRegisterLayout(LGRRegisterControls* controls);

    // The list's columns are given their widths by this layout from now on.
    void own(QTreeView* list);
    // Decides and gives the widths now; once again when asked while it gives them.
    void apply();
    // What the decision rests on, for a window of that width with the drawer open or not.
    LGRRegisterRoom::Inputs inputs(int window, bool drawerOpen) const;
    LGRRegisterRoom::Answer answer() const;
    // The drawer's width in a window wide enough for every name: the width a window widens by when the drawer opens.
    int drawerWholeWidth() const;
    // Whether Fit Columns to Window would change the list's columns: a width the person gave one of its shown columns
    // differs from the width the list gives it.
    bool fitWouldChange(const QHeaderView* header) const;
    // The window's events: a drag of the divider beside the drawer is the person's wish for its width.
    void windowEvent(QEvent* event);
    bool dividerIsDragged() const { return m_dividerDragged; }
    // What the room rests on changed beside the lists' rows (a column hidden or shown): the divider's place is decided
    // anew, as at a new start.
    void renew();
    // Where the register's columns over every account's entries are measured: given the register shown, its columns'
    // needs over them (none: the register's own), and whether the document has an entry.
    void measureOverAllAccounts(std::function<QList<LGRColumnNeed>(const QTreeView* shown, bool* any)> over);
    // Where the divider's places are kept with the document: whether it has accounts yet (none: nothing is placed),
    // the width kept for what a place was decided for (-1: none), and the keeping of a width decided.
    struct Places {
        std::function<bool()> hasAccounts;
        std::function<int(const QString& placeFor)> kept;
        std::function<void(const QString& placeFor, int width)> keep;
    };
    void keepPlacesIn(Places places);
    // What the divider's place is decided for in a window of that width, the drawer open or not: the person's and the
    // screen's choices (the window's width, the fonts, the date form, the register's shown columns), not the names or
    // entries the lists show.
    QString placeFor(int window, bool drawerOpen) const;

    // While a view is set up in several steps (its columns shown one by one, its rows given, its selection put back),
    // the widths are decided once, when the last hold ends, rather than at each step.
    class Hold {
    public:
        explicit Hold(LGRRegisterLayout* layout);
        ~Hold();
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;

    private:
        QPointer<LGRRegisterLayout> m_layout;
    };

private:
    // The register's list the room is decided for: the one shown, or the entry list while its page shows none.
    QTreeView* registerList() const;
    // The least the register's own parts take now (its page), and its bar of buttons with their pictures.
    std::pair<int, int> registerPartsNow() const;
    // The register's columns as the decision sees them, with the margins of the page they lie on.
    LGRRegisterRoom::List registerColumns(const QTreeView* list) const;
    // The columns of a list as the decision sees them (the one seam to the lists' column needs), needing what `over`
    // says in place of the list's own rows where it is given.
    LGRRegisterRoom::List columnsOf(
        const QTreeView* list, bool drawer, const QList<LGRColumnNeed>* over = nullptr) const;
    // Keeps the register's needs over every account the divider's place rests on, as they stand when the window's
    // width, the fonts, the date form, the drawer's names or the register's shown columns change (or the document's
    // first entry comes), and not as rows come and go (another account, a search, another view, a new entry), so that
    // the divider stays put.
    void keepSteady();
    // Decides the divider's place afresh for what it has not been placed for yet, once the document has accounts and
    // the steady needs are measured, and keeps it with the document once the window has settled on it.
    void keepPlace(bool settled = false);

    // The register's needs over every account's entries, each column at least as wide as the shown register's.
    // Whether they are whole (measured over every account, or the shown register has its rows) is told by `whole`.
    // Whether the document was measured at all (it has no entry yet, or they were read) is told by `measured`.
    LGRRegisterRoom::List overAllAccounts(
        const QTreeView* shown, const LGRRegisterRoom::List& own, bool* whole, bool* measured) const;

    std::function<QList<LGRColumnNeed>(const QTreeView*, bool*)> m_overAllAccounts;
    LGRRegisterRoom::List m_steady;
    int m_steadyParts = 0;
    int m_steadyPartsWhole = 0;
    QString m_steadyFor;
    bool m_steadyHasRows = false;
    // The steady needs were measured over the document as it stands (with its entries, or it has none yet).
    bool m_steadyMeasured = false;
    Places m_places;
    bool m_placePending = false;

    LGRRegisterControls* m_controls;
    bool m_applying = false;
    bool m_again = false;
    int m_held = 0;
    bool m_askedWhileHeld = false;
    bool m_dividerDragged = false;
    int m_drawerWidthAtPress = 0;
};
