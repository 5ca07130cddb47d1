#pragma once

class QIcon;

// tavrin's icon, for its window and the tray, drawn as packaging/tavrin.svg shows it: the two
// panes, serial on the left and network on the right.
QIcon benchIcon();
