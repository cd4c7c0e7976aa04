#include "register/LGRRegisterLayout.h"

#include "foundation/LGRSharedDateFormatters.h"
#include "foundation/QKDateFormatter.h"
#include "interface/views/LGRColumnNeeds.h"
#include "interface/views/LGRColumnWidths.h"
#include "interface/views/QKDrawer.h"
#include "interface/views/VELMOutlineView.h"
#include "preferences/LGRPreferences.h"
#include "register/LGRAccountEntryOutlineView.h"
#include "register/LGRAccountEntryOutlineViewController.h"
#include "register/LGRAccountsDocumentController.h"
#include "register/LGRRegisterControls.h"

#include <QAbstractItemView>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLayout>
#include <QMainWindow>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStackedWidget>
#include <QStyle>
#include <QTimer>

#include <algorithm>
#include <tuple>
#include <utility>

namespace {

// A name keeps its first word, and no more than about this many average letters of it, before its list scrolls.
constexpr int registerLettersKept = 8;
// Short of room, a name of the register gives way to an ellipsis after about this many letters before it scrolls.
constexpr int registerLettersLeast = 2;
// The register's description keeps about this many average letters before the other names give way.
constexpr int restLettersReadable = 14;
// The room a list cell leaves around its text.
constexpr int registerCellMargins = 10;

int verticalBarBeside(const QAbstractScrollArea* list)
{
    const QScrollBar* bar = list->verticalScrollBar();
    if (!bar || list->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOff)
        return 0;
    if (list->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOn)
        return bar->sizeHint().width();
    // A bar shown as needed comes once the rows are more than the list's height holds, which the list finds out only
    // when it next lays itself out: told from its rows, the room is the same before and after.
    if (const auto* view = qobject_cast<const QAbstractItemView*>(list); view && view->model()) {
        const int rows = view->model()->rowCount(view->rootIndex());
        const bool needed
            = rows > 0 && qint64(rows) * std::max(1, view->sizeHintForRow(0)) > view->viewport()->height();
        return needed ? bar->sizeHint().width() : 0;
    }
    return bar->isVisibleTo(list) ? bar->sizeHint().width() : 0;
}

int acrossMargins(const QMargins& margins)
{
    return margins.left() + margins.right();
}

// The width a column's title takes in the header, in the header's bold font (a selected row's columns are marked so).
int titleWidth(const QHeaderView* header, int column)
{
    const QString title = header->model() ? header->model()->headerData(column, Qt::Horizontal).toString() : QString();
    QFont font = header->font();
    font.setBold(true);
    const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    return title.isEmpty() ? 0 : QFontMetrics(font).horizontalAdvance(title) + 2 * margin + 2;
}

// A title cut to its first letters and an ellipsis, as the header draws it where its column is narrower (with the
// sort mark beside the title of the column sorted by).
int shortTitleWidth(const QHeaderView* header, int column)
{
    const QString title = header->model() ? header->model()->headerData(column, Qt::Horizontal).toString() : QString();
    if (title.isEmpty())
        return 0;
    QFont font = header->font();
    font.setBold(true);
    const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    const int mark = header->isSortIndicatorShown() && header->sortIndicatorSection() == column
        ? header->style()->pixelMetric(QStyle::PM_HeaderMarkSize, nullptr, header) + margin
        : 0;
    return QFontMetrics(font).horizontalAdvance(title.left(2) + QChar(0x2026)) + 2 * margin + mark + 2;
}

// Whether a register's column shows accounts' names: a transfer's other account in To/From, each entry's account in
// All Accounts' Account.
bool namesAccounts(const QTreeView* list, int column)
{
    const QString identifier
        = list->model()->headerData(column, Qt::Horizontal, LGRRegisterRoles::ColumnIdentifier).toString();
    return identifier == QLatin1String("toFrom") || identifier == QLatin1String("account");
}

} // namespace

LGRRegisterLayout::LGRRegisterLayout(LGRRegisterControls* controls)
    : QObject(controls)
    , m_controls(controls)
{
}

