#include "interface/views/LGRColumnWidths.h"

#include "interface/views/LGRColumnNeeds.h"

#include "foundation/LGRSharedDateFormatters.h"
#include "foundation/QKDateFormatter.h"
#include "foundation/QKNSDateAdditions.h"
#include "interface/views/VELMNSTableHeaderView.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHash>
#include <QHeaderView>
#include <QPointer>
#include <QScreen>
#include <QScrollBar>
#include <QSet>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTimer>
#include <QTreeView>
#include <algorithm>
#include <iterator>
#include <map>
#include <utility>

namespace {

// The room a list cell leaves around its text (the style's text margins, the kit's capsule padding) besides the text.
constexpr int cellMargins = 10;

// What a window keeps around a list asking it for room at most (its other content beside the list, its frame).
constexpr int windowAround = 120;

const char* const sharingName = "LGRColumnSharing";

class ColumnSharing : public QObject {
public:
    ColumnSharing(QAbstractItemView* view, QHeaderView* header, LGRColumnWidths::Rule rule)
        : QObject(header)
        , view(view)
        , viewObject(view)
        , header(header)
        , rule(std::move(rule))
    {
        setObjectName(QLatin1String(sharingName));
        // The columns' needs are kept as the rows change; they are read here, never the rows.
        kept = LGRColumnNeeds::keep(view, header, { this->rule.holds, this->rule.samples });
        header->setStretchLastSection(false);
        // Where the list must scroll sideways, its figures stay whole at its right edge (in a list that holds them).
        if (auto* kitHeader = qobject_cast<VELMNSTableHeaderView*>(header))
            kitHeader->setHeldColumns([holds = this->rule.holds](int column) {
                return holds && holds(column) == LGRColumnWidths::Holds::figure;
            });
        // A name narrowed below its text shows an ellipsis in its title rather than the title cut at its edges.
        header->setTextElideMode(Qt::ElideRight);
        for (QTimer* timer : { &measuring, &laying }) {
            timer->setSingleShot(true);
            timer->setInterval(0);
        }
        // Once per turn of the event loop however many rows changed.
        connect(&measuring, &QTimer::timeout, this, [this] {
            measure();
            layOut();
        });
        connect(&laying, &QTimer::timeout, this, &ColumnSharing::layOut);
        view->viewport()->installEventFilter(this);
        view->installEventFilter(this);
        header->viewport()->installEventFilter(this);
        connect(header, &QHeaderView::sectionResized, this, [this](int column, int old, int size) {
            if (adjusting)
                return;
            // A column hidden gives its room to the others at once.
            if (size == 0) {
                laying.start();
                return;
            }
            // The edge the hand holds follows it: the columns on its left stand where they are and the names on its
            // right give or take the difference. Nothing is laid out anew while the hand holds the edge.
            if (holding && old > 0) {
                followHand(column, old, size - old);
                return;
            }
            // A column the person sized (a double-click on its edge) stands as given; any other change is the rule's
            // to mend, unless the list gives its columns the person's widths itself.
            if (pressed || this->rule.programWidthsAreGiven)
                person.insert(column, size);
            if (pressed) {
                firm.insert(column);
                draggedNow.insert(column);
            }
            laying.start();
        });
        connect(header, &QHeaderView::sectionCountChanged, &measuring, qOverload<>(&QTimer::start));
        connect(header, &QHeaderView::sortIndicatorChanged, &measuring, qOverload<>(&QTimer::start));
        connect(kept, &LGRColumnNeeds::changed, &measuring, qOverload<>(&QTimer::start));
        if (QAbstractItemModel* model = view->model()) {
            // A column coming in has its width at once, before the list is drawn with it.
            const auto now = [this] {
                measure();
                layOut();
            };
            connect(model, &QAbstractItemModel::columnsInserted, this, now);
            connect(model, &QAbstractItemModel::columnsRemoved, this, now);
        }
        // Such a list's columns stand at the widths it gave them so far.
        if (this->rule.programWidthsAreGiven)
            for (int column = 0; column < header->count(); ++column)
                person.insert(column, header->sectionSize(column));
        measure();
        layOut();
    }

    static ColumnSharing* of(const QHeaderView* header)
    {
        return header ? header->findChild<ColumnSharing*>(QLatin1String(sharingName), Qt::FindDirectChildrenOnly)
                      : nullptr;
    }

