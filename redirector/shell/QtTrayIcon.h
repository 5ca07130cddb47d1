#pragma once

#include "redirector/shell/TrayIcon.h"

#include <memory>

class QSystemTrayIcon;

// The tray icon on the desktop's notification area (QSystemTrayIcon). Trays that report no
// double-click (StatusNotifierItem hosts) still deliver the right button.
class QtTrayIcon : public TrayIcon {
public:
    QtTrayIcon();
    ~QtTrayIcon() override;

    bool add(const QIcon& icon, const QString& tip, Handler handler) override;
    void remove() override;

private:
    std::unique_ptr<QSystemTrayIcon> m_icon;
};