void LGRRegisterLayout::own(QTreeView* list)
{
    LGRColumnWidths::setDecider(list->header(), [this] { apply(); });
    if (LGRColumnNeeds* needs = LGRColumnNeeds::of(list))
        connect(needs, &LGRColumnNeeds::changed, this, &LGRRegisterLayout::apply, Qt::UniqueConnection);
}

QTreeView* LGRRegisterLayout::registerList() const
{
    if (auto* shown = qobject_cast<QTreeView*>(m_controls->shownList()))
        if (shown == m_controls->entryList_Outline() || shown == m_controls->reconcileList_Outline()
            || shown == m_controls->allAccountsList_Outline())
            return shown;
    return m_controls->entryList_Outline();
}

LGRRegisterRoom::List LGRRegisterLayout::columnsOf(
    const QTreeView* list, bool drawer, const QList<LGRColumnNeed>* over) const
{
    LGRRegisterRoom::List room;
    if (!list || !list->model())
        return room;
    const QHeaderView* header = list->header();
    const LGRColumnNeeds* needs = LGRColumnNeeds::of(list);
    const QFont font = drawer ? LGRAccountsDocumentController::accountsListFont()
                              : LGRAccountsDocumentController::regularTableFont();
    QFont bold = font;
    bold.setBold(true); // as a selected row draws a name
    const QFontMetrics boldMetrics(bold);
    const int eightLetters = registerLettersKept * boldMetrics.averageCharWidth() + registerCellMargins;
    // An ellipsis after a name's first letters, what a name of the register gives way to before it scrolls.
    const int firstLetters
        = boldMetrics.horizontalAdvance(QString(registerLettersLeast, QLatin1Char('n')) + QChar(0x2026))
        + registerCellMargins;
    const int fewestLetters = LGRColumnWidths::fewestLetters * QFontMetrics(font).averageCharWidth();
    const int mark = list->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, list) + registerCellMargins;
    for (int column = 0; column < header->count(); ++column) {
        const LGRColumnNeed need = over ? over->value(column) : (needs ? needs->need(column) : LGRColumnNeed());
        LGRRegisterRoom::Column shown;
        shown.hidden = header->isSectionHidden(column);
        shown.dragged = LGRColumnWidths::personWidth(header, column);
        switch (need.holds) {
        case LGRColumnWidths::Holds::other:
            // A mark: its check box, or its title where that is wider.
            shown.kind = LGRRegisterRoom::Kind::other;
            shown.whole = std::max({ titleWidth(header, column), mark, header->minimumSectionSize() });
            break;
        case LGRColumnWidths::Holds::value:
        case LGRColumnWidths::Holds::figure:
            shown.kind = need.holds == LGRColumnWidths::Holds::value ? LGRRegisterRoom::Kind::value
                                                                     : LGRRegisterRoom::Kind::figure;
            // What its rows show, with its title whole or at its first letters.
            shown.whole = std::max({ need.rows, need.title, header->minimumSectionSize() });
            shown.least = std::max(
                { need.rows, std::min(need.title, shortTitleWidth(header, column)), header->minimumSectionSize() });
            break;
        case LGRColumnWidths::Holds::rest:
        case LGRColumnWidths::Holds::name:
            shown.kind = LGRRegisterRoom::Kind::name;
            // The register's description alone gives way first, down to about fourteen letters, and takes what is
            // left once every name is whole; the drawer's names are names like the register's.
            shown.rest = need.holds == LGRColumnWidths::Holds::rest && !drawer;
            if (shown.rest)
                shown.readable = restLettersReadable * QFontMetrics(font).averageCharWidth();
            // Its widest name whole, as a selected row draws it.
            shown.whole = drawer ? std::max(m_controls->accountNameWholeWidth(), need.title) : need.widest;
            // Its first word, and no more than about eight average letters of it; a column with no name yet (its
            // title alone) a few letters, never less than the header lets a column be.
            shown.least
                = std::max({ std::min(need.firstWord, (drawer ? m_controls->besideAccountNames() : 0) + eightLetters),
                    std::min(shown.whole, fewestLetters), header->minimumSectionSize() });
            // An ellipsis after its first letters (a drawer's name beside its picture).
            shown.floor = std::max(
                std::min(shown.least, (drawer ? m_controls->besideAccountNames() : 0) + firstLetters),
                header->minimumSectionSize());
            // The letters that tell a drawer's name from the others of the drawer, and an account's name in a
            // register (a transfer's To/From, All Accounts' Account) from the document's other accounts.
            if (drawer)
                shown.apart = std::min(shown.whole, m_controls->accountNamesApartWidth());
            else if (namesAccounts(list, column))
                shown.apart = std::min(shown.whole, m_controls->registerNamesApartWidth(font));
            break;
        }
        room.columns.append(shown);
    }
    room.around = 2 * list->frameWidth() + verticalBarBeside(list);
    return room;
}

