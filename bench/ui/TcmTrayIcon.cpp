/*
 * Shows the window's icon in the notification area with the given context menu and brings the
 * window forward on a double-click. Without a notification area no icon is made, and the methods
 * do nothing except keep the tooltip.
 */
#include "bench/ui/TcmTrayIcon.h"

#include <QMenu>
#include <QSystemTrayIcon>
#include <QWidget>

// Parented to the window, so the tray icon lives and dies with it.
TcmTrayIcon::TcmTrayIcon(QWidget* window, QMenu* popupMenu) : QObject(window), m_window(window) {
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        return;
    m_icon = new QSystemTrayIcon(window->windowIcon(), this);
    m_icon->setContextMenu(popupMenu);
    connect(m_icon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason r) {
        if (r == QSystemTrayIcon::DoubleClick && RestoreOnDBCLick)
            restoreWindow();
    });
}

void TcmTrayIcon::setToolTip(const QString& tip) {
    // Stored even when there is no icon, so toolTip() returns it either way.
    m_toolTip = tip;
    if (m_icon)
        m_icon->setToolTip(tip);
}

void TcmTrayIcon::setVisible(bool visible) {
    if (m_icon)
        m_icon->setVisible(visible);
}

bool TcmTrayIcon::isShown() const { return m_icon && m_icon->isVisible(); }

void TcmTrayIcon::restoreWindow() {
    if (m_window->isMinimized())
        m_window->showNormal();
    m_window->raise();
    m_window->activateWindow();
}