    int personWidth(int column) const { return person.value(column, -1); }
    int wholeWidth()
    {
        // Rows come in since they were last measured are measured now.
        if (measuring.isActive() || (kept && kept->changePending())) {
            measuring.stop();
            measure();
            layOut();
        }
        return whole;
    }

    int leastWidth()
    {
        wholeWidth();
        return leastColumns;
    }

    void setPersonWidth(int column, int width)
    {
        if (width > 0) {
            person.insert(column, width);
            firm.insert(column);
        } else {
            person.remove(column);
            firm.remove(column);
        }
        layOut();
    }

    void setDecider(std::function<void()> decide)
    {
        decider = std::move(decide);
        layOut();
    }

    void give(const QList<int>& widths)
    {
        if (!view)
            return;
        adjusting = true;
        int shown = 0;
        for (int column = 0; column < header->count() && column < widths.size(); ++column) {
            if (header->isSectionHidden(column) || widths.at(column) <= 0)
                continue;
            if (header->sectionResizeMode(column) != QHeaderView::Interactive)
                header->setSectionResizeMode(column, QHeaderView::Interactive);
            if (header->sectionSize(column) != widths.at(column))
                header->resizeSection(column, widths.at(column));
            shown += widths.at(column);
        }
        // Columns that fit the list again show from its left edge.
        if (shown <= view->viewport()->width() && view->horizontalScrollBar()->value() != 0)
            view->horizontalScrollBar()->setValue(0);
        adjusting = false;
    }

