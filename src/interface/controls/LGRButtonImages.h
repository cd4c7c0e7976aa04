#pragma once

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QList>
#include <QPointF>
#include <QString>
#include <optional>

class QAbstractButton;

// The small button artwork drawn at run time from layered images: a base, an account icon, a badge, and tint masks
// recoloured with the user's debit or deposit colour. Images are QImages whose device pixel ratio gives their point
// size; most results are drawn at the screens' largest pixel ratio so they stay sharp there. Positions in the
// descriptions count y up from the bottom, as the artwork was laid out; each function turns them into Qt's
// coordinates itself. A missing (null) first argument gives a null image. Main thread only.

// The base; then the tint mask recoloured with the colour (the mask as it is when no colour is given); then the
// glyph; all at the origin, at the base's size.
QImage LGRTintedImageAtBackingScale(const QImage& base, const QImage& glyph, const QColor& color, const QImage& tintMask);

// The tint mask recoloured with the colour, then the glyph, at the glyph's size.
QImage LGRTintedImage(const QImage& glyph, const QImage& tintMask, const QColor& color);

// A button with an account's icon fading in from the left and a badge: the base, the icon fitted into 40 × 20
// points against its right edge at (4, 8), fading from nothing at x = 4 to whole at x = 32; then the badge's tint
// mask in the colour and the badge over the whole base.
QImage LGRShadedImage(const QImage& base, const QImage& icon, const QImage& badge, const QColor& color,
    const QImage& badgeTintMask);

// The base; the icon fitted and centred in (4, 8, 40, 20); the top image stretched over the base, first coloured
// through its own shape when a colour is given.
QImage LGRIconButtonImage(const QImage& base, const QImage& icon, const QImage& top, const QColor& color);

// A 64 × 64 alert icon: the icon fitted and centred, the badge at the top left.
QImage LGRAlertIconWithBadge(const QImage& icon, const QImage& badge);

// The alert icon of a question about an account's records: the account's large icon (the stored PNG bytes; "alert_icon"
// when they give no picture) with the named badge, as LGRAlertIconWithBadge composes them; with no account (records of
// several accounts) the picture "multipleaccountsicon" stands for it.
QImage LGRAccountAlertIcon(const std::optional<QByteArray>& largeIcon, const QString& badge);

// Every image fitted and centred in the first one's size, one over the other; null for an empty list.
QImage LGRLayeredImage(const QList<QImage>& images);

// The base with a badge at its top left moved by the offset (dx right, dy up): the badge image, or, with a text,
// the badge image (the named "starburst" when none is given) stretched between 9-point caps around the text in
// bold white. The canvas grows to hold a badge moved left or up; one moved right or down is cut at the base's edge.
// The base itself when there is neither badge nor text.
QImage LGRBadgedImage(const QImage& base, const QPointF& offset, const QImage& badge, const QString& text);

// Gives the button its picture and the picture it shows while held down (the picture itself when none is given). The
// pictures change places whenever the button goes down or comes up, however the press ends. A null picture leaves
// the button as it was.
void LGRSetButtonImages(QAbstractButton* button, const QImage& image, const QImage& pressed);
