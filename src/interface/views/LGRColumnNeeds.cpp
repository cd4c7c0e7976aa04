#include "interface/views/LGRColumnNeeds.h"

#include "interface/views/VELMNSTableHeaderView.h"

#include <QAbstractItemDelegate>
#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QEvent>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QHeaderView>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTreeView>
#include <QVarLengthArray>
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <optional>
#include <unordered_map>

namespace {

const char* const needsName = "LGRColumnNeeds";
// The room a list cell leaves around its text besides the text (as LGRColumnWidths::widthForTexts counts it).
constexpr int textMargins = 10;
// How deep an outline's rows are read (the accounts drawer's folders hold accounts; an entry holds its split lines).
constexpr int deepestReadLevel = 3;
// The letters of a name's first word it keeps at most.
constexpr int firstWordLetters = 8;
// Stamps met in earlier resets are kept for rows that come back (another account shown and back), up to this many
// beyond the rows shown now.
constexpr qsizetype keptStampsBeyondShown = 250000;

// Whether a change of these roles of a model's cells may change what its rows need (no roles named: any). A box
// ticked, a colour or a tip leaves every text and its font as they were.
bool changesMeasures(const QList<int>& roles)
{
    return roles.isEmpty() || std::any_of(roles.cbegin(), roles.cend(), [](int role) {
        return role != Qt::CheckStateRole && role != Qt::ForegroundRole && role != Qt::BackgroundRole
            && role != Qt::ToolTipRole && role != Qt::StatusTipRole && role != Qt::WhatsThisRole;
    });
}

bool holdsName(LGRColumnWidths::Holds holds)
{
    return holds == LGRColumnWidths::Holds::name || holds == LGRColumnWidths::Holds::rest;
}

// The advances of the letters of one font in its regular and bold faces, the wider of the two: a text's width is
// the sum of its letters' (a pair kerned closer only narrows it). Texts in scripts whose letters join or combine
// are measured whole.
class LetterAdvances {
public:
    explicit LetterAdvances(const QFont& font)
        : m_regular(font)
        , m_bold(bolded(font))
        , m_regularWhole(font)
        , m_boldWhole(bolded(font))
    {
        m_latin.fill(-1);
    }

    // With widestDigits, each digit counts as the widest of the ten.
    int width(QStringView text, bool widestDigits = false)
    {
        qreal sum = 0;
        for (const QChar letter : text) {
            const char16_t code = letter.unicode();
            if (code < m_latin.size()) {
                if (widestDigits && code >= u'0' && code <= u'9') {
                    sum += widestDigit();
                    continue;
                }
                qreal& advance = m_latin[code];
                if (advance < 0)
                    advance = measured(letter);
                sum += advance;
                continue;
            }
            // Punctuation, currency signs and marks of their own (the ellipsis, the euro, the tick) stand alone.
            if (!(code >= 0x2000 && code < 0x2800))
                return whole(text);
            auto found = m_other.find(code);
            if (found == m_other.end())
                found = m_other.insert(code, measured(letter));
            sum += *found;
        }
        return static_cast<int>(std::ceil(sum - 0.01));
    }

    // A text's width as the list's own measure of a text gives it (what a list of a few rows reads).
    int exact(QStringView text) const
    {
        const QString copy = text.toString();
        return std::max(m_regularWhole.horizontalAdvance(copy), m_boldWhole.horizontalAdvance(copy));
    }

    // A letter's advance, or -1 for a letter of a script whose letters join or combine (its text is measured whole).
    qreal advance(QChar letter, bool widestDigits)
    {
        const char16_t code = letter.unicode();
        if (code < m_latin.size()) {
            if (widestDigits && code >= u'0' && code <= u'9')
                return widestDigit();
            qreal& advance = m_latin[code];
            if (advance < 0)
                advance = measured(letter);
            return advance;
        }
        if (!(code >= 0x2000 && code < 0x2800))
            return -1;
        auto found = m_other.find(code);
        if (found == m_other.end())
            found = m_other.insert(code, measured(letter));
        return *found;
    }

    qreal widestDigit()
    {
        if (m_widestDigit < 0)
            for (char16_t digit = u'0'; digit <= u'9'; ++digit)
                m_widestDigit = std::max(m_widestDigit, measured(QChar(digit)));
        return m_widestDigit;
    }

private:
    static QFont bolded(QFont font)
    {
        font.setBold(true);
        return font;
    }
    qreal measured(QChar letter) const
    {
        return std::max(m_regular.horizontalAdvance(letter), m_bold.horizontalAdvance(letter));
    }
    int whole(QStringView text) const
    {
        const QString copy = text.toString();
        return static_cast<int>(std::ceil(std::max(m_regular.horizontalAdvance(copy), m_bold.horizontalAdvance(copy))));
    }

    QFontMetricsF m_regular;
    QFontMetricsF m_bold;
    QFontMetrics m_regularWhole;
    QFontMetrics m_boldWhole;
    std::array<qreal, 0x250> m_latin;
    QHash<char16_t, qreal> m_other;
    qreal m_widestDigit = -1;
};

} // namespace