    void forget()
    {
        person.clear();
        firm.clear();
        layOut();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::Resize:
            // The columns follow the list's width at once: a list drawn right after its window was laid out (a
            // drawer given its width) shows them shared already.
            if (watched != header->viewport() && !adjusting)
                layOut();
            break;
        case QEvent::Show:
            // A list that asks its window for room asks before the window is laid out with it.
            if (watched == viewObject && rule.asksWindowForRoom)
                layOut();
            else if (watched != header->viewport())
                laying.start();
            break;
        case QEvent::FontChange:
            if (watched == viewObject)
                measuring.start();
            break;
        case QEvent::Hide:
            if (watched == viewObject && rule.asksWindowForRoom) {
                auto* widget = static_cast<QWidget*>(watched);
                if (widget->minimumWidth() != 0)
                    widget->setMinimumWidth(0);
            }
            break;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            if (watched == header->viewport()) {
                pressed = true;
                holding = event->type() == QEvent::MouseButtonPress;
            }
            break;
        case QEvent::MouseButtonRelease:
            if (watched == header->viewport()) {
                pressed = false;
                holding = false;
                forgetUnmovedColumns();
                keepGivenNameWidths();
            }
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    LGRColumnWidths::Holds holds(int column) const
    {
        return rule.holds ? rule.holds(column) : LGRColumnWidths::Holds::other;
    }

    // A column's right edge moved by the hand `by` pixels: the names right of the edge give way (the nearest first,
    // down to their first letters) or take the room it gives up (the nearest), so that the columns left of the edge
    // stand and the figures stay where they are. Where the names on its right can give no more, the edge of a list
    // whose widths another decides stops there, unless the list scrolls sideways already: then it scrolls further.
    void followHand(int column, int old, int by)
    {
        const bool scrolled = header->length() - by > view->viewport()->width();
        QList<int> right;
        for (int visual = header->visualIndex(column) + 1; visual < header->count(); ++visual) {
            const int logical = header->logicalIndex(visual);
            const LGRColumnWidths::Holds kind = holds(logical);
            if (!header->isSectionHidden(logical)
                && (kind == LGRColumnWidths::Holds::name || kind == LGRColumnWidths::Holds::rest))
                right.append(logical);
        }
        adjusting = true;
        // The names that give way are the list's to lay out again once the hand lets go; only the column held is
        // the person's.
        const auto giveTo = [this](int logical, int width) { header->resizeSection(logical, width); };
        if (by > 0) {
            int wanted = by;
            // As far as the list lays its names out once the hand lets go: a list whose widths another decides
            // brings its names down to their first letters, its own to the width they keep.
            const int floor = decider ? firstLettersWidth() : readableWidth();
            for (const int logical : std::as_const(right)) {
                const int gives = std::min(wanted, std::max(0, header->sectionSize(logical) - floor));
                if (gives > 0)
                    giveTo(logical, header->sectionSize(logical) - gives);
                wanted -= gives;
                if (wanted == 0)
                    break;
            }
            // A list laid out on its own lets the row grow: once let go, the names give way to the person's width
            // or the list scrolls sideways, as for any width the person gives.
            if (wanted > 0 && !scrolled && decider)
                header->resizeSection(column, header->sectionSize(column) - wanted);
        } else if (by < 0 && !right.isEmpty()) {
            giveTo(right.first(), header->sectionSize(right.first()) - by);
        }
        adjusting = false;
        // What the column was before the hand took it, to go back to where the hand leaves it as it was.
        if (!heldFrom.contains(column))
            heldFrom.insert(column, { old, person.value(column, -1), firm.contains(column) });
        person.insert(column, header->sectionSize(column));
        firm.insert(column);
        draggedNow.insert(column);
    }

    // A column the hand let go at the width it took it at is as it was: the person sized nothing.
    void forgetUnmovedColumns()
    {
        for (auto it = heldFrom.cbegin(); it != heldFrom.cend(); ++it) {
            if (header->sectionSize(it.key()) != it->width)
                continue;
            draggedNow.remove(it.key());
            if (it->person > 0)
                person.insert(it.key(), it->person);
            else
                person.remove(it.key());
            if (!it->firm)
                firm.remove(it.key());
        }
        heldFrom.clear();
    }

    // A name the hand dragged past its stop (the others at their first letters, the figures in view) is as wide as
    // the list gave it, not as far as the hand went: it is that width from now on, on any screen.
    void keepGivenNameWidths()
    {
        const QSet<int> dragged = std::exchange(draggedNow, {});
        if (!dragged.isEmpty() && !decider)
            laying.start();
        if (!decider || dragged.isEmpty() || !header)
            return;
        decider();
        for (const int column : dragged)
            if (const LGRColumnWidths::Holds kind = holds(column);
                (kind == LGRColumnWidths::Holds::name || kind == LGRColumnWidths::Holds::rest)
                && person.contains(column) && !header->isSectionHidden(column))
                person.insert(column, header->sectionSize(column));
    }

    // What the columns need, as the list keeps them: a value's or figure's widest text (with the texts it keeps room
    // for), a name's widest.
    void measure()
    {
        needs.clear();
        shownNeeds.clear();
        const QAbstractItemModel* model = view ? view->model() : nullptr;
        measured = model ? model->columnCount() : -1;
        if (!model || !kept)
            return;
        const QList<LGRColumnNeed> all = kept->needs();
        for (int column = 0; column < all.size(); ++column) {
            const LGRColumnNeed& need = all.at(column);
            if (need.holds == LGRColumnWidths::Holds::other)
                continue;
            shownNeeds.insert(column, need.widest);
            needs.insert(column, std::max(need.widest, need.samples));
        }
    }

    // An ellipsis after a name's first two letters, as a selected row draws it: the least a name of a list whose
    // widths another decides gives way to.
    int firstLettersWidth() const
    {
        QFont bold = view->font();
        bold.setBold(true);
        return std::max(header->minimumSectionSize(),
            QFontMetrics(bold).horizontalAdvance(QStringLiteral("nn") + QChar(0x2026)) + cellMargins);
    }

    // The least a name gives way to: a few letters.
    int floorWidth() const
    {
        return std::max(header->minimumSectionSize(),
            QFontMetrics(view->font()).averageCharWidth() * LGRColumnWidths::fewestLetters);
    }

    // The width a name keeps before the list scrolls sideways: enough letters to read it by; a list that keeps none
    // gives its names way to the header's least rather than scrolling.
    int readableWidth() const
    {
        if (rule.readableWidth)
            return std::max(header->minimumSectionSize(), rule.readableWidth());
        if (rule.readableLetters <= 0)
            return header->minimumSectionSize();
        return std::max(floorWidth(), QFontMetrics(view->font()).averageCharWidth() * rule.readableLetters);
    }

    void layOut()
    {
        if (!view || !view->model())
            return;
        // A column come in since the rows were read is read before it is given a width.
        if (measured != view->model()->columnCount())
            measure();
        // A list whose widths another decides asks it, and takes the widths it gives (giveWidths).
        if (decider) {
            decider();
            return;
        }
        adjusting = true;
        struct Name {
            int column;
            int wanted;
            int least;
            bool firm; // the person sized it: it gives way only after the others have
        };
        // The names the rule sizes, and the columns the person sized (a value only down to what it shows).
        QList<Name> names;
        qsizetype rest = -1; // the rest among the names
        bool givenRest = false; // the rest stands at the width the person gave it
        int fixed = 0;
        int askedOfWindow = 0; // the columns with their names at a readable width, what a list asks of its window
        const int floor = floorWidth();
        const int readable = readableWidth();
        for (int column = 0; column < header->count(); ++column) {
            if (header->isSectionHidden(column))
                continue;
            const LGRColumnWidths::Holds kind = holds(column);
            // The rule gives every column it sizes its width; one it leaves alone keeps its own way (a stretched
            // column taking what the others leave).
            if (kind != LGRColumnWidths::Holds::other && header->sectionResizeMode(column) != QHeaderView::Interactive)
                header->setSectionResizeMode(column, QHeaderView::Interactive);
            const int given = person.value(column, -1);
            switch (kind) {
            case LGRColumnWidths::Holds::other:
                if (header->sectionResizeMode(column) == QHeaderView::Stretch)
                    break;
                fixed += given > 0 ? given : header->sectionSize(column);
                askedOfWindow += given > 0 ? given : header->sectionSize(column);
                if (given > 0)
                    header->resizeSection(column, given);
                break;
            case LGRColumnWidths::Holds::value:
            case LGRColumnWidths::Holds::figure: {
                if (given > 0 && firm.contains(column)) {
                    // Narrower than its widest possible text, down to what it shows; wider, as far as the figures
                    // keep their room.
                    const int shown = std::max(shownNeeds.value(column), floor / 2);
                    names.append({ column, std::max(given, shown), shown, true });
                    askedOfWindow += shown;
                    break;
                }
                const int width = std::max({ needs.value(column), given, floor / 2 });
                fixed += width;
                askedOfWindow += width;
                header->resizeSection(column, width);
                break;
            }
            case LGRColumnWidths::Holds::rest:
            case LGRColumnWidths::Holds::name: {
                const bool isRest = kind == LGRColumnWidths::Holds::rest && rest < 0 && !givenRest;
                if (given > 0 && firm.contains(column)) {
                    // The other names give way to it first; when the list has no room even then, it gives way too,
                    // down to a readable width, before a figure would leave the list. It comes back to its width
                    // when there is room again.
                    names.append({ column, given, std::min(given, readable), true });
                    askedOfWindow += std::min(given, readable);
                    givenRest = givenRest || isRest;
                    break;
                }
                if (isRest)
                    rest = names.size();
                const int wanted = given > 0 ? given : std::max(needs.value(column), floor);
                names.append({ column, wanted, std::min(wanted, readable), false });
                askedOfWindow += std::min(wanted, readable);
                break;
            }
            }
        }
        const int room = view->viewport()->width() - fixed;
        int least = 0;
        int wanted = 0;
        QList<int> widths;
        QList<int> extras;
        for (const Name& name : names) {
            least += name.least;
            wanted += name.wanted;
            widths.append(name.wanted);
            extras.append(name.wanted - name.least);
        }
        if (rest >= 0) {
            // Every other name whole while the rest keeps its readable width; the rest takes what is left.
            const int othersWanted = wanted - names.at(rest).wanted;
            const int restLeast = names.at(rest).least;
            if (room >= othersWanted + restLeast) {
                widths[rest] = room - othersWanted;
            } else {
                // The rest keeps its readable width; the others give way (giveWay).
                extras[rest] = 0;
                const QList<int> shares = giveWay(names, extras, room - least);
                for (qsizetype n = 0; n < names.size(); ++n)
                    widths[n] = names.at(n).least + shares.at(n);
            }
        } else if (room >= wanted) {
            // Every name whole; what is left is shared among the names the person did not size, unless the person
            // sized the rest: then it stays where the person left it.
            const int left = room - wanted;
            QList<qsizetype> loose;
            for (qsizetype n = 0; n < names.size(); ++n)
                if (!names.at(n).firm)
                    loose.append(n);
            if (!givenRest && !loose.isEmpty())
                for (qsizetype i = 0; i < loose.size(); ++i)
                    widths[loose.at(i)] += left / static_cast<int>(loose.size()) + (i < left % loose.size() ? 1 : 0);
        } else {
            const QList<int> shares = giveWay(names, extras, room - least);
            for (qsizetype n = 0; n < names.size(); ++n)
                widths[n] = names.at(n).least + shares.at(n);
        }
        for (qsizetype n = 0; n < names.size(); ++n)
            if (header->sectionSize(names.at(n).column) != widths.at(n))
                header->resizeSection(names.at(n).column, widths.at(n));
        whole = fixed + wanted;
        leastColumns = askedOfWindow;
        // Columns that fit the list again show from its left edge: a list scrolled sideways while it was narrower
        // does not stay scrolled past its first columns.
        int shown = fixed;
        for (const int width : widths)
            shown += width;
        if (shown <= view->viewport()->width() && view->horizontalScrollBar()->value() != 0)
            view->horizontalScrollBar()->setValue(0);
        if (rule.asksWindowForRoom)
            askWindow(askedOfWindow);
        adjusting = false;
    }

    // Shares the room above the names' least widths: the names the person did not size give way first, the widest
    // brought down first; then those the person sized, likewise; below their least widths the list scrolls sideways.
    template <typename Names> static QList<int> giveWay(const Names& names, const QList<int>& extras, int budget)
    {
        budget = std::max(0, budget);
        QList<int> loose, held;
        int heldTotal = 0;
        for (qsizetype n = 0; n < names.size(); ++n) {
            loose.append(names.at(n).firm ? 0 : extras.at(n));
            held.append(names.at(n).firm ? extras.at(n) : 0);
            heldTotal += held.last();
        }
        if (budget >= heldTotal) {
            QList<int> shares = LGRColumnWidths::capWidest(loose, budget - heldTotal);
            for (qsizetype n = 0; n < shares.size(); ++n)
                shares[n] += held.at(n);
            return shares;
        }
        return LGRColumnWidths::capWidest(held, budget);
    }

    // Room for the columns at their least, as much of it as the screen has.
    void askWindow(int columns)
    {
        const auto* scrolling = qobject_cast<const QAbstractScrollArea*>(view.data());
        const int bar = scrolling && scrolling->verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff
            ? view->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, view)
            : 0;
        int least = view->isVisible() ? columns + 2 * view->frameWidth() + bar : 0;
        if (const QScreen* screen = view->screen() ? view->screen() : QGuiApplication::primaryScreen())
            least = std::min(least, screen->availableGeometry().width() - windowAround);
        if (view->minimumWidth() != least)
            view->setMinimumWidth(least);
    }

