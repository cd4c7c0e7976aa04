#pragma once

#include <QSplitter>
#include <QString>

class QTabWidget;
class QWidget;

// A splitter whose handles are 7 points thick unless set, with an animatable "splitPosition": the far edge of the
// first pane, which animates over 0.25 s when set through animateSplitPosition.
class QKSplitView : public QSplitter {
    Q_OBJECT
    Q_PROPERTY(double splitPosition READ splitPosition WRITE setSplitPosition)
public:
    explicit QKSplitView(Qt::Orientation orientation, QWidget* parent = nullptr);

    double dividerThickness() const { return handleWidth(); }
    void setDividerThickness(double thickness) { setHandleWidth(static_cast<int>(thickness)); }

    double splitPosition() const;
    void setSplitPosition(double position);
    void animateSplitPosition(double position);
};

namespace QKSplitViewAdditions {
// The far edge of a splitter's first pane: x + width side by side, y + height one above the other.
double splitPosition(const QSplitter* splitter);
void setSplitPosition(QSplitter* splitter, double position);
} // namespace QKSplitViewAdditions

namespace VELMNSTabViewAdditions {
// The tab whose page has the identifier (its object name); null when no tab has it.
QWidget* tabViewItemWithIdentifier(const QTabWidget* tabs, const QString& identifier);
} // namespace VELMNSTabViewAdditions