// The fonts the rows show in, and the room a name's cell takes beside its text (a picture, a capsule's padding), as
// found at the first name read in these fonts.
struct LGRColumnNeeds::Fonts {
    QFont viewFont;
    QList<std::pair<QFont, std::shared_ptr<LetterAdvances>>> advances;
    QHash<int, int> besideName; // by column, once found
    // The widths of the texts a model measures by key (a figure of so many digits, a category's name).
    struct Keyed {
        int whole = 0;
        int word = 0;
        int beside = 0;
        bool shown = false;
    };
    QHash<quint64, Keyed> keyed;
    // The keyed widths met last, by a few bits of their slot: most cells of a long list hit one of them without a
    // look-up in the hash (a list in date order meets each day's key row after row).
    struct Recent {
        quint64 slot = 0;
        Keyed widths;
        bool known = false;
    };
    std::array<Recent, 4096> recent;
    template <typename Measure> const Keyed& keyedOf(quint64 slot, const Measure& measure)
    {
        Recent& near = recent[slot % recent.size()];
        if (near.known && near.slot == slot)
            return near.widths;
        auto found = keyed.find(slot);
        if (found == keyed.end())
            found = keyed.insert(slot, measure());
        near = { slot, *found, true };
        return near.widths;
    }
    LetterAdvances& of(const QFont& font)
    {
        for (auto& [known, table] : advances)
            if (known == font)
                return *table;
        advances.append({ font, std::make_shared<LetterAdvances>(font) });
        return *advances.last().second;
    }
};

// What one top-level row (with its children) needs of each measured column: its widest text as drawn, and for a
// name its first word's. The values of the columns lie one after another in the columns' order, a name's two
// together.
struct LGRColumnNeeds::Row {
    QVarLengthArray<qint16, 24> values;
};

// The needs of every row met by its stamp, the values of a row one after another in one pool, found through a table
// of the stamps (open addressing; a free slot holds 0, so a stamp of 0 stands in as another).
struct LGRColumnNeeds::Known {
    explicit Known(int rowSize, quint64 shape = 0)
        : rowSize(rowSize)
        , shape(shape)
    {
    }

    static quint64 key(quint64 stamp) { return stamp ? stamp : 0x9e3779b97f4a7c15ULL; }

    // A stamp and where its row's values lie, side by side so that a look-up touches one place.
    struct Slot {
        quint64 stamp = 0;
        quint32 at = 0;
    };

    // Room for this many more stamps without the table more than half full, and their values.
    void reserveFor(qsizetype more)
    {
        pool.reserve(static_cast<size_t>((count + more) * rowSize));
        stampOf.reserve(static_cast<size_t>(count + more));
        if (!indexed)
            return;
        const qsizetype wanted = 2 * (count + more);
        if (qsizetype(slots.size()) >= wanted)
            return;
        qsizetype capacity = 1024;
        while (capacity < wanted)
            capacity *= 2;
        std::vector<Slot> old(static_cast<size_t>(capacity));
        old.swap(slots);
        for (const Slot& slot : old)
            if (slot.stamp)
                slots[find(slot.stamp)] = slot;
    }

    // The slot of a stamp: where it is, or the free slot it would take (its stamp then 0).
    size_t find(quint64 stamp) const
    {
        const size_t mask = slots.size() - 1;
        // The stamps are hashes already; their bits are spread once more against a model's own patterns.
        size_t slot = static_cast<size_t>((stamp * 0x9e3779b97f4a7c15ULL) >> 20) & mask;
        while (slots[slot].stamp && slots[slot].stamp != stamp)
            slot = (slot + 1) & mask;
        return slot;
    }

    // A new row's values, all 0, for the stamp in a free slot.
    qint16* add(size_t slot, quint64 stamp)
    {
        slots[slot] = { stamp, static_cast<quint32>(count) };
        return append(stamp);
    }

    // A table filled from nothing meets no stamp it knows: its rows are added without a look-up, and the table of
    // stamps is made when one is first looked up (index()).
    void startUnindexed()
    {
        indexed = false;
        slots = {};
    }
    qint16* append(quint64 stamp)
    {
        ++count;
        stampOf.push_back(stamp);
        pool.resize(pool.size() + static_cast<size_t>(rowSize), qint16(0));
        return pool.data() + (pool.size() - static_cast<size_t>(rowSize));
    }
    void index()
    {
        if (indexed)
            return;
        indexed = true;
        reserveFor(0);
        for (size_t row = 0; row < stampOf.size(); ++row) {
            // A stamp met twice keeps its first row.
            const size_t slot = find(stampOf[row]);
            if (!slots[slot].stamp)
                slots[slot] = { stampOf[row], static_cast<quint32>(row) };
        }
    }

    const qint16* values(quint32 row) const { return pool.data() + size_t(row) * size_t(rowSize); }

    // A row of another table kept in this one (once however often it is asked), and where it lies here.
    quint32 keep(const Known& other, quint32 row)
    {
        const quint64 stamp = other.stampOf[row];
        const size_t slot = find(stamp);
        if (!slots[slot].stamp) {
            const qint16* kept = other.values(row);
            std::copy(kept, kept + rowSize, add(slot, stamp));
        }
        return slots[slot].at;
    }

    int rowSize = 0;
    quint64 shape = 0;
    qsizetype count = 0;
    bool indexed = true;
    std::vector<Slot> slots;
    std::vector<qint16> pool;
    // Each row's stamp, by its place in the pool.
    std::vector<quint64> stampOf;
};

