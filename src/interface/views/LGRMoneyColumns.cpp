#include "interface/views/LGRMoneyColumns.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QFontMetrics>
#include <QHash>
#include <QHeaderView>
#include <algorithm>
#include <QPointer>
#include <QStyle>
#include <QTimer>
#include <QTreeView>

namespace {

// The room a list cell leaves around its text (the style's text margins, the kit's capsule padding, a sort arrow in
// the header) besides the figure itself.
constexpr int cellMargins = 18;

// The figures of a column worth measuring: the longest ones by characters (a digit more always wins), so a long
// register is not measured row by row.
QStringList longestFigures(const QAbstractItemModel* model, int column)
{
    QStringList longest;
    qsizetype length = 0;
    const int rows = model->rowCount();
    for (int row = 0; row < rows; ++row) {
        const QString text = model->index(row, column).data(Qt::DisplayRole).toString();
        if (text.size() > length) {
            length = text.size();
            longest = { text };
        } else if (text.size() == length && longest.size() < 8) {
            longest.append(text);
        }
    }
    return longest;
}

// The widest of the texts in the font and in bold (selected rows may draw their text in bold), with the cell's
// margins.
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

// The room an outline's own column gives its top-level rows' disclosure before their text.
int treeIndentation(const QAbstractItemView* view, const QHeaderView* header, int column)
{
    const auto* tree = qobject_cast<const QTreeView*>(view);
    if (!tree || !tree->rootIsDecorated())
        return 0;
    const int treeColumn = tree->treePosition() >= 0 ? tree->treePosition() : header->logicalIndex(0);
    return column == treeColumn ? tree->indentation() : 0;
}

// `samples` none: money, room for the sample figure; otherwise room for the samples and the column's longest texts.
void fitNow(QAbstractItemView* view, QHeaderView* header, const QList<int>& columns,
    const std::function<QStringList()>& samples)
{
    const QAbstractItemModel* model = view->model();
    if (!model)
        return;
    for (int column : columns) {
        if (column < 0 || column >= model->columnCount())
            continue;
        QFont font = view->font();
        if (model->rowCount() > 0)
            if (const QVariant own = model->index(0, column).data(Qt::FontRole); own.canConvert<QFont>())
                font = own.value<QFont>();
        const QStringList longest = longestFigures(model, column);
        const int needed = (samples ? widthForTexts(font, samples() + longest)
                                    : LGRMoneyColumns::widthForFigures(font, longest))
            + treeIndentation(view, header, column);
        if (header->sectionSize(column) < needed)
            header->resizeSection(column, needed);
    }
}

void fitAlways(QAbstractItemView* view, QHeaderView* header, std::function<QList<int>()> columns,
    std::function<QStringList()> samples)
{
    if (!view || !header || !columns)
        return;
    fitNow(view, header, columns(), samples);
    QAbstractItemModel* model = view->model();
    if (!model)
        return;
    // Once per turn of the event loop however many rows changed.
    auto* pending = new QTimer(header);
    pending->setSingleShot(true);
    pending->setInterval(0);
    QObject::connect(pending, &QTimer::timeout, header,
        [view = QPointer<QAbstractItemView>(view), header, columns, samples] {
            if (view)
                fitNow(view, header, columns(), samples);
        });
    const auto again = [pending] { pending->start(); };
    QObject::connect(model, &QAbstractItemModel::modelReset, pending, again);
    QObject::connect(model, &QAbstractItemModel::rowsInserted, pending, again);
    QObject::connect(model, &QAbstractItemModel::dataChanged, pending, again);
    QObject::connect(model, &QAbstractItemModel::layoutChanged, pending, again);
}

const char* const givenSizesProperty = "LGRGivenSectionSizes";

// Keeps the widths the name columns were given and narrows them while the list is too narrow for its columns.
class NamesGivingWay : public QObject {
public:
    NamesGivingWay(QAbstractItemView* view, QHeaderView* header, std::function<QList<int>()> names)
        : QObject(header)
        , view(view)
        , header(header)
        , names(std::move(names))
    {
        pending.setSingleShot(true);
        pending.setInterval(0);
        connect(&pending, &QTimer::timeout, this, &NamesGivingWay::fitNames);
        view->viewport()->installEventFilter(this);
        view->installEventFilter(this);
        connect(header, &QHeaderView::sectionResized, this, [this](int logical, int, int size) {
            if (adjusting)
                return;
            // A name the person (or the program) sized is the width it comes back to, and stands as given until
            // the list's width changes; a figure's column that widened makes the names give way now.
            if (this->names().contains(logical))
                setGiven(logical, size);
            else
                pending.start();
        });
        pending.start();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Resize || event->type() == QEvent::Show)
            pending.start();
        else if (event->type() == QEvent::Hide && watched == view && view->minimumWidth() != 0)
            view->setMinimumWidth(0);
        return QObject::eventFilter(watched, event);
    }

private:
    void fitNames()
    {
        if (!view)
            return;
        adjusting = true;
        QList<int> giving;
        QList<int> stretched;
        for (int column : names()) {
            if (column < 0 || column >= header->count() || header->isSectionHidden(column))
                continue;
            if (header->sectionResizeMode(column) == QHeaderView::Stretch) {
                stretched.append(column);
                continue;
            }
            giving.append(column);
            const int size = given.value(column, header->sectionSize(column));
            setGiven(column, size);
            if (header->sectionSize(column) != size)
                header->resizeSection(column, size);
        }
        const int floor = std::max(header->minimumSectionSize(), QFontMetrics(view->font()).averageCharWidth() * 6);
        // A stretched name is counted as wide as the widest other name, so that it gives way with them rather than
        // being squeezed to nothing first; the header gives it what the others leave.
        int stretchedWant = floor * 3;
        for (int column : giving)
            stretchedWant = std::max(stretchedWant, header->sectionSize(column));
        // Summed here rather than read from the header, which sizes its stretched sections later.
        int length = static_cast<int>(stretched.size()) * stretchedWant;
        for (int column = 0; column < header->count(); ++column)
            if (!header->isSectionHidden(column) && !stretched.contains(column))
                length += header->sectionSize(column);
        const int excess = length - view->viewport()->width();
        int room = static_cast<int>(stretched.size()) * std::max(0, stretchedWant - floor);
        for (int column : giving)
            room += std::max(0, header->sectionSize(column) - floor);
        if (excess > 0 && room > 0) {
            const int taken = std::min(excess, room);
            for (int column : giving) {
                const int own = std::max(0, header->sectionSize(column) - floor);
                header->resizeSection(column, header->sectionSize(column) - own * taken / room);
            }
        }
        // Narrower than its other columns and its names at their least, a figure would leave the view: a list on
        // screen asks that much of its window (a hidden one, as on a page not shown, asks nothing).
        const auto* scrolling = qobject_cast<const QAbstractScrollArea*>(view.data());
        const int bar = scrolling && scrolling->verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff
            ? view->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, view)
            : 0;
        const int least = view->isVisible() ? length - room + 2 * view->frameWidth() + bar : 0;
        if (view->minimumWidth() != least)
            view->setMinimumWidth(least);
        adjusting = false;
    }

    // Kept on the header as well, where the widths a list stores are read.
    void setGiven(int column, int size)
    {
        given.insert(column, size);
        QVariantMap sizes = header->property(givenSizesProperty).toMap();
        sizes.insert(QString::number(column), size);
        header->setProperty(givenSizesProperty, sizes);
    }

    QPointer<QAbstractItemView> view;
    QHeaderView* header;
    std::function<QList<int>()> names;
    QHash<int, int> given;
    QTimer pending;
    bool adjusting = false;
};

} // namespace