    QPointer<QAbstractItemView> view;
    // The view's identity for the event filter: the view may already be taken apart down to its widget when its last
    // events arrive, so it is never read as a view there.
    const QObject* viewObject;
    QHeaderView* header;
    LGRColumnWidths::Rule rule;
    QPointer<LGRColumnNeeds> kept;
    QHash<int, int> needs;
    // What a value or figure column shows now (its rows and title), without the texts it keeps room for besides.
    QHash<int, int> shownNeeds;
    int measured = -1; // the model's columns when the rows were read
    int whole = 0; // the columns' width with every name whole, at the last lay-out
    int leastColumns = 0; // the columns' width with the names at the width they keep, at the last lay-out
    QHash<int, int> person;
    // The columns the person sized (by the divider, or a kept layout): they stand while the others give way. A width
    // the list gives itself (a sheet's table) gives way like the list's own choice.
    QSet<int> firm;
    // The columns the hand sized since the mouse was pressed.
    QSet<int> draggedNow;
    QTimer measuring;
    QTimer laying;
    std::function<void()> decider;
    bool adjusting = false;
    bool pressed = false;
    // The hand holds an edge (pressed, not a double-click).
    bool holding = false;
    struct Before {
        int width;
        int person;
        bool firm;
    };
    QHash<int, Before> heldFrom;
};

} // namespace