// Where each measured column's values lie in a row's needs, and how an outline indents its first column.
struct LGRColumnNeeds::Layout {
    QVarLengthArray<LGRColumnWidths::Holds, 16> kinds;
    QVarLengthArray<int, 16> offsets; // -1 for a column not measured
    // The columns left unmeasured while hidden: shown again, their rows are read again.
    QVarLengthArray<bool, 16> hidden;
    int size = 0;
    // Which columns are measured where: a row's needs kept under one shape are no use under another.
    quint64 shape = 0;
    const QTreeView* tree = nullptr;
    int treeColumn = -1;
    int indentation = 0;
    int decoration = 0;
    int indent(int column, int depth) const { return column == treeColumn ? decoration + depth * indentation : 0; }
};

LGRColumnNeeds::LGRColumnNeeds(QAbstractItemView* view, QHeaderView* header, Rule rule)
    : QObject(view)
    , m_view(view)
    , m_header(header)
    , m_rule(std::move(rule))
{
    setObjectName(QLatin1String(needsName));
    m_announce.setSingleShot(true);
    m_announce.setInterval(0);
    connect(&m_announce, &QTimer::timeout, this, &LGRColumnNeeds::changed);
    view->installEventFilter(this);
    if (header) {
        connect(header, &QHeaderView::sortIndicatorChanged, this, [this] {
            m_aggregateStale = true;
            m_announce.start();
        });
        connect(header, &QHeaderView::sectionCountChanged, this, [this] { noteChange(); });
        // A hidden column is shown by giving it its width again.
        connect(header, &QHeaderView::sectionResized, this, [this](int column) {
            if (shownSinceMeasured(column)) {
                m_known.reset();
                noteChange();
            }
        });
    }
    watchModel();
}

LGRColumnNeeds* LGRColumnNeeds::keep(QAbstractItemView* view, QHeaderView* header, Rule rule)
{
    if (!view)
        return nullptr;
    if (LGRColumnNeeds* kept = of(view)) {
        kept->m_rule = std::move(rule);
        kept->m_header = header;
        kept->remeasure();
        return kept;
    }
    return new LGRColumnNeeds(view, header, std::move(rule));
}

LGRColumnNeeds* LGRColumnNeeds::of(const QAbstractItemView* view)
{
    return view ? view->findChild<LGRColumnNeeds*>(QLatin1String(needsName), Qt::FindDirectChildrenOnly) : nullptr;
}

bool LGRColumnNeeds::eventFilter(QObject* watched, QEvent* event)
{
    // A view being destroyed is a list no longer (its destructors have run down to the widget's): it is left alone.
    const auto* view = qobject_cast<const QAbstractItemView*>(watched);
    if (view && view == m_view.data()) {
        if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
            remeasure();
        // A model given to the view after the needs were made is watched from then on.
        if (m_view && m_view->model() != m_model.data() && event->type() != QEvent::Destroy)
            watchModel();
    }
    return QObject::eventFilter(watched, event);
}

void LGRColumnNeeds::watchModel()
{
    for (const QMetaObject::Connection& connection : std::as_const(m_modelConnections))
        disconnect(connection);
    m_modelConnections.clear();
    m_model = m_view ? m_view->model() : nullptr;
    m_known.reset();
    noteChange();
    QAbstractItemModel* model = m_model.data();
    if (!model)
        return;
    // Whether the rows say a stamp of what they show: then every change is met by reading the rows not met before.
    const bool stamped = dynamic_cast<const LGRRowStamps*>(model) != nullptr;
    const auto all = [this] { noteChange(); };
    m_modelConnections << connect(model, &QAbstractItemModel::modelReset, this, all)
                       << connect(model, &QAbstractItemModel::layoutChanged, this, all)
                       << connect(model, &QAbstractItemModel::rowsMoved, this, all)
                       << connect(model, &QAbstractItemModel::columnsInserted, this, all)
                       << connect(model, &QAbstractItemModel::columnsRemoved, this, all)
                       << connect(model, &QAbstractItemModel::headerDataChanged, this, [this] {
                              m_aggregateStale = true;
                              m_announce.start();
                          });
    if (stamped) {
        m_modelConnections << connect(model, &QAbstractItemModel::rowsInserted, this, all)
                           << connect(model, &QAbstractItemModel::rowsRemoved, this, all)
                           << connect(model, &QAbstractItemModel::dataChanged, this,
                                  [this](const QModelIndex&, const QModelIndex&, const QList<int>& roles) {
                                      if (changesMeasures(roles))
                                          noteChange();
                                  });
        return;
    }
    // The top-level row a change lies under.
    const auto topRow = [](QModelIndex index) {
        while (index.parent().isValid())
            index = index.parent();
        return index.row();
    };
    const auto reread = [this](int first, int last) {
        if (m_allStale)
            return;
        for (int row = std::max(0, first); row <= last && row < m_rows.size(); ++row)
            m_rows[row] = std::make_shared<const Row>(readRow(row));
        m_aggregateStale = true;
        m_announce.start();
    };
    // Rows coming or going under a top-level row change that row alone; nothing is kept while every row is stale.
    const auto handledAbove = [this, topRow, reread](const QModelIndex& parent) {
        if (m_allStale)
            return true;
        if (!parent.isValid())
            return false;
        const int row = topRow(parent);
        reread(row, row);
        return true;
    };
    m_modelConnections << connect(model, &QAbstractItemModel::rowsInserted, this,
        [this, handledAbove](const QModelIndex& parent, int first, int last) {
            if (handledAbove(parent))
                return;
            for (int row = first; row <= last; ++row)
                m_rows.insert(row, std::make_shared<const Row>(readRow(row)));
            m_aggregateStale = true;
            m_announce.start();
        });
    m_modelConnections << connect(model, &QAbstractItemModel::rowsRemoved, this,
        [this, handledAbove](const QModelIndex& parent, int first, int last) {
            if (handledAbove(parent))
                return;
            if (first < 0 || last >= m_rows.size()) {
                noteChange();
                return;
            }
            m_rows.remove(first, last - first + 1);
            m_aggregateStale = true;
            m_announce.start();
        });
    m_modelConnections << connect(model, &QAbstractItemModel::dataChanged, this,
        [topRow, reread](const QModelIndex& topLeft, const QModelIndex& bottomRight, const QList<int>& roles) {
            if (!topLeft.isValid() || !bottomRight.isValid() || !changesMeasures(roles))
                return;
            reread(topRow(topLeft), topRow(bottomRight));
        });
}

