#pragma once

#include <QList>
#include <QString>
#include <functional>

class QAbstractItemView;
class QFont;
class QHeaderView;

// Money columns as wide as the largest figure they show, and never narrower than "-$ 1,234,567.89" in the list's
// font: a figure is never cut, and the text columns (set to stretch) give way instead.
namespace LGRMoneyColumns {

// The sample every money column has room for.
QString sampleFigure();
// The width a column needs for the figures in the font: the widest of them and the sample, with the cell's margins.
int widthForFigures(const QFont& font, const QStringList& figures);
// Widens each money column (logical indexes of the view's model, asked afresh each time, read over its top-level
// rows) that is narrower than its figures need, now and whenever the model's rows change; never makes one narrower.
void fit(QAbstractItemView* view, QHeaderView* header, std::function<QList<int>()> columns);

} // namespace LGRMoneyColumns
