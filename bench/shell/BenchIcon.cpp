/*
 * Paints a small icon of two side-by-side panes on a dark rounded frame, passing the painting
 * routine to drawnIcon. drawPane draws one pane at a given left edge, so the two calls that build
 * the icon differ only in position and line colour.
 */
#include "bench/shell/BenchIcon.h"

#include "platform/DrawnIcon.h"

#include <QIcon>
#include <QPainter>

namespace {

const QColor Frame(0x2e, 0x3b, 0x4e);

// One pane: a sheet with three lines of text in `ink` and a button below them.
void drawPane(QPainter& painter, double left, const QColor& ink) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0xf4, 0xf4, 0xf4));
    painter.drawRoundedRect(QRectF(left, 5, 11, 22), 2, 2);
    painter.setPen(QPen(ink, 1.5, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(left + 2.5, 9), QPointF(left + 8.5, 9));
    painter.drawLine(QPointF(left + 2.5, 12), QPointF(left + 7, 12));
    painter.drawLine(QPointF(left + 2.5, 15), QPointF(left + 8.5, 15));
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x3a, 0x7b, 0xd5));
    painter.drawRoundedRect(QRectF(left + 2, 21, 7, 3), 1, 1);
}

} // namespace

QIcon benchIcon() {
    return drawnIcon([](QPainter& painter) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(Frame);
        painter.drawRoundedRect(QRectF(1, 1, 30, 30), 6, 6);
        // The left pane's lines reuse the frame colour and the right pane's use orange; each pane
        // is 11 wide, so they span 4–15 and 17–28, leaving a 2-unit gap and a 3-unit margin inside
        // the 1–31 frame.
        drawPane(painter, 4, Frame);
        drawPane(painter, 17, QColor(0xe0, 0x86, 0x1a));
    });
}
