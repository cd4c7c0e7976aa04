/*
 * Reads and moves the first divider of a splitter, and finds tabs by object name. The free
 * functions work on any QSplitter; the class forwards to them and exposes the position as a
 * property, which the animation drives step by step through setSplitPosition.
 */
#include "interface/views/QKSplitView.h"

#include <QPropertyAnimation>
#include <QTabWidget>

namespace QKSplitViewAdditions {

double splitPosition(const QSplitter* splitter)
{
    if (!splitter || splitter->count() == 0)
        return 0;
    const QRect first = splitter->widget(0)->geometry();
    return splitter->orientation() == Qt::Horizontal ? first.x() + first.width() : first.y() + first.height();
}

void setSplitPosition(QSplitter* splitter, double position)
{
    if (!splitter || splitter->count() < 2)
        return;
    QList<int> sizes = splitter->sizes();
    int total = 0;
    for (int size : sizes)
        total += size;
    const int first = std::clamp(static_cast<int>(position), 0, total);
    const int rest = total - first;
    // Sizes 100, 200, 100 with position 200 leave 200 for panes that held 300: they become 133 and
    // 66, rounded down. When the later panes hold nothing there is no proportion to keep, so they
    // share evenly. The product is taken in 64 bits so it cannot overflow an int.
    const int others = total - sizes[0];
    // The first divider moves; the panes after it share what is left in their old proportions.
    for (qsizetype i = 1; i < sizes.size(); ++i)
        sizes[i] = others > 0 ? static_cast<int>(static_cast<qint64>(sizes[i]) * rest / others) : rest / int(sizes.size() - 1);
    sizes[0] = first;
    splitter->setSizes(sizes);
}

} // namespace QKSplitViewAdditions

QKSplitView::QKSplitView(Qt::Orientation orientation, QWidget* parent)
    : QSplitter(orientation, parent)
{
    setHandleWidth(7);
}

double QKSplitView::splitPosition() const
{
    return QKSplitViewAdditions::splitPosition(this);
}

void QKSplitView::setSplitPosition(double position)
{
    QKSplitViewAdditions::setSplitPosition(this, position);
}

void QKSplitView::animateSplitPosition(double position)
{
    // The name must match the Q_PROPERTY declared in the class. The animation deletes itself when
    // it stops, or goes with the splitter if that is destroyed first.
    auto* animation = new QPropertyAnimation(this, "splitPosition", this);
    animation->setDuration(250);
    animation->setStartValue(splitPosition());
    animation->setEndValue(position);
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

namespace VELMNSTabViewAdditions {

QWidget* tabViewItemWithIdentifier(const QTabWidget* tabs, const QString& identifier)
{
    if (!tabs)
        return nullptr;
    for (int i = 0; i < tabs->count(); ++i) {
        if (tabs->widget(i)->objectName() == identifier)
            return tabs->widget(i);
    }
    return nullptr;
}

} // namespace VELMNSTabViewAdditions