void LGRColumnNeeds::noteChange()
{
    m_layout.reset();
    m_allStale = true;
    m_aggregateStale = true;
    m_announce.start();
}

void LGRColumnNeeds::remeasure()
{
    m_fonts.reset();
    m_known.reset();
    noteChange();
}

bool LGRColumnNeeds::shownSinceMeasured(int column) const
{
    return m_layout && m_header && column >= 0 && column < m_layout->hidden.size() && m_layout->hidden.at(column)
        && !m_header->isSectionHidden(column);
}

int LGRColumnNeeds::columnCount() const
{
    return m_model ? m_model->columnCount() : 0;
}

LGRColumnNeed LGRColumnNeeds::need(int column) const
{
    settle();
    return column >= 0 && column < m_needs.size() ? m_needs.at(column) : LGRColumnNeed();
}

QList<LGRColumnNeed> LGRColumnNeeds::needs() const
{
    settle();
    return m_needs;
}

void LGRColumnNeeds::settle() const
{
    if (!m_view || !m_model) {
        m_rows.clear();
        m_shownAt.clear();
        m_stamped = false;
        m_needs.clear();
        return;
    }
    // A font the list took without telling it (one of the application's for the list's kind) is met here: its rows
    // are read again in it.
    if (m_fonts && m_fonts->viewFont != m_view->font())
        const_cast<LGRColumnNeeds*>(this)->remeasure();
    // A column shown since its rows were read without it (by a header that said nothing of it) is read now.
    if (!m_allStale && m_layout)
        for (int column = 0; column < m_layout->hidden.size(); ++column)
            if (shownSinceMeasured(column)) {
                m_known.reset();
                m_layout.reset();
                m_allStale = true;
                break;
            }
    if (m_allStale) {
        m_allStale = false;
        m_aggregateStale = true;
        const auto* stamps = dynamic_cast<const LGRRowStamps*>(m_model.data());
        if (!stamps || !readStamped(*stamps))
            readAll();
    }
    if (m_aggregateStale) {
        m_aggregateStale = false;
        aggregate();
    }
}

void LGRColumnNeeds::readAll() const
{
    m_stamped = false;
    m_shownAt.clear();
    m_rows.clear();
    const int rows = m_model->rowCount();
    m_rows.reserve(rows);
    for (int row = 0; row < rows; ++row)
        m_rows.append(std::make_shared<const Row>(readRow(row)));
}

const LGRColumnNeeds::Layout& LGRColumnNeeds::layout() const
{
    if (m_layout)
        return *m_layout;
    auto made = std::make_shared<Layout>();
    const int columns = m_model ? m_model->columnCount() : 0;
    for (int column = 0; column < columns; ++column) {
        const LGRColumnWidths::Holds kind = m_rule.holds ? m_rule.holds(column) : LGRColumnWidths::Holds::other;
        // A hidden column's width is not drawn: it is measured once it is shown (a long list's hidden dates of
        // creation and change would otherwise each be formatted at every read).
        const bool hidden = kind != LGRColumnWidths::Holds::other && m_header && m_header->isSectionHidden(column);
        const bool measured = kind != LGRColumnWidths::Holds::other && !hidden;
        made->kinds.append(kind);
        made->hidden.append(hidden);
        made->offsets.append(measured ? made->size : -1);
        made->shape = (made->shape ^ quint64(measured ? made->size + 1 : 0)) * 0x9e3779b97f4a7c15ULL;
        if (measured)
            made->size += holdsName(kind) ? 2 : 1;
    }
    if (const auto* tree = qobject_cast<const QTreeView*>(m_view.data())) {
        made->tree = tree;
        made->treeColumn
            = tree->treePosition() >= 0 ? tree->treePosition() : (m_header ? m_header->logicalIndex(0) : 0);
        made->indentation = tree->indentation();
        made->decoration = tree->rootIsDecorated() ? tree->indentation() : 0;
    }
    m_layout = made;
    return *m_layout;
}

