// Session files: the main window's place, the program-wide settings and one section per
// session, in the initialization-file format that older files already use.
#include "redirector/shell/frmMain.h"

#include "platform/ProfileFile.h"
#include "redirector/session/frmDocument.h"
#include "redirector/shell/AutoRun.h"
#include "redirector/shell/SessionFileSection.h"
#include "redirector/shell/SessionKeys.h"
#include "redirector/shell/WindowPlacement.h"
#include "redirector/tools/GlobalSettings.h"

#include <QFile>
#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <cstdint>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString ApplicationSection = QStringLiteral("Velmar");
// One session per COM port is the most a file can use; a larger count is a damaged file.
constexpr int MostSessions = 256;
const QString AutoRunName = QStringLiteral("Dunmor");

QString sectionOf(int session) {
    return QStringLiteral("Session%1").arg(session);
}

// The file holds the password in plain text, so only its owner may read it: a new file is
// made that way, and an existing one loses wider rights before anything is written to it. The
// rewrite keeps the mode it finds.
void restrictToOwner(const QString& path) {
    const int fd = ::open(QFile::encodeName(path).constData(),
                          O_WRONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0600);
    if (fd < 0) return; // the save itself reports the problem
    struct stat status {};
    if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && (status.st_mode & 07777) != 0600)
        ::fchmod(fd, 0600);
    ::close(fd);
}

// Takes the stored place (in twips) and state; a place off every screen of this machine is
// moved onto the primary one.
void placeWindow(QWidget* window, const SessionFileSection& stored) {
    using namespace WindowPlacement;
    QRect place(pixelsFromTwips(stored.integer("MainLeft", 1000)),
                pixelsFromTwips(stored.integer("MainTop", 1000)),
                pixelsFromTwips(stored.integer("MainWidth", 7000)),
                pixelsFromTwips(stored.integer("MainHeight", 7000)));
    place.setSize(place.size().expandedTo(window->minimumSizeHint()));
    if (const QScreen* primary = QGuiApplication::primaryScreen()) {
        QList<QRect> screens;
        for (const QScreen* screen : QGuiApplication::screens())
            screens << screen->availableGeometry();
        place = onSomeScreen(place, screens, primary->availableGeometry());
    }
    window->move(place.topLeft());
    window->resize(place.size());
    const Qt::WindowStates others =
        window->windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized);
    switch (stored.integer("WindowState", 0)) {
    case 0:
        window->setWindowState(others);
        break;
    case 1:
        window->setWindowState(others | Qt::WindowMinimized);
        break;
    case 2:
        window->setWindowState(others | Qt::WindowMaximized);
        break;
    default: // not a state: the window keeps its own
        break;
    }
}

void readGlobalSettings(const SessionFileSection& stored) {
    GlobalSettings& settings = GlobalSettings::shared();
    settings.OnErrorRunApp = stored.string("OnErrorRunApp");
    settings.Password = stored.string("Password");
    settings.LogErrors = stored.integer("LogErrors", 0);
    settings.PingEnabled = stored.integer("PingEnabled", 0);
    settings.PingFrequency = stored.integer("PingFrequency", 1);
    settings.PingTimeout = stored.integer("PingTimeout", 9);
    settings.PacketSize = stored.integer("PacketSize", 2000);
    settings.LoadWithWindows = stored.integer("LoadWithWindows", 0);
}

void writeGlobalSettings(SessionFileSection& stored, int sessionCount, int windowState) {
    const GlobalSettings& settings = GlobalSettings::shared();
    stored.setInteger("NumSessions", sessionCount);
    stored.setInteger("WindowState", windowState);
    stored.setString("OnErrorRunApp", settings.OnErrorRunApp);
    stored.setInteger("LogErrors", settings.LogErrors);
    stored.setInteger("LoadWithWindows", settings.LoadWithWindows);
    stored.setInteger("PingEnabled", settings.PingEnabled);
    stored.setInteger("PingFrequency", settings.PingFrequency);
    stored.setInteger("PingTimeout", settings.PingTimeout);
    stored.setInteger("PacketSize", settings.PacketSize);
    stored.setString("Password", settings.Password);
}

} // namespace

void frmMain::getprofilesettings(const QString& fileName) {
    ProfileFile file(fileName.isEmpty() ? defaultSessionFile() : fileName);
    closeSessions();

    const SessionFileSection application(file, ApplicationSection);
    const int count = std::min(application.integer("NumSessions", 0), MostSessions);
    placeWindow(this, application);
    readGlobalSettings(application);
    if (count <= 0) {
        NewSession();
        return;
    }
    AutoActivate = QList<std::int16_t>(count + 2, 0);
    for (int n = 1; n <= count; ++n)
        if (loadSession(*NewSession(), SessionFileSection(file, sectionOf(n)))) AutoActivate[n] = 1;
}

bool frmMain::writeprofilesettings(const QString& fileName) {
    const QString path = fileName.isEmpty() ? defaultSessionFile() : fileName;
    restrictToOwner(path);
    ProfileFile file(path);
    file.beginBatch();
    const QList<frmDocument*> open = sessions();

    SessionFileSection application(file, ApplicationSection);
    // A minimized window has no place worth keeping: the one stored stays.
    if (!isMinimized()) {
        using WindowPlacement::twipsFromPixels;
        application.setInteger("MainLeft", twipsFromPixels(pos().x()));
        application.setInteger("MainTop", twipsFromPixels(pos().y()));
        application.setInteger("MainWidth", twipsFromPixels(width()));
        application.setInteger("MainHeight", twipsFromPixels(height()));
    }
    writeGlobalSettings(application, int(open.size()), isMinimized() ? 1 : isMaximized() ? 2 : 0);
    SetAutoRun(GlobalSettings::shared().LoadWithWindows == 1, AutoRunName, m_services.programPath);
    bool allWritten = application.allWritten();
    for (int n = 1; n <= int(open.size()); ++n) {
        SessionFileSection stored(file, sectionOf(n));
        saveSession(*open[n - 1], stored);
        allWritten = allWritten && stored.allWritten();
    }
    return file.commitBatch() && allWritten;
}