namespace LGRColumnWidths {

int widthForTexts(const QFont& font, const QStringList& texts)
{
    QFont bold = font;
    bold.setBold(true);
    const QFontMetrics metrics(font), boldMetrics(bold);
    int widest = 0;
    for (const QString& text : texts)
        widest = std::max({ widest, metrics.horizontalAdvance(text), boldMetrics.horizontalAdvance(text) });
    return widest + cellMargins;
}

Rule byIdentifier(std::function<QString(int column)> identifierOf)
{
    Rule rule;
    rule.holds = [identifierOf](int column) {
        static const QHash<QString, Holds> kinds = { { "date", Holds::value }, { "check", Holds::value },
            { "type", Holds::value }, { "dateCreated", Holds::value }, { "dateModified", Holds::value },
            { "amount", Holds::figure }, { "deposit", Holds::figure }, { "debit", Holds::figure },
            { "balance", Holds::figure }, { "toFrom", Holds::name }, { "category", Holds::name },
            { "account", Holds::name }, { "notes", Holds::name }, { "description", Holds::rest } };
        return kinds.value(identifierOf(column), Holds::other);
    };
    rule.samples = [identifierOf](int column) {
        QStringList widest;
        if (identifierOf(column) != QLatin1String("date"))
            return widest;
        // A day of two digits in each month of a year, as months and weekdays differ in length.
        const auto formatter = LGRSharedDateFormatter();
        for (int month = 1; month <= 12; ++month)
            widest << formatter->stringFromDateNumber(20880020 + month * 100 + 8);
        return widest;
    };
    return rule;
}

void share(QAbstractItemView* view, QHeaderView* header, Rule rule)
{
    if (!view || !header)
        return;
    delete ColumnSharing::of(header);
    new ColumnSharing(view, header, std::move(rule));
}

int personWidth(const QHeaderView* header, int column)
{
    const ColumnSharing* sharing = ColumnSharing::of(header);
    return sharing ? sharing->personWidth(column) : -1;
}

int givenSectionSize(const QHeaderView* header, int column)
{
    if (!header)
        return 0;
    return std::max(personWidth(header, column), header->sectionSize(column));
}

void setPersonWidth(QHeaderView* header, int column, int width)
{
    if (ColumnSharing* sharing = ColumnSharing::of(header))
        sharing->setPersonWidth(column, width);
    else if (header && width > 0)
        header->resizeSection(column, width);
}

int wholeWidth(const QHeaderView* header)
{
    ColumnSharing* sharing = ColumnSharing::of(header);
    return sharing ? sharing->wholeWidth() : 0;
}

int leastWidth(const QHeaderView* header)
{
    ColumnSharing* sharing = ColumnSharing::of(header);
    return sharing ? sharing->leastWidth() : 0;
}

bool hasPersonWidths(const QHeaderView* header)
{
    if (!header)
        return false;
    for (int column = 0; column < header->count(); ++column)
        if (!header->isSectionHidden(column) && personWidth(header, column) > 0)
            return true;
    return false;
}

void forgetPersonWidths(QHeaderView* header)
{
    if (ColumnSharing* sharing = ColumnSharing::of(header))
        sharing->forget();
}

void setDecider(QHeaderView* header, std::function<void()> decide)
{
    if (ColumnSharing* sharing = ColumnSharing::of(header))
        sharing->setDecider(std::move(decide));
}

void giveWidths(QHeaderView* header, const QList<int>& widths)
{
    if (ColumnSharing* sharing = ColumnSharing::of(header))
        sharing->give(widths);
}

QList<int> capWidest(const QList<int>& extras, int budget)
{
    budget = std::max(0, budget);
    QList<int> sorted = extras;
    std::sort(sorted.begin(), sorted.end());
    for (qsizetype i = 0; i < sorted.size(); ++i) {
        const auto others = static_cast<int>(sorted.size() - i);
        if (sorted.at(i) * others > budget) {
            const int cap = budget / others;
            int leftOver = budget % others;
            QList<int> shares;
            for (const int extra : extras) {
                int share = std::min(extra, cap);
                if (extra > cap && leftOver > 0) {
                    ++share;
                    --leftOver;
                }
                shares.append(share);
            }
            return shares;
        }
        budget -= sorted.at(i);
    }
    return extras;
}

} // namespace LGRColumnWidths
