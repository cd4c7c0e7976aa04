#include "register/LGRTextCellHeight.h"

#include <QFontMetricsF>
#include <cmath>

namespace LGRRegisterWindowLook {

int textCellHeight(const QFont& font)
{
    // "Xy" is far narrower than any box it is laid out in, so the box never wraps it: only the font decides.
    return static_cast<int>(std::ceil(QFontMetricsF(font).boundingRect(QStringLiteral("Xy")).height()));
}

} // namespace LGRRegisterWindowLook
