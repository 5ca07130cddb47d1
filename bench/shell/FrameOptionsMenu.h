#pragma once

// The Options menu's frame items, bound to the window's FrameOptions: grouping into frames, the
// frame gap, ending frames at line ends, showing sent data, the received-frame check (a checksum
// of the catalogue and its byte order) and the receive file's format. Captions come from the
// window's text table by object name; the checksum names and gaps read the same in both
// languages.

#include "bench/shell/FrameOptions.h"

#include <QObject>

#include <vector>

class QAction;
class QActionGroup;
class QMenu;

class FrameOptionsMenu : public QObject {
    Q_OBJECT
public:
    // Adds the items to `options` (the Options menu).
    FrameOptionsMenu(QMenu* options, FrameOptions& frames);

    // Makes the items show the current choices.
    void showChoices();
    // The choices were read anew (from the settings file): shows them and lets the panes know.
    void choicesLoaded();

    QAction* grouping = nullptr;
    QMenu* gapMenu = nullptr;
    QAction* lineEnd = nullptr;
    QAction* showSent = nullptr;
    QMenu* checkMenu = nullptr;
    QAction* checkOff = nullptr;
    std::vector<QAction*> checkKinds;     // in the catalogue's order
    std::vector<QAction*> checkOrders;    // low byte first, high byte first
    std::vector<QAction*> gapChoices;     // the offered gaps, then one for a stored other value
    std::vector<QAction*> captureFormats; // in CaptureFormat's order

Q_SIGNALS:
    // A choice changed: the panes take it up.
    void changed();

private:
    QAction* addChoice(QMenu* menu, QActionGroup* group, const QString& name,
                       const QString& caption);
    void gapChosen(int ms);
    void checkChosen(const ChecksumKind* kind);
    void orderChosen(ChecksumByteOrder order);

    FrameOptions& m_frames;
};
