// Session files: the main window's place, the program-wide settings and one section per
// session, in the initialization-file format that older files already use.
#include "redirector/shell/frmMain.h"

#include "platform/ProfileFile.h"
#include "platform/Prompts.h"
#include "redirector/session/frmDocument.h"
#include "redirector/shell/AutoRun.h"
#include "redirector/shell/SessionFileSection.h"
#include "redirector/shell/SessionKeys.h"
#include "redirector/shell/WindowPlacement.h"
#include "redirector/tools/GlobalSettings.h"
#include "redirector/tools/ProgramTitle.h"

#include <QFile>
#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString ApplicationSection = QStringLiteral("Velmar");
// One session per COM port is the most a file can use; a larger count is a damaged file.
constexpr int MostSessions = 256;
const QString AutoRunName = QStringLiteral("Dunmor");
// The main window's place in twips, each with what a file that lacks it gives.
const std::pair<const char*, int> PlaceKeys[] = {
    {"MainLeft", 1000}, {"MainTop", 1000}, {"MainWidth", 7000}, {"MainHeight", 7000}};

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
// moved onto the primary one, and one larger than its screen shrunk into it. False when the
// stored place had to change so.
bool placeWindow(QWidget* window, const SessionFileSection& stored) {
    using namespace WindowPlacement;
    int twips[4];
    for (std::size_t i = 0; i < 4; ++i)
        twips[i] = stored.integer(PlaceKeys[i].first, PlaceKeys[i].second);
    QRect place(pixelsFromTwips(twips[0]), pixelsFromTwips(twips[1]), pixelsFromTwips(twips[2]),
                pixelsFromTwips(twips[3]));
    place.setSize(place.size().expandedTo(window->minimumSizeHint()));
    const QRect wanted = place;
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
    return place == wanted;
}

// "key=value" of each place key, as the file holds them.
QString storedPlace(const SessionFileSection& stored) {
    QStringList keys;
    for (const auto& [key, byDefault] : PlaceKeys)
        keys << QStringLiteral("%1=%2")
                    .arg(QString::fromLatin1(key))
                    .arg(stored.integer(key, byDefault));
    return keys.join(u' ');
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

    // "[section] key=value ..." for each section with values outside their range.
    QStringList outOfRange;
    const SessionFileSection application(file, ApplicationSection);
    const int count = std::min(application.integer("NumSessions", 0), MostSessions);
    if (!placeWindow(this, application))
        outOfRange << QStringLiteral("[%1] %2").arg(ApplicationSection, storedPlace(application));
    readGlobalSettings(application);
    if (count <= 0) {
        NewSession();
    } else {
        AutoActivate = QList<std::int16_t>(count + 2, 0);
        for (int n = 1; n <= count; ++n) {
            const LoadedSession loaded =
                loadSession(*NewSession(), SessionFileSection(file, sectionOf(n)));
            if (loaded.autoActivate) AutoActivate[n] = 1;
            if (!loaded.outOfRange.isEmpty())
                outOfRange << QStringLiteral("[%1] %2").arg(sectionOf(n),
                                                            loaded.outOfRange.join(u' '));
        }
    }
    if (!outOfRange.isEmpty())
        m_services.prompts.messageBox(
            this,
            QStringLiteral("Some values in %1 are out of range; the window is placed on the "
                           "screen and the other values keep their defaults: %2")
                .arg(file.path(), outOfRange.join(QStringLiteral("; "))),
            ProgramTitle, Prompts::MbOk | Prompts::MbIconWarning);
}

namespace {

// Writes what a save holds into the sections `sectionNamed` gives; false when a write was
// refused.
bool writeState(const frmMain& window,
                const std::function<SessionFileSection(const QString&)>& sectionNamed) {
    const QList<frmDocument*> open = window.sessions();
    SessionFileSection application = sectionNamed(ApplicationSection);
    // A minimized window has no place worth keeping: the one stored stays.
    const bool minimized = window.isMinimized();
    if (!minimized) {
        using WindowPlacement::twipsFromPixels;
        application.setInteger("MainLeft", twipsFromPixels(window.pos().x()));
        application.setInteger("MainTop", twipsFromPixels(window.pos().y()));
        application.setInteger("MainWidth", twipsFromPixels(window.width()));
        application.setInteger("MainHeight", twipsFromPixels(window.height()));
    }
    writeGlobalSettings(application, int(open.size()),
                        minimized              ? 1
                        : window.isMaximized() ? 2
                                               : 0);
    bool allWritten = application.allWritten();
    for (int n = 1; n <= int(open.size()); ++n) {
        SessionFileSection stored = sectionNamed(sectionOf(n));
        saveSession(*open[n - 1], stored);
        allWritten = allWritten && stored.allWritten();
    }
    return allWritten;
}

} // namespace

bool frmMain::writeprofilesettings(const QString& fileName) {
    const QString path = fileName.isEmpty() ? defaultSessionFile() : fileName;
    restrictToOwner(path);
    ProfileFile file(path);
    file.beginBatch();
    const bool allWritten = writeState(
        *this, [&file](const QString& section) { return SessionFileSection(file, section); });
    SetAutoRun(GlobalSettings::shared().LoadWithWindows == 1, AutoRunName, m_services.programPath);
    const bool saved = file.commitBatch() && allWritten;
    if (path == defaultSessionFile()) m_savedState = saved ? stateToSave() : QStringList();
    return saved;
}

QStringList frmMain::stateToSave() const {
    QStringList record;
    writeState(*this,
               [&record](const QString& section) { return SessionFileSection(record, section); });
    return record;
}
