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

int pixelsFromTwips(int twips) {
    return qRound(double(twips) / TwipsPerPixel);
}

int twipsFromPixels(int pixels) {
    const qint64 twips = qint64(pixels) * TwipsPerPixel;
    return int(std::clamp<qint64>(twips, std::numeric_limits<int>::min(),
                                  std::numeric_limits<int>::max()));
}

QRect onSomeScreen(const QRect& window, const QList<QRect>& screens, const QRect& primary) {
    const QRect top(window.topLeft(),
                    QSize(window.width(), std::min(TitleStripPixels, window.height())));
    for (const QRect& screen : screens) {
        const QRect shared = screen.intersected(top);
        if (!shared.isEmpty() && shared.width() >= std::min(GripWidth, top.width()) &&
            shared.height() >= std::min(GripHeight, top.height()))
            return window;
    }
    const QSize size(std::min(window.width(), primary.width()),
                     std::min(window.height(), primary.height()));
    return QRect(primary.topLeft(), size);
}

} // namespace WindowPlacement
