#pragma once

// Where the main window goes: sizes and places are stored in twips (15 to the pixel), and a
// place stored on a machine with other screens must not hide the window.

#include <QList>
#include <QRect>

namespace WindowPlacement {

constexpr int TwipsPerPixel = 15;

int pixelsFromTwips(int twips); // to the nearest pixel
int twipsFromPixels(int pixels);

// `window` where it stands when the top of it, where its title bar is, lies on one of `screens`
// far enough to be grabbed (32 by 16 pixels of its top 32), shrunk into that screen when larger
// than it; otherwise moved to the top left of `primary` and shrunk to fit it.
QRect onSomeScreen(const QRect& window, const QList<QRect>& screens, const QRect& primary);
// `window` as it stands when it is no larger than `screen`; else shrunk to it and moved only
// as far as needed to lie inside it.
QRect fittedInto(const QRect& window, const QRect& screen);

} // namespace WindowPlacement
