/*
 * Offers the announced TCP servers as a pop-up menu on a trailing button of the server address
 * box. Browsing starts the first time the menu is offered, and each change in the browser's list
 * rebuilds the menu. The button shows only while the menu is offered and lists at least one
 * server. Choosing an entry writes its address and port into the two boxes.
 */
#include "bench/shell/AnnouncedServerMenu.h"

#include "bench/shell/BenchTexts.h"
#include "bench/ui/TcmIPEdit.h"
#include "platform/ServiceBrowser.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QStyle>

AnnouncedServerMenu::AnnouncedServerMenu(TcmIPEdit* address, QLineEdit* port,
                                         std::unique_ptr<ServiceBrowser> browser)
    : QObject(address), m_address(address), m_port(port), m_browser(std::move(browser)) {
    m_button = m_address->addAction(QApplication::style()->standardIcon(QStyle::SP_ArrowDown),
                                    QLineEdit::TrailingPosition);
    // Starts with the Chinese hint; the window calls setEnglish again when the language changes.
    setEnglish(false);
    // The menu is parented to the address box, so it is deleted with it.
    m_button->setMenu(new QMenu(m_address));
    m_button->setVisible(false);
    connect(m_button, &QAction::triggered, this, [this] {
        // The menu opens at the box's bottom-right corner, mapped to screen coordinates.
        m_button->menu()->popup(m_address->mapToGlobal(m_address->rect().bottomRight()));
    });
    // Refresh also runs while the menu is not offered, so the list is current when it is offered
    // again, but the button stays hidden.
    connect(m_browser.get(), &ServiceBrowser::servicesChanged, this, &AnnouncedServerMenu::refresh);
}

AnnouncedServerMenu::~AnnouncedServerMenu() = default;

void AnnouncedServerMenu::setEnglish(bool english) {
    m_button->setToolTip(BenchTexts::announcedServersHint(english));
}

void AnnouncedServerMenu::setOffered(bool offered) {
    m_offered = offered;
    // Nobody is asked about the bus until a server address is wanted.
    if (offered && !m_browsing) {
        m_browsing = true;
        // Only the first offer starts browsing; later offers, and withdrawals, only refresh.
        m_browser->browse(QStringLiteral("_iostream._tcp"));
    }
    refresh();
}

void AnnouncedServerMenu::refresh() {
    QMenu* menu = m_button->menu();
    menu->clear();
    for (const NetworkService& found : m_browser->services()) {
        // The box takes IPv4 addresses only.
        if (!TcmIPEdit::parse(found.address)) continue;
        const QString text = QStringLiteral("%1 (%2:%3)")
                                 .arg(found.name, found.address, QString::number(found.port));
        // The service is captured by value because the loop's reference does not outlive this
        // iteration.
        menu->addAction(text, this, [this, found] {
            m_address->SetIPstr(found.address);
            m_port->setText(QString::number(found.port));
        });
    }
    m_button->setVisible(m_offered && !menu->isEmpty());
}
