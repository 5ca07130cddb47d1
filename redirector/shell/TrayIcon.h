#pragma once

#include <functional>

class QIcon;
class QString;

// The program's icon in the notification area. What the user does with it arrives as the
// mouse message numbers the main window's tray handler reads.
class TrayIcon {
public:
    static constexpr int LeftDoubleClick = 515;
    static constexpr int RightButtonUp = 517;
    using Handler = std::function<void(int message)>;

    virtual ~TrayIcon() = default;
    // Shows the icon; false where the desktop has no notification area.
    virtual bool add(const QIcon& icon, const QString& tip, Handler handler) = 0;
    // Takes the icon away; nothing happens when it is not shown.
    virtual void remove() = 0;
};
