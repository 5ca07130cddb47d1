#pragma once

// The answering side of `norvex --status`: a Unix socket (mode 0600) that takes one request
// line a connection, answers it and closes. Only the program's own user is answered (the peer's
// credentials are checked); a request not understood gets an error line. GUI thread only.
//
// Requests: "status" (one line a session) and "status json".

#include "redirector/monitor/SessionStatus.h"

#include <QObject>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class QSocketNotifier;

class StatusSocket : public QObject {
    Q_OBJECT
public:
    using Sessions = std::function<std::vector<SessionStatus>()>;
    StatusSocket(Sessions sessions, QObject* parent = nullptr);
    ~StatusSocket() override;

    // Listens at `path`, taking over a file no running program answers at. False when it
    // cannot, with the reason in errorText(), which stays empty when another copy answers there.
    bool listen(const QString& path);
    QString errorText() const { return m_error; }
    // The answer to one request line.
    std::string answer(const std::string& request) const;

private:
    struct Pending {
        std::unique_ptr<QSocketNotifier> notifier;
        std::string request;
    };
    void acceptConnection();
    void readRequest(int fd);
    void reply(int fd, const std::string& text);

    Sessions m_sessions;
    QString m_path;
    QString m_error;
    int m_listener = -1;
    std::unique_ptr<QSocketNotifier> m_listening;
    std::map<int, Pending> m_pending; // by descriptor
};
