// The remote ping check: every 91 ticks per step of the ping frequency, each connected peer is
// pinged; a peer that does not answer is closed as if it had left. The pings run in the
// background, one after the other, so the session never waits for them.
#include "redirector/session/frmDocument.h"

#include "redirector/tools/BackgroundCall.h"
#include "redirector/tools/GlobalSettings.h"
#include "redirector/tools/PingCode.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace {

// Ticks standing for one 5-second step of the ping frequency.
constexpr int TicksPerStep = 91;
constexpr int HighestFrequencyIndex = 11;

struct PingTarget {
    int index = 0;
    QString address;
    std::int32_t result = 0;
};

} // namespace

void frmDocument::pingCheck() {
    const GlobalSettings& settings = GlobalSettings::shared();
    if (UdpMode || settings.PingEnabled == 0) return;
    ++PingTicks;
    const int step = std::clamp(settings.PingFrequency, 0, HighestFrequencyIndex);
    if (PingTicks < TicksPerStep * (step + 1)) return;
    PingTicks = 0;
    // The round before is still on its way: its peers are checked already.
    if (m_pingRunning) return;
    std::vector<PingTarget> targets;
    for (int i = 0; i <= HighestSocketIndex; ++i)
        if (isConnected(i)) targets.push_back({i, Winsock1[i].remoteHostIP()});
    if (targets.empty()) return;
    m_pingRunning = true;
    runInBackground(
        this,
        [targets, ping = m_ping, timeoutMs = PingTimeoutMs()]() mutable {
            for (PingTarget& target : targets)
                target.result = ping(target.address, timeoutMs);
            return targets;
        },
        [this](std::vector<PingTarget> results) {
            m_pingRunning = false;
            for (const PingTarget& target : results) {
                // A peer that has left (or been replaced) since is not this one's to close.
                if (target.result == 0 || !isConnected(target.index) ||
                    Winsock1[target.index].remoteHostIP() != target.address)
                    continue;
                Winsock1_Close(target.index);
                LogErrors(QStringLiteral("Ping Failed - Ping Result = ") +
                          PingStatusText(target.result));
            }
        });
}
