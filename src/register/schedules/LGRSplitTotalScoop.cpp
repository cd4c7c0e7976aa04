/*
 * Wraps a total label in a painted backdrop whose colour follows the sign of a sum fetched through
 * a callback. The constructor swaps the widget into the label's place and watches the label's
 * events. Each paint of the label compares the current tint with the one last painted, repaints
 * the backdrop if they differ, and restyles the text to match. No total is stored, so the callback
 * must stay valid as long as the widget.
 */
#include "register/schedules/LGRSplitTotalScoop.h"

#include "preferences/LGRPreferences.h"
#include "interface/views/QKNSAttributedStringAdditions.h"
#include "interface/views/VELMNSImageAdditions.h"
#include "register/sheets/LGRBalanceScoop.h"
#include "register/sheets/LGRSheetSupport.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QPainter>

LGRSplitTotalScoop::LGRSplitTotalScoop(QLabel* field, std::function<std::optional<double>()> sum)
    : QWidget(field->parentWidget())
    , totalField(field)
    , lineSum(std::move(sum))
{
    // The name is returned by value, so the label keeps its own: a label named "totalField" gets a
    // scoop named "totalScoop".
    setObjectName(field->objectName().replace(QStringLiteral("Field"), QStringLiteral("Scoop")));
    // This must come before the label joins the inner layout, while the outer one still holds it.
    // replaceWidget hands back the old layout item, which the caller has to delete.
    if (QWidget* holder = field->parentWidget(); holder && holder->layout())
        delete holder->layout()->replaceWidget(field, this);
    auto* inside = new QHBoxLayout(this);
    inside->setContentsMargins(10, 2, 10, 2);
    inside->addWidget(field);
    setMinimumWidth(90);
    field->installEventFilter(this);
    styleField();
}

QColor LGRSplitTotalScoop::tint() const
{
    if (!LGRPreferences::sharedPreferences()->useColorsForAccountBalancesAndTotals())
        return QColor();
    // No sum counts as 0.0 and so takes the non-negative colour.
    const std::optional<double> sum = lineSum ? lineSum() : std::nullopt;
    return LGRAmountColour(sum.value_or(0.0) < 0, 0.95f);
}

QImage LGRSplitTotalScoop::backdrop(const QSize& size) const
{
    // The same tinted backdrop as the balance fields', so every total looks alike.
    const QImage image = tint().isValid()
        ? LGRTintedScoopImage(lineSum ? lineSum().value_or(0.0) : 0.0)
        : VELMNSImageAdditions::imageNamed(QStringLiteral("Scoop"));
    // A null image is passed on unstretched, and painting it draws nothing.
    return image.isNull() ? image : VELMNinePartStretchedImage(image, QSizeF(size));
}

void LGRSplitTotalScoop::paintEvent(QPaintEvent*)
{
    // Remembered so that eventFilter() can tell when the backdrop is out of date.
    paintedTint = tint();
    QPainter painter(this);
    painter.drawImage(QRectF(rect()), backdrop(size()));
}

bool LGRSplitTotalScoop::eventFilter(QObject* watched, QEvent* event)
{
    // styleField() itself triggers palette and font change events on the label; the flag keeps
    // those from calling it again.
    if (watched == totalField && !styling) {
        switch (event->type()) {
        case QEvent::Paint:
            // A new total: the sign may have crossed zero, or the colours been switched.
            if (tint() != paintedTint)
                update();
            // A paint restyles the text as well, because its colour and weight depend on the same
            // tint.
            [[fallthrough]];
        case QEvent::PaletteChange:
        case QEvent::FontChange:
            styleField();
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void LGRSplitTotalScoop::styleField()
{
    if (!totalField)
        return;
    // The entry sheets colour the total's text by its sign; over the scoop the scoop carries the colour instead.
    const bool coloured = tint().isValid();
    const QColor text = coloured ? QColor(Qt::white) : QColor(Qt::black);
    QFont font = QKNSFontAdditions::systemFontOfSize(11);
    font.setBold(coloured);
    styling = true;
    // Palette and font are set only when they differ. This runs on every paint of the label, and
    // setting them each time would keep asking for another paint.
    if (totalField->palette().color(QPalette::WindowText) != text) {
        QPalette palette = totalField->palette();
        palette.setColor(QPalette::WindowText, text);
        totalField->setPalette(palette);
    }
    if (totalField->font() != font)
        totalField->setFont(font);
    styling = false;
}