std::pair<int, int> LGRRegisterLayout::registerPartsNow() const
{
    // Read from a window that stands, as the drawer's parts are (inputs()).
    const QWidget* central = m_controls->window()->centralWidget();
    if (!central || !m_controls->window()->isVisible())
        return { 0, 0 };
    const int least = central->minimumSizeHint().width();
    // The bar of buttons with their pictures: its own width beside the page's margins.
    const QLayout* page = central->layout();
    const int whole
        = page && page->count() > 0 ? page->itemAt(0)->sizeHint().width() + acrossMargins(page->contentsMargins()) : 0;
    return { least, whole };
}

LGRRegisterRoom::List LGRRegisterLayout::registerColumns(const QTreeView* list) const
{
    LGRRegisterRoom::List columns = columnsOf(list, false);
    if (const QWidget* central = m_controls->window()->centralWidget(); central && central->layout())
        columns.around += acrossMargins(central->layout()->contentsMargins());
    return columns;
}

LGRRegisterRoom::Inputs LGRRegisterLayout::inputs(int window, bool drawerOpen) const
{
    LGRRegisterRoom::Inputs in;
    QMainWindow* main = m_controls->window();
    in.window = window;
    in.drawerOpen = drawerOpen;
    in.separator = main->style()->pixelMetric(QStyle::PM_DockWidgetSeparatorExtent, nullptr, main);
    QKDrawer* drawer = m_controls->accountsDrawer();
    VELMOutlineView* accounts = m_controls->accountsDrawer_Accounts_Outline();
    // While the person drags the divider, the width it is at is the wish.
    if (m_dividerDragged)
        in.drawerDragged = drawer->width();
    else if (const auto stored = static_cast<int>(LGRPreferences::sharedPreferences()->accountsDrawerWidth());
             stored > 0)
        in.drawerDragged = stored;
    // The parts' least widths are read from a window that stands: asked of a hidden window, its content's minimum is
    // kept by Qt as it is then and not asked again until the window shows, which would open it at that minimum.
    const bool shown = main->isVisible();
    in.drawerParts = shown ? drawer->widget()->minimumSizeHint().width() : 0;
    // Squeezed, a drawer's name keeps an ellipsis beside its picture, as a selected row draws it.
    QFont accountsBold = LGRAccountsDocumentController::accountsListFont();
    accountsBold.setBold(true);
    in.drawerNameFloor = m_controls->besideAccountNames()
        + std::max(accounts->header()->minimumSectionSize(),
            QFontMetrics(accountsBold).horizontalAdvance(QStringLiteral(" ") + QChar(0x2026)) + 2);
    in.drawer = columnsOf(accounts, true);
    in.drawer.around += acrossMargins(drawer->widget()->layout()->contentsMargins())
        + acrossMargins(m_controls->m_drawerContent->layout()->contentsMargins());
    std::tie(in.registerParts, in.registerPartsWhole) = registerPartsNow();
    in.register_ = registerColumns(registerList());
    // Placed before for this window, these fonts, date form and shown columns, the divider stays there.
    if (m_places.kept && m_places.hasAccounts && m_places.hasAccounts())
        in.placed = m_places.kept(placeFor(window, drawerOpen));
    // The divider's place rests on the register's parts as they stood with its steady needs: another view's bar of
    // buttons (the schedules') moves it no more than its rows do.
    if (!m_steady.columns.isEmpty()) {
        in.steady = m_steady;
        in.registerParts = m_steadyParts;
        in.registerPartsWhole = m_steadyPartsWhole;
    }
    return in;
}

