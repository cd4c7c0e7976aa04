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
// (LGRRegisterRoom::decide), and gives them: the lists' column sharing takes the widths it is given. It decides again
// whenever what it rests on changes (accounts, entries, the window, fonts, date form, shown columns), and leaves the
// widths standing where the new decision would cut or uncut nothing. The divider rests on the register's needs over
// every account, so that another account, a search or another view move it no more than their rows ask. A divider
// the person dragged is kept with the document for the window width, fonts, date form and shown columns it was
// dragged at, and only there.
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
    // Whether Fit Columns to Window would give the layout back to the program: a width the person gave one of the
    // list's shown columns differs from the width the list gives it, or a divider drag stands.
    bool fitWouldChange(const QHeaderView* header) const;
    // The window's events: a drag of the divider beside the drawer is the person's wish for its width; a double-click
    // on it gives the divider back to the program.
    void windowEvent(QEvent* event);
    bool dividerIsDragged() const { return m_dividerDragged; }
    // What the room rests on changed beside the lists' rows (a column hidden or shown): the room is decided afresh,
    // as at a new start.
    void renew();
    // Where the register's columns over every account's entries are measured: given the register shown, its columns'
    // needs over them (none: the register's own), and whether the document has an entry.
    void measureOverAllAccounts(std::function<QList<LGRColumnNeed>(const QTreeView* shown, bool* any)> over);
    // Where the person's divider widths are kept with the document: the width dragged for what it was dragged at (-1:
    // none), and the keeping of one (-1: forgotten).
    struct Drags {
        std::function<int(const QString& dragFor)> kept;
        std::function<void(const QString& dragFor, int width)> keep;
    };
    void keepDragsIn(Drags drags);
    // What a divider drag is kept for in a window of that width, the drawer open or not: the person's and the screen's
    // choices (the window's width, the fonts, the date form, the register's shown columns), not the names or entries
    // the lists show.
    QString dragFor(int window, bool drawerOpen) const;
    // Whether a width the person dragged the divider to stands for the window as it is now.
    bool dividerDragStands() const;
    // The divider goes back to the program's place for the window as it is now.
    void forgetDividerDrag();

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
    // Keeps the register's needs over every account's entries the divider rests on, with its parts as the entries
    // show them (another view's bar of buttons moves it no more than its rows do).
    void keepSteady();
    // The width the person dragged the divider to for a window of that width (-1: none).
    int draggedDivider(int window, bool drawerOpen) const;

    // The register's needs over every account's entries, each column at least as wide as the shown register's.
    LGRRegisterRoom::List overAllAccounts(const QTreeView* shown, const LGRRegisterRoom::List& own) const;

    std::function<QList<LGRColumnNeed>(const QTreeView*, bool*)> m_overAllAccounts;
    LGRRegisterRoom::List m_steady;
    int m_steadyParts = 0;
    int m_steadyPartsWhole = 0;
    Drags m_drags;
    // The widths given last, standing until a decision would cut or uncut something.
    LGRRegisterRoom::Answer m_given;

    LGRRegisterControls* m_controls;
    bool m_applying = false;
    bool m_again = false;
    int m_held = 0;
    bool m_askedWhileHeld = false;
    bool m_dividerDragged = false;
    int m_drawerWidthAtPress = 0;
};
