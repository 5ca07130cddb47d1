#pragma once

// The Window menu's arrangements of a frame's sub-windows that QMdiArea does not offer itself.

class QMdiArea;
class QMdiSubWindow;

namespace MdiArrange {

// The windows that are not minimized, one above the other, each as wide as the area.
void tileHorizontally(QMdiArea* area);
// The windows that are not minimized, side by side, each as high as the area.
void tileVertically(QMdiArea* area);
// The minimized windows in rows along the bottom of the area, left to right.
void arrangeIcons(QMdiArea* area);
// Moves a window that is not minimized or maximized wholly inside the area, shrunk to it when
// larger as far as its layout lets it; one that still does not fit keeps its left and top edges
// inside. QMdiArea places a window larger than the free room partly beyond the left or top
// edge, where its labels are cut off. Nothing happens while the area is hidden, since its size
// is not yet its own.
void keepInside(QMdiArea* area, QMdiSubWindow* frame);

} // namespace MdiArrange
