#pragma once

#include <QFileIconProvider>

// Icons and type names for a file dialog that go by an entry's kind (folder or file) and name
// alone. The usual provider looks inside a file to learn its type, and a read of some files
// never ends: a FIFO nobody writes to, /proc/kmsg. A dialog with this provider lists any folder.
class NameOnlyIconProvider : public QFileIconProvider {
public:
    using QFileIconProvider::icon; // the icons of the kinds, which read nothing
    QIcon icon(const QFileInfo& info) const override;
    QString type(const QFileInfo& info) const override;
};