namespace LGRMoneyColumns {

QString sampleFigure()
{
    return QStringLiteral("-$ 1,234,567.89");
}

int widthForFigures(const QFont& font, const QStringList& figures)
{
    const QFontMetrics metrics(font);
    int widest = metrics.horizontalAdvance(sampleFigure());
    for (const QString& figure : figures)
        widest = std::max(widest, metrics.horizontalAdvance(figure));
    // Selected rows may draw their text in bold.
    QFont bold = font;
    bold.setBold(true);
    widest = std::max(widest, QFontMetrics(bold).horizontalAdvance(sampleFigure()));
    return widest + cellMargins;
}

void fit(QAbstractItemView* view, QHeaderView* header, std::function<QList<int>()> columns)
{
    fitAlways(view, header, std::move(columns), {});
}

void fitTexts(QAbstractItemView* view, QHeaderView* header, std::function<QList<int>()> columns,
    std::function<QStringList()> samples)
{
    if (samples)
        fitAlways(view, header, std::move(columns), std::move(samples));
}

int givenSectionSize(const QHeaderView* header, int logical)
{
    if (!header)
        return 0;
    const QVariant given = header->property(givenSizesProperty).toMap().value(QString::number(logical));
    return given.isValid() ? given.toInt() : header->sectionSize(logical);
}

void namesGiveWay(QAbstractItemView* view, QHeaderView* header, std::function<QList<int>()> names)
{
    if (!view || !header || !names)
        return;
    // A narrowed name's title is shortened with an ellipsis rather than cut at the column's edges (the kit's header
    // does the shortening).
    header->setTextElideMode(Qt::ElideRight);
    new NamesGivingWay(view, header, std::move(names));
}

} // namespace LGRMoneyColumns
