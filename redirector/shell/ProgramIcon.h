#pragma once

class QIcon;

// The program's icon, for its windows and the tray: a serial plug joined to a network node.
QIcon programIcon();
