/*
 * Arranges an area's sub-windows by setting each frame's geometry directly in viewport
 * coordinates. windows() picks the visible frames in creation order, either the minimized ones or
 * the others. tile() shares the viewport out among the others, arrangeIcons() stacks the minimized
 * ones upward from the bottom edge, and keepInside() clamps a single frame into the viewport.
 */
#include "redirector/shell/MdiArrange.h"

#include <QMdiArea>
#include <QMdiSubWindow>

#include <algorithm>

namespace MdiArrange {

namespace {

// Hidden frames are left out of both lists, so they never take a band or a slot.
QList<QMdiSubWindow*> windows(QMdiArea* area, bool minimized) {
    QList<QMdiSubWindow*> chosen;
    for (QMdiSubWindow* frame : area->subWindowList(QMdiArea::CreationOrder))
        if (frame->isVisible() && frame->isMinimized() == minimized) chosen << frame;
    return chosen;
}

// Splits the area into equal bands, across (each window gets a row) or along (a column).
void tile(QMdiArea* area, bool rows) {
    const QList<QMdiSubWindow*> frames = windows(area, false);
    if (frames.isEmpty()) return;
    const QRect space = area->viewport()->rect();
    const int count = int(frames.size());
    for (int i = 0; i < count; ++i) {
        QMdiSubWindow* frame = frames[i];
        // The frame is restored first, so it takes its band as a normal window rather than staying
        // maximized.
        if (frame->isMaximized()) frame->showNormal();
        if (rows) {
            // Each edge is height*i/count, so rounding spreads evenly and the last band ends
            // exactly at the bottom: 100 pixels over 3 windows gives the bands 0–33, 33–66 and
            // 66–100.
            const int top = space.height() * i / count;
            frame->setGeometry(0, top, space.width(), space.height() * (i + 1) / count - top);
        } else {
            const int left = space.width() * i / count;
            frame->setGeometry(left, 0, space.width() * (i + 1) / count - left, space.height());
        }
    }
}

} // namespace

void tileHorizontally(QMdiArea* area) {
    tile(area, true);
}

void tileVertically(QMdiArea* area) {
    tile(area, false);
}

void arrangeIcons(QMdiArea* area) {
    const QRect space = area->viewport()->rect();
    int left = 0;
    int bottom = space.bottom() + 1;
    int rowHeight = 0;
    for (QMdiSubWindow* frame : windows(area, true)) {
        const QSize size = frame->size();
        // A new row starts only when this icon would cross the right edge and the row already
        // holds one, so an icon wider than the area still gets a row of its own.
        if (left > 0 && left + size.width() > space.width()) {
            left = 0;
            // Rows climb upward by the height of the tallest icon in the row below.
            bottom -= rowHeight;
            rowHeight = 0;
        }
        frame->move(left, bottom - size.height());
        left += size.width();
        rowHeight = std::max(rowHeight, size.height());
    }
}

void keepInside(QMdiArea* area, QMdiSubWindow* frame) {
    const QRect space = area->viewport()->rect();
    if (!area->isVisible() || space.isEmpty() || frame->isMinimized() || frame->isMaximized())
        return;
    // The minimum size hint wins over the viewport, so a frame whose layout cannot shrink enough
    // stays larger. The clamps then pin its left and top edges at 0.
    const QSize size = frame->size().boundedTo(space.size()).expandedTo(frame->minimumSizeHint());
    const int left = std::clamp(frame->x(), 0, std::max(0, space.width() - size.width()));
    const int top = std::clamp(frame->y(), 0, std::max(0, space.height() - size.height()));
    frame->setGeometry(left, top, size.width(), size.height());
}

} // namespace MdiArrange