LGRColumnNeeds::Fonts& LGRColumnNeeds::fonts() const
{
    if (!m_fonts) {
        m_fonts = std::make_shared<Fonts>();
        m_fonts->viewFont = m_view->font();
    }
    return *m_fonts;
}

int LGRColumnNeeds::besideName(int column, const QModelIndex& index, int textWidth) const
{
    Fonts& fonts = this->fonts();
    auto found = fonts.besideName.find(column);
    if (found != fonts.besideName.end())
        return *found;
    // The room the list's cell takes beside its text, as a selected row draws it (a kit list styles the cell as
    // selected: bold, a capsule, a picture beside the name).
    int room = textMargins;
    if (QAbstractItemDelegate* delegate = m_view->itemDelegateForIndex(index)) {
        auto* kit = dynamic_cast<VELMDataWidthMeasuring*>(m_view.data());
        QStyleOptionViewItem option;
        option.initFrom(m_view.data());
        option.widget = m_view.data();
        option.font = m_view->font();
        option.fontMetrics = QFontMetrics(option.font);
        const int icon = m_view->style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, m_view);
        option.decorationSize = m_view->iconSize().isValid() ? m_view->iconSize() : QSize(icon, icon);
        option.textElideMode = m_view->textElideMode();
        option.displayAlignment = Qt::AlignLeft | Qt::AlignVCenter;
        if (kit) {
            kit->setMeasuringTableColumnDataWidths(true);
            kit->prepareCellForDataWidthCalculation(option, column, index);
        }
        room = std::max(room, delegate->sizeHint(option, index).width() - textWidth);
        if (kit)
            kit->setMeasuringTableColumnDataWidths(false);
    }
    return *fonts.besideName.insert(column, room);
}

namespace {

// A text's widths as a cell draws it: whole, and for a name its first word (no more than its first eight letters,
// an ellipsis after a cut name).
struct TextWidths {
    int whole = 0;
    int word = 0;
};

int roundedUp(qreal sum)
{
    return static_cast<int>(std::ceil(sum - 0.01));
}

TextWidths widthsOf(LetterAdvances& advances, QStringView text, bool name, bool widestDigits = false)
{
    TextWidths widths;
    if (!name) {
        widths.whole = advances.width(text, widestDigits);
        return widths;
    }
    // One pass: the whole text, and where its first word and its first eight letters end.
    const qsizetype size = text.size();
    qsizetype start = 0;
    while (start < size && text.at(start).isSpace())
        ++start;
    qreal sum = 0;
    qreal lead = 0;
    qreal word = -1;
    qreal letters = -1;
    qreal trailingSpaces = 0;
    for (qsizetype i = 0; i < size; ++i) {
        const QChar letter = text.at(i);
        const qreal advance = advances.advance(letter, widestDigits);
        if (advance < 0) {
            // A script measured whole: the first word's and letters' widths by their own texts.
            widths.whole = advances.width(text, widestDigits);
            qsizetype end = size;
            while (end > start && text.at(end - 1).isSpace())
                --end;
            qsizetype wordEnd = start;
            while (wordEnd < end && text.at(wordEnd) != QLatin1Char(' '))
                ++wordEnd;
            const int leading = text.startsWith(QLatin1Char(' ')) ? advances.width(u" ") : 0;
            const int ellipsis = advances.width(u"\u2026");
            if (end > start)
                widths.word
                    = std::min({ widths.whole, leading + advances.width(text.sliced(start, wordEnd - start)) + ellipsis,
                        leading + advances.width(text.sliced(start, std::min<qsizetype>(end - start, firstWordLetters)))
                            + ellipsis });
            return widths;
        }
        if (i < start) {
            lead += advance;
        } else {
            if (word < 0 && letter == QLatin1Char(' '))
                word = sum;
            trailingSpaces = letter.isSpace() ? trailingSpaces + advance : 0;
        }
        sum += advance;
        if (letters < 0 && i + 1 - start == firstWordLetters)
            letters = sum;
    }
    widths.whole = roundedUp(sum);
    if (start < size) {
        const qreal trimmedEnd = sum - trailingSpaces;
        if (word < 0)
            word = trimmedEnd;
        if (letters < 0 || letters > trimmedEnd)
            letters = trimmedEnd;
        // A name drawn after a leading space keeps one; the ellipsis follows the word or letters kept.
        const qreal leading = text.startsWith(QLatin1Char(' ')) ? advances.advance(QLatin1Char(' '), false) : 0;
        const qreal ellipsis = advances.advance(QChar(0x2026), false);
        widths.word = std::min({ widths.whole, roundedUp(word - lead + leading + ellipsis),
            roundedUp(letters - lead + leading + ellipsis) });
    }
    return widths;
}

qint16 clamped(int width)
{
    return static_cast<qint16>(std::clamp(width, 0, 32000));
}

void keepWidest(qint16* values, int at, bool name, const TextWidths& widths, int beside)
{
    values[at] = std::max(values[at], clamped(widths.whole + beside));
    if (name) {
        if (widths.word > 0)
            values[at + 1] = std::max(values[at + 1], clamped(widths.word + beside));
    }
}

} // namespace

