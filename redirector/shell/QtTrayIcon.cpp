/*
 * Puts QSystemTrayIcon behind the TrayIcon interface. add() makes and shows the icon and turns its
 * activations into the interface's events, and remove() destroys it.
 */
#include "redirector/shell/QtTrayIcon.h"

#include <QSystemTrayIcon>

QtTrayIcon::QtTrayIcon() = default;
QtTrayIcon::~QtTrayIcon() = default;

bool QtTrayIcon::add(const QIcon& icon, const QString& tip, Handler handler) {
    // Without a tray no icon is made, and false tells the caller so.
    if (!QSystemTrayIcon::isSystemTrayAvailable()) return false;
    // A second add() replaces the earlier icon.
    m_icon = std::make_unique<QSystemTrayIcon>(icon);
    m_icon->setToolTip(tip);
    // No context menu of Qt's own: the main window decides when its pop-up menu shows.
    QObject::connect(m_icon.get(), &QSystemTrayIcon::activated,
                     [handler = std::move(handler)](QSystemTrayIcon::ActivationReason reason) {
                         if (reason == QSystemTrayIcon::DoubleClick)
                             handler(LeftDoubleClick);
                         else if (reason == QSystemTrayIcon::Context)
                             handler(RightButtonUp);
                     });
    m_icon->show();
    return true;
}

void QtTrayIcon::remove() {
    m_icon.reset();
}
