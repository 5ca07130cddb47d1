#pragma once

// A pane's quick-send buttons, send history and automatic replies as tavrin.cfg keeps them,
// in [Options] after the window's own keys: numbered keys from 1 per list, the serial pane's
// names marked with "L" as its other keys are ("QuickSendL1", "SendHistory3", "AutoReplyL2").
// Keys beyond a list's end are removed when it is written, so a shorter list reads back as is.

#include "bench/automation/AutoReplyRule.h"
#include "bench/automation/QuickSendData.h"
#include "bench/automation/SendHistory.h"

#include <QString>

#include <vector>

class ProfileFile;

struct PaneAutomationSettings {
    std::vector<QuickSendButton> buttons;
    std::vector<SendHistoryEntry> history; // oldest first
    std::vector<AutoReplyRule> replies;

    // `pane` is "L" for the serial pane, empty for the network pane.
    static PaneAutomationSettings read(const ProfileFile& file, const QString& pane);
    // False when a key could not be written (the file's errorText() tells why).
    bool write(ProfileFile& file, const QString& pane) const;
};