LGRRegisterRoom::Answer LGRRegisterLayout::answer() const
{
    return LGRRegisterRoom::decide(inputs(m_controls->window()->width(), m_controls->accountsDrawerIsOpen()));
}

int LGRRegisterLayout::drawerWholeWidth() const
{
    // In a window as wide as any screen, the drawer takes what its names and balances ask, or the width dragged.
    return LGRRegisterRoom::decide(inputs(1 << 16, true)).drawer;
}

bool LGRRegisterLayout::fitWouldChange(const QHeaderView* header) const
{
    if (!header || !LGRColumnWidths::hasPersonWidths(header))
        return false;
    LGRRegisterRoom::Inputs in = inputs(m_controls->window()->width(), m_controls->accountsDrawerIsOpen());
    const bool drawer = header == m_controls->accountsDrawer_Accounts_Outline()->header();
    LGRRegisterRoom::List& list = drawer ? in.drawer : in.register_;
    const LGRRegisterRoom::Answer now = LGRRegisterRoom::decide(in);
    for (LGRRegisterRoom::Column& column : list.columns)
        column.dragged = -1;
    const LGRRegisterRoom::Answer fitted = LGRRegisterRoom::decide(in);
    return drawer ? now.drawerColumns != fitted.drawerColumns : now.registerColumns != fitted.registerColumns;
}

void LGRRegisterLayout::renew()
{
    m_steadyFor.clear();
    apply();
}

void LGRRegisterLayout::measureOverAllAccounts(std::function<QList<LGRColumnNeed>(const QTreeView*, bool*)> over)
{
    m_overAllAccounts = std::move(over);
}

void LGRRegisterLayout::keepPlacesIn(Places places)
{
    m_places = std::move(places);
}

QString LGRRegisterLayout::placeFor(int window, bool drawerOpen) const
{
    QString place = QString::number(window) + QLatin1Char('|') + QString::number(drawerOpen) + QLatin1Char('|')
        + LGRAccountsDocumentController::regularTableFont().key() + QLatin1Char('|')
        + LGRAccountsDocumentController::accountsListFont().key() + QLatin1Char('|')
        + LGRSharedDateFormatter()->stringFromDateNumber(20881231);
    // The entries' columns the register shows, in their order.
    if (const QTreeView* list = m_controls->entryList_Outline(); list && list->model()) {
        place += QLatin1Char('|') + list->font().key();
        const QHeaderView* header = list->header();
        for (int visual = 0; visual < header->count(); ++visual) {
            const int column = header->logicalIndex(visual);
            if (!header->isSectionHidden(column))
                place += QLatin1Char('|')
                    + list->model()->headerData(column, Qt::Horizontal, LGRRegisterRoles::ColumnIdentifier).toString();
        }
    }
    return place;
}

LGRRegisterRoom::List LGRRegisterLayout::overAllAccounts(
    const QTreeView* shown, const LGRRegisterRoom::List& own, bool* whole, bool* measured) const
{
    bool any = false;
    const QList<LGRColumnNeed> needs = m_overAllAccounts ? m_overAllAccounts(shown, &any) : QList<LGRColumnNeed>();
    // A document with no entry yet is no measure: its first entry is.
    *measured = !needs.isEmpty();
    if (needs.isEmpty()) {
        *whole = shown && shown->model() && shown->model()->rowCount() > 0;
        *measured = *whole;
        return own;
    }
    *whole = any;
    const LGRRegisterRoom::List over = columnsOf(shown, false, &needs);
    if (over.columns.size() != own.columns.size())
        return own;
    // The columns as the shown register has them (hidden, dragged), each as wide as its widest text of any account.
    LGRRegisterRoom::List steady = own;
    for (qsizetype c = 0; c < steady.columns.size(); ++c) {
        LGRRegisterRoom::Column& column = steady.columns[c];
        const LGRRegisterRoom::Column& widest = over.columns.at(c);
        if (column.kind != widest.kind)
            continue;
        column.whole = std::max(column.whole, widest.whole);
        column.least = std::max(column.least, widest.least);
        column.floor = std::max(column.floor, widest.floor);
    }
    return steady;
}

