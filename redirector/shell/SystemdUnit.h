#pragma once

#include <QList>
#include <QPair>
#include <QString>

#include <optional>

// The text of the redirector's systemd unit, made from the unit template and values the program
// quotes itself, so that nothing in a path or a variable can add a line or a setting of its own.
namespace SystemdUnit {

using Environment = QList<QPair<QString, QString>>;

// The unit that runs `programPath` with `environment`. Empty when systemd cannot start the
// program from that path: it must be absolute, and systemd refuses quotes, backslashes and
// control characters in the name of the program it runs.
std::optional<QString> text(const QString& programPath, const Environment& environment);

// One word of a unit line in double quotes: C escapes for quotes, backslashes and control
// characters, and "%%" for the specifier sign.
QString quoted(const QString& word);

} // namespace SystemdUnit
