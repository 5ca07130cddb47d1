#pragma once

#include <QObject>

#include <memory>

class QAction;
class QLineEdit;
class ServiceBrowser;
class TcmIPEdit;

// Offers the TCP servers announced on the local network (`_iostream._tcp`) in the server
// address box: a button at the box's end, shown while any is known, opens a menu of them;
// choosing one fills the address and port boxes. GUI thread only.
class AnnouncedServerMenu : public QObject {
    Q_OBJECT
public:
    AnnouncedServerMenu(TcmIPEdit* address, QLineEdit* port,
                        std::unique_ptr<ServiceBrowser> browser);
    ~AnnouncedServerMenu() override;

    // Offered only where a server address is asked for (the TCP client role, not connected).
    void setOffered(bool offered);
    QAction* button() const { return m_button; }
    // The button's hint in English (true) or Chinese (the first one).
    void setEnglish(bool english);

private:
    void refresh();

    TcmIPEdit* m_address;
    QLineEdit* m_port;
    std::unique_ptr<ServiceBrowser> m_browser;
    QAction* m_button = nullptr;
    bool m_offered = false;
    bool m_browsing = false;
};
