#pragma once

#include <functional>

class QIcon;
class QPainter;

// An icon drawn in code (no image plug-in needed, also when installed), at the sizes desktops
// ask for. `draw` paints on a 32 by 32 canvas, scaled to each size.
QIcon drawnIcon(const std::function<void(QPainter&)>& draw);
