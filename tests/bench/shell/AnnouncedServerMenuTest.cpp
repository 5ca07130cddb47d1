// The server address box's menu of announced servers, fed by a browser whose findings the
// test sets (the Avahi browser itself is tried against a real daemon in the redirector's
// announcement tests).
#include "bench/shell/AnnouncedServerMenu.h"

#include "bench/ui/TcmIPEdit.h"
#include "platform/ServiceBrowser.h"

#include <QAction>
#include <QMenu>

#include <gtest/gtest.h>

namespace {

class ListedServices : public ServiceBrowser {
public:
    void browse(const QString& type) override { browsedType = type; }
    QList<NetworkService> services() const override { return found; }
    void announce(QList<NetworkService> services) {
        found = std::move(services);
        Q_EMIT servicesChanged();
    }

    QString browsedType;
    QList<NetworkService> found;
};

TEST(AnnouncedServerMenu, OffersIPv4ServersOnlyWhereAServerAddressIsAsked) {
    TcmIPEdit address;
    QLineEdit port;
    auto owned = std::make_unique<ListedServices>();
    ListedServices& browser = *owned;
    AnnouncedServerMenu menu(&address, &port, std::move(owned));
    EXPECT_TRUE(browser.browsedType.isEmpty()); // no browsing before the client role

    menu.setOffered(true);
    EXPECT_EQ(browser.browsedType, QStringLiteral("_iostream._tcp"));
    EXPECT_FALSE(menu.button()->isVisible()); // nothing found yet

    browser.announce({{"norvex COM3 on lab", "_iostream._tcp", 4001, {}, "192.168.7.20"},
                      {"norvex COM4 on lab", "_iostream._tcp", 4002, {}, "fe80::1"}});
    ASSERT_TRUE(menu.button()->isVisible());
    const QList<QAction*> entries = menu.button()->menu()->actions();
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries.front()->text(), QStringLiteral("norvex COM3 on lab (192.168.7.20:4001)"));

    entries.front()->trigger();
    EXPECT_EQ(address.GetIPstr(), QStringLiteral("192.168.7.20"));
    EXPECT_EQ(port.text(), QStringLiteral("4001"));

    menu.setOffered(false); // connected, or another role
    EXPECT_FALSE(menu.button()->isVisible());
    menu.setOffered(true);
    browser.announce({}); // the server withdrew
    EXPECT_FALSE(menu.button()->isVisible());
}

} // namespace
