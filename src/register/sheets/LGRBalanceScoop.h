#pragma once

#include <QImage>
#include <QWidget>

class QLabel;

// The backdrop of a figure with coloured balances on: "scoop_overlay" tinted through "scoop_tintmask" with the
// debits colour below zero and the deposits colour otherwise, at alpha 0.95. One function for every balance and
// total field, so they all look alike.
QImage LGRTintedScoopImage(double figure);

// The backdrop ("scoop") behind a balance or total field, holding the field over it. With the preference
// useColorsForAccountBalancesAndTotals on, the field is bold in its class colours and the backdrop takes the colour of
// the figure each time one is shown; with it off the backdrop is the plain "Scoop" and the field plain black text.
class LGRBalanceScoop : public QWidget {
    Q_OBJECT
public:
    // Takes the field's place in its parent's layout and holds it. Named after the field: "x_Field" gives
    // "x_Scoop".
    explicit LGRBalanceScoop(QLabel* field);

    QLabel* field() const { return m_field; }
    QImage image() const { return m_image; }
    void setImage(const QImage& image);
    // Coloured balances: the backdrop takes the figure's colour. Plain: the backdrop stays as it is.
    void showFigure(double figure);
    // The coloured or plain style of the field and, when plain, the plain backdrop; the coloured backdrop waits for
    // the next figure.
    void resetStyle();

    // The backdrop holding the field, or null.
    static LGRBalanceScoop* of(const QLabel* field);
    // showFigure of the field's backdrop, when it has one.
    static void showFigure(const QLabel* field, double figure);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* m_field;
    QImage m_image;
};
