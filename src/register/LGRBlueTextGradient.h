#pragma once

#include <QBrush>

namespace LGRRegisterWindowLook {

// The blue of the search and filter labels: a shading from (0, 0, 240) at the top to (31, 126, 213) at the bottom
// of a text of that height (two points more, to cover the descenders). The last one made is kept while the same
// height is asked.
QBrush blueTextGradient(double height);

} // namespace LGRRegisterWindowLook
