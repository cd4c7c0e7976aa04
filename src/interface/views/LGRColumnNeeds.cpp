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
#include <unordered_map>

namespace {

const char* const needsName = "LGRColumnNeeds";
// The room a list cell leaves around its text besides the text (as LGRColumnWidths::widthForTexts counts it).
constexpr int textMargins = 10;
// How deep an outline's rows are read (the accounts drawer's folders hold accounts; an entry holds its split lines).
constexpr int deepestReadLevel = 3;
// The letters of a name's first word it keeps at most, and the average letters a drawer's name asks at most.
constexpr int firstWordLetters = 8;
constexpr int drawerNameLetters = 16;
// Stamps met in earlier resets are kept for rows that come back (another account shown and back), up to this many
// beyond the rows shown now.
constexpr qsizetype keptStampsBeyondShown = 250000;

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
    {
        m_latin.fill(-1);
        m_averageBold = QFontMetrics(bolded(font)).averageCharWidth();
    }

    int width(const QString& text)
    {
        qreal sum = 0;
        for (const QChar letter : text) {
            const char16_t code = letter.unicode();
            if (code < m_latin.size()) {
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

    int averageBoldLetter() const { return m_averageBold; }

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
    int whole(const QString& text) const
    {
        return static_cast<int>(std::ceil(std::max(m_regular.horizontalAdvance(text), m_bold.horizontalAdvance(text))));
    }

    QFontMetricsF m_regular;
    QFontMetricsF m_bold;
    std::array<qreal, 0x250> m_latin;
    QHash<char16_t, qreal> m_other;
    int m_averageBold = 0;
};

} // namespace

// The fonts the rows show in, and the room a name's cell takes beside its text (a picture, a capsule's padding), as
// found at the first name read in these fonts.
struct LGRColumnNeeds::Fonts {
    QFont viewFont;
    QList<std::pair<QFont, std::shared_ptr<LetterAdvances>>> advances;
    QHash<int, int> besideName; // by column, once found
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
// name its first word's and its sixteen letters'. The values of the columns lie one after another in the columns'
// order, a name's three together.
struct LGRColumnNeeds::Row {
    QVarLengthArray<qint16, 24> values;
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
    if (watched == m_view.data()) {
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
    m_byStamp.clear();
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
                           << connect(model, &QAbstractItemModel::dataChanged, this, all);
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
    m_modelConnections << connect(model, &QAbstractItemModel::rowsInserted, this,
        [this, topRow, reread](const QModelIndex& parent, int first, int last) {
            if (m_allStale)
                return;
            if (parent.isValid()) {
                const int row = topRow(parent);
                reread(row, row);
                return;
            }
            for (int row = first; row <= last; ++row)
                m_rows.insert(row, std::make_shared<const Row>(readRow(row)));
            m_aggregateStale = true;
            m_announce.start();
        });
    m_modelConnections << connect(model, &QAbstractItemModel::rowsRemoved, this,
        [this, topRow, reread](const QModelIndex& parent, int first, int last) {
            if (m_allStale)
                return;
            if (parent.isValid()) {
                const int row = topRow(parent);
                reread(row, row);
                return;
            }
            if (first < 0 || last >= m_rows.size()) {
                noteChange();
                return;
            }
            m_rows.remove(first, last - first + 1);
            m_aggregateStale = true;
            m_announce.start();
        });
    m_modelConnections << connect(model, &QAbstractItemModel::dataChanged, this,
        [topRow, reread](const QModelIndex& topLeft, const QModelIndex& bottomRight) {
            if (!topLeft.isValid() || !bottomRight.isValid())
                return;
            reread(topRow(topLeft), topRow(bottomRight));
        });
}

void LGRColumnNeeds::noteChange()
{
    m_allStale = true;
    m_aggregateStale = true;
    m_announce.start();
}

void LGRColumnNeeds::remeasure()
{
    m_fonts.reset();
    m_byStamp.clear();
    noteChange();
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
        m_needs.clear();
        return;
    }
    if (m_allStale) {
        m_allStale = false;
        m_aggregateStale = true;
        if (const auto* stamps = dynamic_cast<const LGRRowStamps*>(m_model.data()))
            readStamped(stamps->topLevelRowStamps());
        else
            readAll();
    }
    if (m_aggregateStale) {
        m_aggregateStale = false;
        aggregate();
    }
}

void LGRColumnNeeds::readAll() const
{
    m_rows.clear();
    const int rows = m_model->rowCount();
    m_rows.reserve(rows);
    for (int row = 0; row < rows; ++row)
        m_rows.append(std::make_shared<const Row>(readRow(row)));
}

void LGRColumnNeeds::readStamped(const QList<quint64>& stamps) const
{
    m_rows.clear();
    const int rows = m_model->rowCount();
    // A model whose stamps do not match its rows is read as one without.
    if (stamps.size() != rows) {
        readAll();
        return;
    }
    m_rows.reserve(rows);
    for (int row = 0; row < rows; ++row) {
        std::shared_ptr<const Row>& kept = m_byStamp[stamps.at(row)];
        if (!kept)
            kept = std::make_shared<const Row>(readRow(row));
        m_rows.append(kept);
    }
    // Rows of earlier resets are kept for a while; once there are too many, only those shown now stay.
    if (m_byStamp.size() > rows + keptStampsBeyondShown) {
        QHash<quint64, std::shared_ptr<const Row>> shown;
        shown.reserve(rows);
        for (int row = 0; row < rows; ++row)
            shown.insert(stamps.at(row), m_rows.at(row));
        m_byStamp.swap(shown);
    }
}

LGRColumnNeeds::Row LGRColumnNeeds::readRow(int row) const
{
    ++m_rowsRead;
    Row needs;
    const QAbstractItemModel* model = m_model.data();
    const int columns = model->columnCount();
    QVarLengthArray<LGRColumnWidths::Holds, 16> kinds;
    for (int column = 0; column < columns; ++column) {
        const LGRColumnWidths::Holds kind
            = m_rule.holds ? m_rule.holds(column) : LGRColumnWidths::Holds::other;
        kinds.append(kind);
        if (kind != LGRColumnWidths::Holds::other)
            needs.values.append(0);
        if (holdsName(kind)) {
            needs.values.append(0);
            needs.values.append(0);
        }
    }
    const auto* tree = qobject_cast<const QTreeView*>(m_view.data());
    // A row whose first cell spans the whole row (a tree's title row) holds nothing of the columns.
    if (tree && tree->isFirstColumnSpanned(row, QModelIndex()))
        return needs;
    if (!m_fonts) {
        m_fonts = std::make_shared<Fonts>();
        m_fonts->viewFont = m_view->font();
    }
    const int treeColumn = tree
        ? (tree->treePosition() >= 0 ? tree->treePosition() : (m_header ? m_header->logicalIndex(0) : 0))
        : -1;
    const int indentation = tree ? tree->indentation() : 0;
    const int decoration = tree && tree->rootIsDecorated() ? indentation : 0;
    auto* kit = dynamic_cast<VELMDataWidthMeasuring*>(m_view.data());
    const auto readOne = [&](const QModelIndex& first, int depth, const auto& self) -> void {
        // The row's font, as its first cell says (the rows of a list draw each cell of a row in one font).
        QFont font = m_fonts->viewFont;
        if (const QVariant own = first.data(Qt::FontRole); own.canConvert<QFont>())
            font = own.value<QFont>().resolve(m_fonts->viewFont);
        LetterAdvances& advances = m_fonts->of(font);
        qsizetype at = 0;
        for (int column = 0; column < columns; ++column) {
            const LGRColumnWidths::Holds kind = kinds.at(column);
            if (kind == LGRColumnWidths::Holds::other)
                continue;
            const bool name = holdsName(kind);
            const QModelIndex index = column == first.column() ? first : first.siblingAtColumn(column);
            const QString text = index.data(Qt::DisplayRole).toString();
            if (!text.isEmpty()) {
                const int indent = column == treeColumn ? decoration + depth * indentation : 0;
                int beside = textMargins;
                if (name) {
                    auto found = m_fonts->besideName.find(column);
                    if (found == m_fonts->besideName.end()) {
                        // The room the list's cell takes beside its text, as a selected row draws it (a kit list
                        // styles the cell as selected: bold, a capsule, a picture beside the name).
                        int room = textMargins;
                        if (QAbstractItemDelegate* delegate = m_view->itemDelegateForIndex(index)) {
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
                            room = std::max(room, delegate->sizeHint(option, index).width() - advances.width(text));
                            if (kit)
                                kit->setMeasuringTableColumnDataWidths(false);
                        }
                        found = m_fonts->besideName.insert(column, room);
                    }
                    beside = *found;
                }
                const auto clamp = [](int width) { return static_cast<qint16>(std::min(width, 32000)); };
                const int whole = advances.width(text);
                qint16& widest = needs.values[at];
                widest = std::max(widest, clamp(whole + beside + indent));
                if (name) {
                    const QString trimmed = text.trimmed();
                    const QString firstWord = trimmed.section(QLatin1Char(' '), 0, 0, QString::SectionSkipEmpty);
                    if (!firstWord.isEmpty()) {
                        const QString lead = text.startsWith(QLatin1Char(' ')) ? QStringLiteral(" ") : QString();
                        const int word = advances.width(lead + firstWord + QChar(0x2026));
                        const int letters = advances.width(lead + trimmed.left(firstWordLetters) + QChar(0x2026));
                        qint16& kept = needs.values[at + 1];
                        kept = std::max(kept, clamp(std::min({ whole, word, letters }) + beside + indent));
                    }
                    qint16& sixteen = needs.values[at + 2];
                    sixteen = std::max(sixteen,
                        clamp(std::min(whole, drawerNameLetters * advances.averageBoldLetter()) + beside + indent));
                }
            }
            at += name ? 3 : 1;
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
    return needs;
}

void LGRColumnNeeds::aggregate() const
{
    m_needs.clear();
    const QAbstractItemModel* model = m_model.data();
    const int columns = model->columnCount();
    qsizetype at = 0;
    for (int column = 0; column < columns; ++column) {
        LGRColumnNeed need;
        need.holds = m_rule.holds ? m_rule.holds(column) : LGRColumnWidths::Holds::other;
        if (need.holds != LGRColumnWidths::Holds::other) {
            const bool name = holdsName(need.holds);
            for (const std::shared_ptr<const Row>& row : std::as_const(m_rows)) {
                if (row->values.size() <= at + (name ? 2 : 0))
                    continue;
                need.rows = std::max(need.rows, int(row->values.at(at)));
                if (name) {
                    need.firstWord = std::max(need.firstWord, int(row->values.at(at + 1)));
                    need.sixteenLetters = std::max(need.sixteenLetters, int(row->values.at(at + 2)));
                }
            }
            at += name ? 3 : 1;
            if (!name && m_rule.samples)
                if (const QStringList samples = m_rule.samples(column); !samples.isEmpty()) {
                    // A sample is typed in as well: in the cells' font and in the list's own, where it is edited.
                    QFont font = m_view->font();
                    if (model->rowCount() > 0)
                        if (const QVariant own = model->index(0, column).data(Qt::FontRole); own.canConvert<QFont>())
                            font = own.value<QFont>().resolve(m_view->font());
                    need.samples = std::max(LGRColumnWidths::widthForTexts(font, samples),
                        LGRColumnWidths::widthForTexts(m_view->font(), samples));
                    if (const auto* tree = qobject_cast<const QTreeView*>(m_view.data());
                        tree && tree->rootIsDecorated() && m_header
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
