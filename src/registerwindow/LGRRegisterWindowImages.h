#pragma once

#include <QColor>
#include <QImage>
#include <QString>

class LGRAccount;

// The register window's button artwork. Each piece has a name; a named image shipped among the application's
// images wins, otherwise the piece is painted here (bases, badges and their tint masks, at 2x) or, for the sheets'
// own pieces, by LGRSheetImages. The buttons' images
// are composed from the pieces with the kit's button image functions and tinted with the deposit and debit colours.
namespace LGRRegisterWindowImages {

QImage piece(const QString& name);

// The large command button of an account: base "mainbuttonbase", the account's icon ("multipleaccountsicon"
// without one), the badge tinted through its mask with the colour (an invalid colour leaves it as drawn).
QImage accountButtonImage(
    const LGRAccount* account, const QString& badge, const QColor& color, const QString& badgeTintMask);
// The transfer badge: its two halves, each tinted with its own colour, stacked.
QImage transferBadge(const QColor& debits, const QColor& deposits);
// The image with the "active" overlay drawn over it: how the button looks while pressed.
QImage pressedImage(const QImage& image, const QString& overlay);
// The import preview's command buttons take this artwork too: the account's icon with the button's badge. The
// preview sits below the register window, so it is handed the painter rather than calling up for it.
void installImportPreviewButtonArtwork();

} // namespace LGRRegisterWindowImages
