// Session files: the main window's place, the program-wide settings and one section per
// session, in the initialization-file format that older files already use.
#include "redirector/shell/frmMain.h"

#include "platform/ProfileFile.h"
#include "redirector/session/OptionTransfer.h"
#include "redirector/session/frmDocument.h"
#include "redirector/shell/AutoRun.h"
#include "redirector/shell/CheckBoxValue.h"
#include "redirector/shell/WindowPlacement.h"
#include "redirector/tools/GlobalSettings.h"
#include "redirector/tools/NumericValue.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QRadioButton>
#include <QScreen>

#include <climits>
#include <cstdint>
#include <limits>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString ApplicationSection = QStringLiteral("Velmar");
// Strings were always read into a buffer of 200 characters.
constexpr int LongestString = 199;
// One session per COM port is the most a file can use; a larger count is a damaged file.
constexpr int MostSessions = 256;
const QString AutoRunName = QStringLiteral("Dunmor");

// The leading decimal number of a value with an optional sign, 0 when there is none; numbers
// beyond the range of int stop at its ends.
int leadingInteger(const QString& text) {
    qsizetype at = 0;
    const bool negative = text.startsWith(u'-');
    if (negative || text.startsWith(u'+')) ++at;
    qint64 number = 0;
    for (; at < text.size() && text[at] >= u'0' && text[at] <= u'9'; ++at)
        number = std::min<qint64>(number * 10 + (text[at].unicode() - u'0'), qint64(INT_MAX) + 1);
    number = negative ? -number : number;
    return int(std::clamp<qint64>(number, INT_MIN, INT_MAX));
}

// The readers of the two kinds of key: a missing or empty integer is the default, a string is
// cut to what the old buffer held.
class SectionReader {
public:
    SectionReader(const ProfileFile& file, QString section)
        : m_file(file), m_section(std::move(section)) {}

    int integer(const char* key, int defaultValue) const {
        const QString text = m_file.readString(m_section, QString::fromLatin1(key));
        return text.isEmpty() ? defaultValue : leadingInteger(text);
    }
    QString string(const char* key, const QString& defaultValue = {}) const {
        return m_file.readString(m_section, QString::fromLatin1(key), defaultValue)
            .left(LongestString);
    }

private:
    const ProfileFile& m_file;
    QString m_section;
};

// Writes keys of one section into a batch, remembering whether any of them was refused.
class SectionWriter {
public:
    SectionWriter(ProfileFile& file, QString section, bool& ok)
        : m_file(file), m_section(std::move(section)), m_ok(ok) {}

    void string(const char* key, const QString& value) {
        m_ok = m_file.writeString(m_section, QString::fromLatin1(key), value) && m_ok;
    }
    void integer(const char* key, int value) { string(key, QString::number(value)); }

private:
    ProfileFile& m_file;
    QString m_section;
    bool& m_ok;
};

// A value the list refuses leaves the selection the new session window made.
void selectListIndex(QComboBox* list, int index) {
    if (index >= 0 && index < list->count()) list->setCurrentIndex(index);
}

// A value beyond 16 bits leaves the field as it was.
void assignShort(std::int16_t& field, int value) {
    if (value >= std::numeric_limits<std::int16_t>::min() &&
        value <= std::numeric_limits<std::int16_t>::max())
        field = static_cast<std::int16_t>(value);
}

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

constexpr const char* ListKeys[] = {"BaudRate", "Parity",      "Databits",
                                    "Stopbits", "FlowControl", "BufferSize"};
constexpr int BufferSizeList = 5;
constexpr int DefaultBufferSize = 2;

