#include "interface/controls/LGRPictureButton.h"

#include <QStyle>
#include <QStyleOptionButton>
#include <QStylePainter>

#include <algorithm>

LGRPictureButton::LGRPictureButton(const QString& title, QWidget* parent)
    : QPushButton(title, parent)
{
    // Narrower than its preferred size where the row asks it to be.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QSize LGRPictureButton::minimumSizeHint() const
{
    // The title with the style's margins and frame on either side (and the menu's arrow where the button has one);
    // the height stays the one the picture asks, so the row keeps its height while the pictures come and go.
    QStyleOptionButton option;
    initStyleOption(&option);
    const QStyle* kit = style();
    int width = fontMetrics().horizontalAdvance(text())
        + 2
            * (kit->pixelMetric(QStyle::PM_ButtonMargin, &option, this)
                + kit->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, this));
    if (menu())
        width += kit->pixelMetric(QStyle::PM_MenuButtonIndicator, &option, this);
    const QSize preferred = QPushButton::minimumSizeHint();
    return QSize(std::min(width, preferred.width()), preferred.height());
}

bool LGRPictureButton::tooNarrowForPicture() const
{
    return !icon().isNull() && width() < sizeHint().width();
}

bool LGRPictureButton::showsTitleOnly() const
{
    if (icon().isNull())
        return false;
    if (!m_bar)
        return tooNarrowForPicture();
    return std::any_of(m_bar->cbegin(), m_bar->cend(), [](const QPointer<LGRPictureButton>& button) {
        return button && !button->isHidden() && button->tooNarrowForPicture();
    });
}

void LGRPictureButton::showPicturesTogether(const QList<LGRPictureButton*>& bar)
{
    auto shared = std::make_shared<QList<QPointer<LGRPictureButton>>>();
    for (LGRPictureButton* button : bar)
        shared->append(button);
    for (LGRPictureButton* button : bar)
        button->m_bar = shared;
}

void LGRPictureButton::resizeEvent(QResizeEvent* event)
{
    QPushButton::resizeEvent(event);
    // A button of the bar narrowed below its picture (or widened back) changes what every button of it shows.
    if (m_bar)
        for (const QPointer<LGRPictureButton>& button : *m_bar)
            if (button && button != this)
                button->update();
}

void LGRPictureButton::paintEvent(QPaintEvent* event)
{
    if (!showsTitleOnly()) {
        QPushButton::paintEvent(event);
        return;
    }
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    option.icon = QIcon();
    option.iconSize = QSize();
    painter.drawControl(QStyle::CE_PushButton, option);
}
