#include "tests/fuzz/FuzzSupport.h"

#include "tests/support/PrivateMount.h"

#include <QApplication>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdlib>

namespace {

// The scratch folder, in memory where the process may mount one: the settings files sync every
// save to disk, which would hold a target to a few runs a second.
class ScratchFolder {
public:
    ScratchFolder() {
        if (!m_dir.isValid()) std::abort();
        m_mounted = mountTmpfs(m_dir.path(), 256 * 1024).isEmpty();
    }
    ~ScratchFolder() {
        if (m_mounted) unmount(m_dir.path());
    }
    QString path() const { return m_dir.path(); }
    QString filePath(const QString& name) const { return m_dir.filePath(name); }

private:
    QTemporaryDir m_dir;
    bool m_mounted = false;
};

} // namespace

const QString& fuzzFolder() {
    static const QString folder = [] {
        static ScratchFolder dir;
        for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_RUNTIME_DIR", "XDG_CACHE_HOME"}) {
            const QString path = dir.filePath(QString::fromLatin1(name));
            QDir().mkpath(path);
            QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                            QFileDevice::ExeOwner);
            qputenv(name, QFile::encodeName(path));
        }
        return dir.path();
    }();
    return folder;
}

void startFuzzApplication() {
    if (QApplication::instance()) return;
    fuzzFolder();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv); // lives as long as the process
}

bool writeFuzzFile(const QString& path, const QByteArray& content) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(content) == content.size();
}

QByteArray bytesOf(const std::uint8_t* data, std::size_t size) {
    return QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
}
