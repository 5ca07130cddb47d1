#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <map>

class QSocketNotifier;

// Reports when some program opens a file, through one inotify descriptor (IN_OPEN) shared by
// every watch. Idle virtual ports learn of an opener this way instead of each asking the
// pseudo-terminal every few milliseconds, which with hundreds of ports kept the program busy.
//
// A report only says "opened, look now": the watcher may merge several opens into one report,
// and an open made before the watch began is not reported, so a user looks once after watch().
// GUI thread only.
class DeviceOpenWatcher : public QObject {
    Q_OBJECT
public:
    // The program's watcher, made on first use as a child of the application.
    static DeviceOpenWatcher* shared();
    ~DeviceOpenWatcher() override;

    // Calls `opened` after each open of the file at `path` until unwatch(); 0 when the file
    // cannot be watched (no inotify, or its limits reached): the caller then looks by itself.
    int watch(const QString& path, std::function<void()> opened);
    void unwatch(int handle);

private:
    explicit DeviceOpenWatcher(QObject* parent);
    void readEvents();

    struct Watch {
        int descriptor = -1; // inotify's; several handles share one when they name one file
        std::function<void()> opened;
    };

    int m_inotify = -1;
    QSocketNotifier* m_notifier = nullptr;
    std::map<int, Watch> m_watches; // by handle
    std::map<int, int> m_users;     // handles per inotify descriptor
    int m_lastHandle = 0;
};