// What a model that measures its own rows tells, kept in the row's needs. One measurer serves every row of a read.
class LGRColumnNeeds::Measurer final : public LGRRowMeasure {
public:
    // The rows told are those of `rows` (none: the list's own model).
    explicit Measurer(const LGRColumnNeeds& needs, const QAbstractItemModel* rows = nullptr)
        : m_needs(needs)
        , m_rows(rows ? rows : needs.m_model.data())
        , m_layout(needs.layout())
        , m_fonts(needs.fonts())
    {
        for (int column = 0; column < m_layout.offsets.size() && column < 64; ++column)
            if (m_layout.offsets.at(column) >= 0)
                m_measured |= quint64(1) << column;
        m_regular = &m_fonts.of(m_fonts.viewFont);
        QFont slanted = m_fonts.viewFont;
        slanted.setItalic(true);
        m_slanted = &m_fonts.of(slanted);
        m_advances = m_regular;
    }

    // The row whose cells are told next, and where its needs are kept.
    void start(qint16* into, int row)
    {
        m_into = into;
        m_row = row;
        setSlanted(false);
    }

    quint64 measuredColumns() const override { return m_measured; }

    void setSlanted(bool slanted) override
    {
        m_advances = slanted ? m_slanted : m_regular;
        m_slant = slanted ? 1 : 0;
    }

    void text(int column, const QString& text, int depth) override
    {
        if (!measured(column) || text.isEmpty())
            return;
        const bool name = holdsName(m_layout.kinds.at(column));
        keepWidest(m_into, m_layout.offsets.at(column), name, widthsOf(*m_advances, text, name),
            beside(column, name, text) + m_layout.indent(column, depth));
    }

    void named(int column, quint64 key, const QString& text, int depth) override
    {
        if (!measured(column) || text.isEmpty())
            return;
        const bool name = holdsName(m_layout.kinds.at(column));
        // Apart from the keys of keyed(): its widths are the text's own, every digit as it is.
        const quint64 slot = slotOf(key, column, 1);
        const Fonts::Keyed& found = m_fonts.keyedOf(slot, [&] {
            const TextWidths widths = widthsOf(*m_advances, text, name);
            return Fonts::Keyed { widths.whole, widths.word, 0, true };
        });
        keepWidest(m_into, m_layout.offsets.at(column), name, { found.whole, found.word },
            beside(column, name, text) + m_layout.indent(column, depth));
    }

    void keyed(int column, quint64 key, Text text, int depth) override
    {
        if (!measured(column))
            return;
        const bool name = holdsName(m_layout.kinds.at(column));
        const quint64 slot = slotOf(key, column, 0);
        const Fonts::Keyed& found = m_fonts.keyedOf(slot, [&] {
            const QString shown = text();
            TextWidths widths;
            int room = 0;
            if (!shown.isEmpty()) {
                // Every digit as wide as the widest: the other texts of the key differ from this one in their digits.
                widths = widthsOf(*m_advances, shown, name, true);
                room = beside(column, name, shown);
            }
            return Fonts::Keyed { widths.whole, widths.word, room, !shown.isEmpty() };
        });
        if (found.shown)
            keepWidest(m_into, m_layout.offsets.at(column), name, { found.whole, found.word },
                found.beside + m_layout.indent(column, depth));
    }

private:
    bool measured(int column) const
    {
        return column >= 0 && column < m_layout.offsets.size() && m_layout.offsets.at(column) >= 0;
    }
    // The cache slot of a key of a column in the face drawn now (kind: a keyed text or a named one), its bits mixed.
    quint64 slotOf(quint64 key, int column, int kind) const
    {
        quint64 x = key ^ (quint64(column) << 48) ^ (quint64(m_slant) << 58) ^ (quint64(kind) << 60);
        x ^= x >> 33;
        x *= 0xff51afd7ed558ccdULL;
        x ^= x >> 33;
        x *= 0xc4ceb9fe1a85ec53ULL;
        x ^= x >> 33;
        return x;
    }
    int beside(int column, bool name, const QString& text)
    {
        if (!name)
            return textMargins;
        // Found at the column's first name, then kept.
        if (column < m_beside.size() && m_beside[column] >= 0)
            return m_beside[column];
        int room = 0;
        if (const auto found = m_fonts.besideName.constFind(column); found != m_fonts.besideName.cend())
            room = *found;
        else
            room = m_needs.besideName(column, m_rows->index(m_row, column), m_advances->width(text));
        if (m_beside.size() <= column)
            m_beside.resize(column + 1, -1);
        m_beside[column] = room;
        return room;
    }

    const LGRColumnNeeds& m_needs;
    const QAbstractItemModel* m_rows;
    qint16* m_into = nullptr;
    int m_row = 0;
    const Layout& m_layout;
    Fonts& m_fonts;
    LetterAdvances* m_regular = nullptr;
    LetterAdvances* m_slanted = nullptr;
    LetterAdvances* m_advances = nullptr;
    int m_slant = 0;
    quint64 m_measured = 0;
    QVarLengthArray<int, 24> m_beside;
};

