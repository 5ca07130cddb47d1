#pragma once

#include <QString>

// Why a session file cannot be loaded, in words for the user ("it does not exist", the system's
// reason it could not be read, "it holds no [Velmar] section"); empty when it can. Loading such
// a file would replace every open session with one empty one, and the next save would put that
// over the user's default file. A missing or empty file is no problem when `mustExist` is false
// (the default file before the first save).
QString sessionFileProblem(const QString& path, bool mustExist);