void LGRRegisterLayout::keepSteady()
{
    // The divider's place rests on an account's entries whichever view is shown: the reconciling, the schedules and
    // All Accounts move it no more than rows do.
    QTreeView* list = m_controls->entryList_Outline();
    if (!list || !list->model())
        return;
    // The register's own parts as its entries show them: another view, with a bar of buttons of its own, keeps those
    // of the entries.
    const bool registerShown = m_controls->shownList() == list || m_steadyPartsWhole == 0;
    const auto [partsNow, partsWholeNow] = registerPartsNow();
    const int parts = registerShown ? partsNow : m_steadyParts;
    const int partsWhole = registerShown ? partsWholeNow : m_steadyPartsWhole;
    // What the divider's place rests on: the window's width, the fonts and the date form the lists are measured in
    // (the entries' font as the register has taken it: a new font is asked for before the lists have it), the
    // register's bar of buttons with their pictures, and the drawer's names.
    QString placeFor = QString::number(m_controls->window()->width()) + QLatin1Char('|') + QString::number(partsWhole)
        + QLatin1Char('|') + QString::number(m_controls->accountsDrawerIsOpen()) + QLatin1Char('|')
        + LGRAccountsDocumentController::regularTableFont().key() + QLatin1Char('|') + list->font().key()
        + QLatin1Char('|') + LGRAccountsDocumentController::accountsListFont().key() + QLatin1Char('|')
        + LGRSharedDateFormatter()->stringFromDateNumber(20881231);
    for (const LGRRegisterRoom::Column& column : columnsOf(m_controls->accountsDrawer_Accounts_Outline(), true).columns)
        if (column.kind == LGRRegisterRoom::Kind::name)
            placeFor
                += QLatin1Char('|') + QString::number(column.whole) + QLatin1Char('/') + QString::number(column.least);
    if (placeFor == m_steadyFor && m_steadyHasRows)
        return;
    // Until the needs are whole (a window not yet given its rows, a document with no entry yet), they are asked
    // again, and the place decided anew once they are.
    bool whole = false;
    bool measured = false;
    LGRRegisterRoom::List steady = overAllAccounts(list, registerColumns(list), &whole, &measured);
    if (placeFor == m_steadyFor && !whole && (m_steadyMeasured || !measured))
        return;
    // A document without entries yet places the divider as one whose names will come: each name of the register
    // asks the most a first word asks, so that the entries to come find their first words' room beside the drawer.
    if (measured && !whole) {
        QFont bold = LGRAccountsDocumentController::regularTableFont();
        bold.setBold(true);
        const int firstWordMost = registerLettersKept * QFontMetrics(bold).averageCharWidth() + registerCellMargins;
        for (LGRRegisterRoom::Column& column : steady.columns)
            if (column.kind == LGRRegisterRoom::Kind::name && !column.hidden) {
                column.least = std::max(column.least, firstWordMost);
                column.whole = std::max(column.whole, column.least);
            }
    }
    m_steadyFor = placeFor;
    m_steadyHasRows = whole;
    m_steadyMeasured = measured;
    m_steady = std::move(steady);
    m_steadyParts = parts;
    m_steadyPartsWhole = partsWhole;
}

void LGRRegisterLayout::keepPlace(bool settled)
{
    // A document without accounts has no place yet: its first account places the divider. Nor is a place decided
    // from needs not yet measured over the document (a window still being given its rows).
    if (!m_places.keep || !m_places.hasAccounts || !m_places.hasAccounts() || !m_steadyMeasured
        || !m_controls->accountsDrawerIsOpen() || m_controls->accountsDrawer_Accounts_Outline()->model() == nullptr
        || m_controls->accountsDrawer_Accounts_Outline()->model()->rowCount() == 0)
        return;
    const int window = m_controls->window()->width();
    const QString place = placeFor(window, true);
    if (m_places.kept && m_places.kept(place) > 0)
        return;
    // Until then it is decided afresh each time, as at a new start; it is kept once the window has settled on it (a
    // drawer opening, a font changing, a window resized by its manager pass several states in one turn), the next
    // time the program waits for events.
    if (!settled) {
        if (!std::exchange(m_placePending, true))
            QTimer::singleShot(0, this, [this] {
                m_placePending = false;
                if (m_held > 0 || m_applying || !m_controls->window()->isVisible())
                    return apply();
                keepSteady();
                keepPlace(true);
            });
        return;
    }
    // Decided afresh from the steady needs, as at a new start: the person's drag stands over it, not in it.
    LGRRegisterRoom::Inputs in = inputs(window, true);
    in.placed = -1;
    in.drawerDragged = -1;
    m_places.keep(place, LGRRegisterRoom::decide(in).drawer);
}

