/*
 * Renders a caller's drawing into one icon at 16, 22, 32, 48 and 64 pixels. Each size is a
 * transparent, antialiased pixmap scaled from the 32-unit canvas; at 16 pixels the drawing is
 * halved.
 */
#include "platform/DrawnIcon.h"

#include <QIcon>
#include <QPainter>
#include <QPixmap>

QIcon drawnIcon(const std::function<void(QPainter&)>& draw) {
    QIcon icon;
    for (const int size : {16, 22, 32, 48, 64}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.scale(size / 32.0, size / 32.0);
        draw(painter);
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}