// Takes the stored place (in twips) and state; a place off every screen of this machine is
// moved onto the primary one.
void placeWindow(QWidget* window, const SectionReader& stored) {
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

void readGlobalSettings(const SectionReader& stored) {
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

void writeGlobalSettings(SectionWriter& stored, int sessionCount, int windowState) {
    const GlobalSettings& settings = GlobalSettings::shared();
    stored.integer("NumSessions", sessionCount);
    stored.integer("WindowState", windowState);
    stored.string("OnErrorRunApp", settings.OnErrorRunApp);
    stored.integer("LogErrors", settings.LogErrors);
    stored.integer("LoadWithWindows", settings.LoadWithWindows);
    stored.integer("PingEnabled", settings.PingEnabled);
    stored.integer("PingFrequency", settings.PingFrequency);
    stored.integer("PingTimeout", settings.PingTimeout);
    stored.integer("PacketSize", settings.PacketSize);
    stored.string("Password", settings.Password);
}

// Fills a new session window from its section; true when it was saved active.
bool loadSession(frmDocument* session, const SectionReader& stored) {
    selectListIndex(session->Combo2, stored.integer("Connector", 0));
    for (int i = 0; i < int(std::size(ListKeys)); ++i)
        selectListIndex(session->Combo1[size_t(i)],
                        stored.integer(ListKeys[i], i == BufferSizeList ? DefaultBufferSize : 0));
    setCheckBoxValue(session->BufferSerData, stored.integer("BufferSerialData", 0));
    setCheckBoxValue(session->chkVPort, stored.integer("CreateVirtualPort", 0));
    setCheckBoxValue(session->chkUDP, stored.integer("UseUDP", 0));
    session->LocalIP->setEditText(stored.string("LocalIP"));
    session->IPAddress->setText(stored.string("IPAddress"));
    session->PortNumber->setText(stored.string("PortNumber"));
    const std::int16_t role = stored.integer("TCPOption", 0) == 0 ? 0 : 1;
    session->TCPOption[size_t(role)]->setChecked(true);
    session->TCPOption_Click(role);

    // The record starts from the session's own values, so that a value that does not fit
    // leaves the session's, never one left over from another session.
    session->Getstatus();
    OptionTransfer& options = OptionTransfer::shared();
    assignShort(options.AllowMultiConnect, stored.integer("AllowMultiConnect", 1));
    assignShort(options.ServerSerialOptions, stored.integer("ServerSerialOptions", 0));
    assignShort(options.ServerTCPOptions, stored.integer("ServerTCPOptions", 0));
    assignShort(options.ClientOptions, stored.integer("ClientOptions", 0));
    assignShort(options.ConnectOnVirtualOpen, stored.integer("ConnectOnVirtualOpen", 1));
    options.UserPrompt = stored.string("UserPrompt", QStringLiteral("Username:"));
    options.UserPromptResponse = stored.string("UserPromptResponse");
    options.PasswordPrompt = stored.string("PasswordPrompt", QStringLiteral("Password:"));
    options.PasswordPromptResponse = stored.string("PasswordPromptResponse");
    session->UpdateStatus();

    const bool active = stored.integer("AutoActivate", 0) == 1;
    setCheckBoxValue(session->WaitForCr, stored.integer("WaitForCr", 0));
    session->txtTimeoutValue->setText(QString::number(stored.integer("TimeoutValue", 150)));
    return active;
}

void saveSession(frmDocument* session, SectionWriter& stored) {
    stored.integer("Connector", session->Combo2->currentIndex());
    for (int i = 0; i < int(std::size(ListKeys)); ++i)
        stored.integer(ListKeys[i], session->Combo1[size_t(i)]->currentIndex());
    stored.integer("CreateVirtualPort", checkBoxValue(session->chkVPort));
    stored.integer("UseUDP", checkBoxValue(session->chkUDP));
    stored.integer("BufferSerialData", checkBoxValue(session->BufferSerData));
    stored.string("LocalIP", session->LocalIP->currentText());
    stored.string("IPAddress", session->IPAddress->text());
    stored.string("PortNumber", session->PortNumber->text());
    stored.integer("TCPOption", session->TCPOption[1]->isChecked() ? 1 : 0);
    stored.integer("AutoActivate", session->isActive() ? 1 : 0);
    stored.integer("WaitForCr", checkBoxValue(session->WaitForCr));
    // The number the box starts with, as a general decimal ("12.5"; "abc" gives 0).
    stored.string("TimeoutValue",
                  QString::number(numericValue(session->txtTimeoutValue->text()), 'g', 15));

    session->Getstatus();
    const OptionTransfer& options = OptionTransfer::shared();
    stored.integer("AllowMultiConnect", options.AllowMultiConnect);
    stored.integer("ServerSerialOptions", options.ServerSerialOptions);
    stored.integer("ServerTCPOptions", options.ServerTCPOptions);
    stored.integer("ClientOptions", options.ClientOptions);
    stored.integer("ConnectOnVirtualOpen", options.ConnectOnVirtualOpen);
    stored.string("UserPrompt", options.UserPrompt);
    stored.string("UserPromptResponse", options.UserPromptResponse);
    stored.string("PasswordPrompt", options.PasswordPrompt);
    stored.string("PasswordPromptResponse", options.PasswordPromptResponse);
}

} // namespace

void frmMain::getprofilesettings(const QString& fileName) {
    const ProfileFile file(fileName.isEmpty() ? defaultSessionFile() : fileName);
    const QList<QMdiSubWindow*> frames = m_area->subWindowList(QMdiArea::CreationOrder);
    for (auto frame = frames.rbegin(); frame != frames.rend(); ++frame)
        (*frame)->close();

    const SectionReader application(file, ApplicationSection);
    const int count = std::min(application.integer("NumSessions", 0), MostSessions);
    placeWindow(this, application);
    readGlobalSettings(application);
    if (count <= 0) {
        NewSession();
        return;
    }
    AutoActivate = QList<std::int16_t>(count + 2, 0);
    for (int n = 1; n <= count; ++n)
        if (loadSession(NewSession(), SectionReader(file, sectionOf(n)))) AutoActivate[n] = 1;
}

bool frmMain::writeprofilesettings(const QString& fileName) {
    const QString path = fileName.isEmpty() ? defaultSessionFile() : fileName;
    restrictToOwner(path);
    ProfileFile file(path);
    file.beginBatch();
    bool ok = true;
    const QList<frmDocument*> open = sessions();

    SectionWriter application(file, ApplicationSection, ok);
    // A minimized window has no place worth keeping: the one stored stays.
    if (!isMinimized()) {
        using WindowPlacement::twipsFromPixels;
        application.integer("MainLeft", twipsFromPixels(pos().x()));
        application.integer("MainTop", twipsFromPixels(pos().y()));
        application.integer("MainWidth", twipsFromPixels(width()));
        application.integer("MainHeight", twipsFromPixels(height()));
    }
    writeGlobalSettings(application, int(open.size()), isMinimized() ? 1 : isMaximized() ? 2 : 0);
    SetAutoRun(GlobalSettings::shared().LoadWithWindows == 1, AutoRunName, m_services.programPath);
    for (int n = 1; n <= int(open.size()); ++n) {
        SectionWriter stored(file, sectionOf(n), ok);
        saveSession(open[n - 1], stored);
    }
    return file.commitBatch() && ok;
}
