#pragma once

// The Window menu's arrangements of a frame's sub-windows that QMdiArea does not offer itself.

class QMdiArea;

namespace MdiArrange {

// The windows that are not minimized, one above the other, each as wide as the area.
void tileHorizontally(QMdiArea* area);
// The windows that are not minimized, side by side, each as high as the area.
void tileVertically(QMdiArea* area);
// The minimized windows in rows along the bottom of the area, left to right.
void arrangeIcons(QMdiArea* area);

} // namespace MdiArrange
