#pragma once

#include <QString>

// Where a program finds a document it ships, such as its help page: in docs/ beside the
// executable (a portable copy), in <prefix>/share/<program>/ when installed under a prefix
// (/usr/bin/tavrin reads /usr/share/tavrin/), else `sourceTreeCopy`, the copy in the source
// tree a build runs with. Needs the application object.
QString programDocument(const QString& program, const QString& fileName,
                        const QString& sourceTreeCopy);
