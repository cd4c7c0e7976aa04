#pragma once

#include <QFont>

namespace LGRRegisterWindowLook {

// The height a text cell asks for to show "Xy" in the font, in whole points. Every list whose rows follow the
// register's fonts (the register's own lists, the import preview's) measures with it.
int textCellHeight(const QFont& font);

} // namespace LGRRegisterWindowLook
