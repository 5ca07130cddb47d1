#include "redirector/shell/ProgramIcon.h"

#include "platform/DrawnIcon.h"

#include <QIcon>
#include <QPainter>

QIcon programIcon() {
    return drawnIcon([](QPainter& painter) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0x1f, 0x4e, 0x8c));
        painter.drawRoundedRect(QRectF(1, 1, 30, 30), 6, 6);
        // The line between the two ends, then the plug on the left and the node on the right.
        painter.setPen(QPen(Qt::white, 2.5, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(QPointF(12, 16), QPointF(21, 16));
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::white);
        painter.drawRoundedRect(QRectF(5, 10, 8, 12), 2, 2);
        painter.setBrush(QColor(0x7f, 0xd3, 0x4e));
        painter.drawEllipse(QPointF(23, 16), 5, 5);
    });
}
