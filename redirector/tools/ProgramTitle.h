#pragma once

#include <QString>

// The program's title: the main window's caption, the tray icon's tip, the about box's version
// line and the caption of the shell's messages.
inline const QString ProgramTitle = QStringLiteral("Norvex");
