#pragma once

#include <QColor>
#include <QImage>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

#include <QLabel>

// The backdrop behind a split total. When the user colours balances and totals it is the scoop tinted with the
// debits colour for a sum below zero and the deposits colour otherwise (at 0.95 alpha), and the total reads in bold
// white over it; otherwise it is the plain scoop with the total in black. It takes the total field's place in its
// layout and follows the field: whenever the field redraws (a new total), the tint is checked against the sum.
class LGRSplitTotalScoop : public QWidget {
    Q_OBJECT
public:
    // `sum` answers the lines' amount sum, none while nothing is edited.
    LGRSplitTotalScoop(QLabel* field, std::function<std::optional<double>()> sum);

    QLabel* field() const { return totalField; }
    // The colour the scoop shows now; invalid for the plain scoop.
    QColor tint() const;
    // The backdrop at the given size, as painted.
    QImage backdrop(const QSize& size) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void styleField();

    QPointer<QLabel> totalField;
    std::function<std::optional<double>()> lineSum;
    QColor paintedTint;
    bool styling = false;
};
