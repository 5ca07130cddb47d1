/*
 * Converts stored twips to pixels and back, and keeps a stored window reachable: onSomeScreen
 * picks the first screen that holds enough of the title strip, and fittedInto shrinks and clamps
 * the window into it.
 */
#include "redirector/shell/WindowPlacement.h"

#include <QtGlobal>

#include <algorithm>
#include <limits>

namespace WindowPlacement {

namespace {

// The top strip of a window, where its title bar is, and how much of it must lie on a screen
// for the user to grab it.
constexpr int TitleStripPixels = 32;
constexpr int GripWidth = 32;
constexpr int GripHeight = 16;

} // namespace

// Example: 22 twips is 1.47 pixels and gives 1; 23 twips is 1.53 and gives 2.
int pixelsFromTwips(int twips) {
    return qRound(double(twips) / TwipsPerPixel);
}

int twipsFromPixels(int pixels) {
    // Multiplied in 64 bits and clamped: 200,000,000 pixels give 3,000,000,000 twips, stored as
    // INT_MAX.
    const qint64 twips = qint64(pixels) * TwipsPerPixel;
    return int(std::clamp<qint64>(twips, std::numeric_limits<int>::min(),
                                  std::numeric_limits<int>::max()));
}

// The grip minimums are capped by the strip size, so a window smaller than 32 by 16 only has to
// lie fully on a screen. Example: an 800-wide window at x = -790 shares 10 pixels with a screen at
// x = 0, fewer than 32, so that screen is passed over.
QRect onSomeScreen(const QRect& window, const QList<QRect>& screens, const QRect& primary) {
    const QRect top(window.topLeft(),
                    QSize(window.width(), std::min(TitleStripPixels, window.height())));
    for (const QRect& screen : screens) {
        const QRect shared = screen.intersected(top);
        if (!shared.isEmpty() && shared.width() >= std::min(GripWidth, top.width()) &&
            shared.height() >= std::min(GripHeight, top.height()))
            return fittedInto(window, screen);
    }
    return fittedInto(QRect(primary.topLeft(), window.size()), primary);
}

QRect fittedInto(const QRect& window, const QRect& screen) {
    // QRect::right() is left + width - 1, hence the + 1: on a screen from 0 to 1919, a 2000-wide
    // window becomes 1920 wide with its left clamped to 0.
    if (window.width() <= screen.width() && window.height() <= screen.height()) return window;
    const QSize size(std::min(window.width(), screen.width()),
                     std::min(window.height(), screen.height()));
    const int left = std::clamp(window.left(), screen.left(), screen.right() + 1 - size.width());
    const int top = std::clamp(window.top(), screen.top(), screen.bottom() + 1 - size.height());
    return QRect(QPoint(left, top), size);
}

} // namespace WindowPlacement