bool LGRColumnNeeds::readStamped(const LGRRowStamps& model) const
{
    m_rows.clear();
    const int rows = m_model->rowCount();
    const int rowSize = layout().size;
    const quint64 shape = layout().shape;
    if (!m_known || m_known->rowSize != rowSize || m_known->shape != shape)
        m_known = std::make_shared<Known>(rowSize, shape);
    Known& known = *m_known;
    // A table with no rows yet looks none up: each row told is new.
    const bool fresh = known.count == 0;
    if (fresh)
        known.startUnindexed();
    else
        known.index();
    known.reserveFor(rows);
    // Each row is told once, in the model's order: a place not yet filled is marked so.
    constexpr quint32 untold = std::numeric_limits<quint32>::max();
    m_shownAt.assign(static_cast<size_t>(rows), untold);
    std::optional<Measurer> measurer;
    int told = 0;
    bool inOrder = true;
    const bool stamped = model.visitRowStamps([&](int row, quint64 given) {
        if (row < 0 || row >= rows || m_shownAt[static_cast<size_t>(row)] != untold) {
            inOrder = false;
            return;
        }
        ++told;
        const quint64 stamp = Known::key(given);
        if (fresh) {
            m_shownAt[static_cast<size_t>(row)] = static_cast<quint32>(known.count);
            if (!measurer)
                measurer.emplace(*this);
            readRow(row, &model, &*measurer, known.append(stamp));
            return;
        }
        const size_t slot = known.find(stamp);
        if (!known.slots[slot].stamp) {
            if (!measurer)
                measurer.emplace(*this);
            readRow(row, &model, &*measurer, known.add(slot, stamp));
        }
        m_shownAt[static_cast<size_t>(row)] = known.slots[slot].at;
    });
    // A model whose stamps do not match its rows is read as one without.
    if (!stamped || !inOrder || told != rows) {
        m_stamped = false;
        m_shownAt.clear();
        return false;
    }
    m_stamped = true;
    // Rows of earlier resets are kept for a while; once there are too many, only those shown now stay.
    if (known.count > rows + keptStampsBeyondShown) {
        auto shown = std::make_shared<Known>(rowSize, shape);
        shown->reserveFor(rows);
        for (quint32& at : m_shownAt)
            at = shown->keep(known, at);
        m_known = shown;
    }
    return true;
}

LGRColumnNeeds::Row LGRColumnNeeds::readRow(int row) const
{
    const auto* stamps = dynamic_cast<const LGRRowStamps*>(m_model.data());
    std::optional<Measurer> measurer;
    if (stamps)
        measurer.emplace(*this);
    Row needs;
    needs.values.resize(layout().size);
    std::fill(needs.values.begin(), needs.values.end(), qint16(0));
    readRow(row, stamps, measurer ? &*measurer : nullptr, needs.values.data());
    return needs;
}

void LGRColumnNeeds::readRow(int row, const LGRRowStamps* stamps, Measurer* measurer, qint16* values) const
{
    ++m_rowsRead;
    readRowOf(m_model.data(), row, stamps, measurer, values);
}

void LGRColumnNeeds::readRowOf(
    const QAbstractItemModel* model, int row, const LGRRowStamps* stamps, Measurer* measurer, qint16* values) const
{
    const Layout& layout = this->layout();
    // The list's own rows are drawn by its tree: a row whose first cell spans the whole row (a tree's title row)
    // holds nothing of the columns.
    const QTreeView* tree = model == m_model.data() ? layout.tree : nullptr;
    if (tree && tree->isFirstColumnSpanned(row, QModelIndex()))
        return;
    Fonts& fonts = this->fonts();
    // A model that measures its rows from its records' fields is asked first.
    if (stamps && measurer) {
        measurer->start(values, row);
        if (stamps->measureRow(row, *measurer))
            return;
    }
    const int columns = static_cast<int>(layout.kinds.size());
    const auto readOne = [&](const QModelIndex& first, int depth, const auto& self) -> void {
        // The row's font, as its first cell says (the rows of a list draw each cell of a row in one font).
        QFont font = fonts.viewFont;
        if (const QVariant own = first.data(Qt::FontRole); own.canConvert<QFont>())
            font = own.value<QFont>().resolve(fonts.viewFont);
        LetterAdvances& advances = fonts.of(font);
        for (int column = 0; column < columns && column < model->columnCount(); ++column) {
            const int at = layout.offsets.at(column);
            if (at < 0)
                continue;
            const bool name = holdsName(layout.kinds.at(column));
            const QModelIndex index = column == first.column() ? first : first.siblingAtColumn(column);
            const QString text = index.data(Qt::DisplayRole).toString();
            if (text.isEmpty())
                continue;
            const int beside = name ? besideName(column, index, advances.width(text)) : textMargins;
            // Read by its texts, the row is measured as exactly as the list draws it.
            TextWidths widths = widthsOf(advances, text, name);
            widths.whole = advances.exact(text);
            widths.word = std::min(widths.word, widths.whole);
            keepWidest(values, at, name, widths, beside + layout.indent(column, depth));
        }
        // An outline keeps a row's children under its first column.
        if (depth + 1 < deepestReadLevel && model->hasChildren(first.siblingAtColumn(0))) {
            const QModelIndex parent = first.siblingAtColumn(0);
            const int children = model->rowCount(parent);
            for (int child = 0; child < children; ++child)
                if (!(tree && tree->isFirstColumnSpanned(child, parent)))
                    self(model->index(child, 0, parent), depth + 1, self);
        }
    };
    readOne(model->index(row, 0), 0, readOne);
}