LGRRegisterLayout::Hold::Hold(LGRRegisterLayout* layout)
    : m_layout(layout)
{
    if (m_layout)
        ++m_layout->m_held;
}

LGRRegisterLayout::Hold::~Hold()
{
    if (!m_layout || --m_layout->m_held > 0)
        return;
    if (std::exchange(m_layout->m_askedWhileHeld, false))
        m_layout->apply();
}

void LGRRegisterLayout::apply()
{
    if (m_held > 0) {
        m_askedWhileHeld = true;
        return;
    }
    if (m_applying) {
        m_again = true;
        return;
    }
    // A hidden window has no room to share yet; it is shared when the window shows (its first resize).
    if (!m_controls->window()->isVisible())
        return;
    m_applying = true;
    keepSteady();
    keepPlace();
    // Giving widths lays the lists out again, which asks once more; the answer settles at once, as it depends only on
    // what it is given.
    for (int round = 0; round < 3; ++round) {
        m_again = false;
        const LGRRegisterRoom::Answer room = answer();
        QKDrawer* drawer = m_controls->accountsDrawer();
        if (m_controls->accountsDrawerIsOpen()) {
            // While the person drags the divider it stops at its stops under the hand, not only once let go.
            const int least = m_dividerDragged ? room.drawerLeast : room.drawerNarrowest;
            const int most = m_dividerDragged ? std::max(least, room.drawerMost) : QWIDGETSIZE_MAX;
            if (drawer->minimumWidth() != least)
                drawer->setMinimumWidth(least);
            if (drawer->maximumWidth() != most)
                drawer->setMaximumWidth(most);
            if (!m_dividerDragged && drawer->width() != room.drawer) {
                m_controls->window()->resizeDocks({ drawer }, { room.drawer }, Qt::Horizontal);
                // The window lays its parts out now rather than on its next turn, so that the drawer and the
                // register are first drawn at the widths given.
                if (QLayout* parts = m_controls->window()->layout())
                    parts->activate();
            }
            LGRColumnWidths::giveWidths(m_controls->accountsDrawer_Accounts_Outline()->header(), room.drawerColumns);
        }
        if (QTreeView* list = registerList()) {
            LGRColumnWidths::giveWidths(list->header(), room.registerColumns);
        }
        if (!m_again)
            break;
    }
    m_applying = false;
}

void LGRRegisterLayout::windowEvent(QEvent* event)
{
    QMainWindow* window = m_controls->window();
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        // A press on the window itself, beside its parts, is on the divider between the register and the drawer.
        m_dividerDragged = m_controls->accountsDrawerIsOpen()
            && !window->childAt(static_cast<QMouseEvent*>(event)->position().toPoint());
        m_drawerWidthAtPress = m_controls->accountsDrawer()->width();
        if (m_dividerDragged)
            apply();
        break;
    case QEvent::MouseButtonRelease:
        // The width the person dragged the drawer to is its width from now on, within what keeps every figure whole;
        // a press that moved nothing leaves the width given before.
        if (std::exchange(m_dividerDragged, false) && m_controls->accountsDrawerIsOpen()
            && m_controls->accountsDrawer()->width() != m_drawerWidthAtPress) {
            const int wish = m_controls->accountsDrawer()->width();
            LGRRegisterRoom::Inputs in = inputs(window->width(), true);
            in.drawerDragged = wish;
            const int width = LGRRegisterRoom::decide(in).drawer;
            LGRPreferences::sharedPreferences()->setAccountsDrawerWidth(static_cast<float>(width));
        }
        apply();
        break;
    case QEvent::Resize:
    case QEvent::LayoutRequest:
        apply();
        break;
    default:
        break;
    }
}
