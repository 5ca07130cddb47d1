#pragma once

// A port for the remote-control server that keeps its state in memory, records what it was
// asked, and refuses what a test tells it to: where a real device would refuse a rate or a
// line, a pseudo-terminal cannot be made to.

#include "redirector/telnet/ComPortControl.h"

#include <set>
#include <vector>

class RecordingComPort : public ComPortControl {
public:
    struct Purge {
        bool received;
        bool transmitted;
    };

    SerialLineSettings lineSettings() const override { return settings; }
    bool setLineSettings(const SerialLineSettings& line) override {
        ++settingChanges;
        if (refusedRates.count(line.baudRate)) return false;
        settings = line;
        return true;
    }
    bool outputLine(OutputLine line) const override { return lines[static_cast<int>(line)]; }
    bool setOutputLine(OutputLine line, bool on) override {
        if (refuseLines) return false;
        lines[static_cast<int>(line)] = on;
        return true;
    }
    void purge(bool received, bool transmitted) override {
        purges.push_back({received, transmitted});
    }
    int modemLines() override { return modemBits; }

    SerialLineSettings settings = [] {
        SerialLineSettings line;
        line.baudRate = 9600;
        return line;
    }();
    std::set<int> refusedRates;
    bool refuseLines = false;
    bool lines[3] = {true, true, false}; // DTR, RTS, break
    int modemBits = 0;                   // TIOCM_* bits
    int settingChanges = 0;
    std::vector<Purge> purges;
};