QList<LGRColumnNeed> LGRColumnNeeds::needsOver(const QAbstractItemModel* rows) const
{
    settle();
    if (!rows || !m_model || rows->columnCount() != m_model->columnCount())
        return {};
    const Layout& layout = this->layout();
    // Every row's widths go into one row of needs, each place keeping its widest.
    std::vector<qint16> widest(static_cast<size_t>(layout.size), qint16(0));
    const int count = rows->rowCount();
    const auto* stamps = dynamic_cast<const LGRRowStamps*>(rows);
    Measurer measurer(*this, rows);
    int told = 0;
    // A model that tells its rows measures each from its records, as it tells it.
    const bool stamped = stamps && stamps->visitRowStamps([&](int row, quint64) {
        if (row < 0 || row >= count)
            return;
        ++told;
        readRowOf(rows, row, stamps, &measurer, widest.data());
    });
    if (!stamped || told != count) {
        std::fill(widest.begin(), widest.end(), qint16(0));
        for (int row = 0; row < count; ++row)
            readRowOf(rows, row, nullptr, nullptr, widest.data());
        told = count;
    }
    m_rowsReadOver += told;
    QList<LGRColumnNeed> over = m_needs;
    for (int column = 0; column < over.size() && column < layout.offsets.size(); ++column) {
        LGRColumnNeed& need = over[column];
        const int at = layout.offsets.at(column);
        if (need.holds == LGRColumnWidths::Holds::other || at < 0)
            continue;
        need.rows = widest[static_cast<size_t>(at)];
        need.firstWord = holdsName(need.holds) ? widest[static_cast<size_t>(at + 1)] : 0;
        need.widest = std::max(need.rows, need.title);
    }
    return over;
}

void LGRColumnNeeds::aggregate() const
{
    m_needs.clear();
    const QAbstractItemModel* model = m_model.data();
    const int columns = model->columnCount();
    // The widest value of each place of the rows' needs, in one pass over the rows.
    QVarLengthArray<qint16, 24> widest;
    const auto take = [&widest](const qint16* values, qsizetype size) {
        if (widest.size() < size)
            widest.resize(size, qint16(0));
        qint16* into = widest.data();
        for (qsizetype at = 0; at < size; ++at)
            into[at] = std::max(into[at], values[at]);
    };
    if (m_stamped && m_known) {
        for (const quint32 row : m_shownAt)
            take(m_known->values(row), m_known->rowSize);
    } else {
        for (const std::shared_ptr<const Row>& row : std::as_const(m_rows))
            take(row->values.constData(), row->values.size());
    }
    const auto widestAt = [&widest](qsizetype at) { return at < widest.size() ? int(widest.at(at)) : 0; };
    const Layout& layout = this->layout();
    for (int column = 0; column < columns; ++column) {
        LGRColumnNeed need;
        need.holds = m_rule.holds ? m_rule.holds(column) : LGRColumnWidths::Holds::other;
        if (need.holds != LGRColumnWidths::Holds::other) {
            const bool name = holdsName(need.holds);
            // A hidden column's rows are not measured: it needs its title alone until it is shown.
            if (const int at = column < layout.offsets.size() ? layout.offsets.at(column) : -1; at >= 0) {
                need.rows = widestAt(at);
                if (name) {
                    need.firstWord = widestAt(at + 1);
                }
            }
            if (!name && m_rule.samples)
                if (const QStringList samples = m_rule.samples(column); !samples.isEmpty()) {
                    // A sample is typed in as well: in the cells' font and in the list's own, where it is edited.
                    QFont font = m_view->font();
                    if (model->rowCount() > 0)
                        if (const QVariant own = model->index(0, column).data(Qt::FontRole); own.canConvert<QFont>())
                            font = own.value<QFont>().resolve(m_view->font());
                    need.samples = std::max(LGRColumnWidths::widthForTexts(font, samples),
                        LGRColumnWidths::widthForTexts(m_view->font(), samples));
                    if (const auto* tree = qobject_cast<const QTreeView*>(m_view.data()); tree
                        && tree->rootIsDecorated() && m_header
                        && (tree->treePosition() >= 0 ? tree->treePosition() : m_header->logicalIndex(0)) == column)
                        need.samples += tree->indentation();
                }
        }
        need.title = titleWidth(column);
        need.widest = std::max(need.rows, need.title);
        m_needs.append(need);
    }
}

int LGRColumnNeeds::titleWidth(int column) const
{
    if (!m_header)
        return 0;
    const QString title = m_model->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
    if (title.isEmpty())
        return 0;
    const int margin = m_header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, m_header);
    const int mark = m_header->isSortIndicatorShown() && m_header->sortIndicatorSection() == column
        ? m_header->style()->pixelMetric(QStyle::PM_HeaderMarkSize, nullptr, m_header) + margin
        : 0;
    // A header that marks the columns of a selected row draws their titles in bold.
    QFont font = m_header->font();
    if (m_header->highlightSections())
        font.setBold(true);
    return QFontMetrics(font).horizontalAdvance(title) + 2 * margin + mark + 2;
}
