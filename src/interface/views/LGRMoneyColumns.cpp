#include "interface/views/LGRMoneyColumns.h"

#include <QAbstractItemView>
#include <QFontMetrics>
#include <algorithm>
#include <QHeaderView>
#include <QPointer>
#include <QTimer>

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

void fitNow(QAbstractItemView* view, QHeaderView* header, const QList<int>& columns)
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
        const int needed = LGRMoneyColumns::widthForFigures(font, longestFigures(model, column));
        if (header->sectionSize(column) < needed)
            header->resizeSection(column, needed);
    }
}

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
    if (!view || !header || !columns)
        return;
    fitNow(view, header, columns());
    QAbstractItemModel* model = view->model();
    if (!model)
        return;
    // Once per turn of the event loop however many rows changed.
    auto* pending = new QTimer(header);
    pending->setSingleShot(true);
    pending->setInterval(0);
    QObject::connect(pending, &QTimer::timeout, header,
        [view = QPointer<QAbstractItemView>(view), header, columns] {
            if (view)
                fitNow(view, header, columns());
        });
    const auto again = [pending] { pending->start(); };
    QObject::connect(model, &QAbstractItemModel::modelReset, pending, again);
    QObject::connect(model, &QAbstractItemModel::rowsInserted, pending, again);
    QObject::connect(model, &QAbstractItemModel::dataChanged, pending, again);
    QObject::connect(model, &QAbstractItemModel::layoutChanged, pending, again);
}

} // namespace LGRMoneyColumns
