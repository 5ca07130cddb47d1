/*
 * Stores a pane's three automation lists as numbered string keys in the Options section. Each item
 * converts itself to and from one string through stored() and fromStored. A list's number of keys
 * is bounded by that list's capacity.
 */
#include "bench/automation/PaneAutomationSettings.h"

#include "platform/ProfileFile.h"

namespace {

const QString Options = QStringLiteral("Options");

// For example, "QuickSend", "L" and 3 give "QuickSendL3".
QString key(const char* list, const QString& pane, std::size_t number) {
    return QLatin1String(list) + pane + QString::number(number);
}

// The stored values of keys 1, 2, ... up to the first missing one, at most `capacity`.
std::vector<std::string> readList(const ProfileFile& file, const char* list, const QString& pane,
                                  std::size_t capacity) {
    std::vector<std::string> values;
    // A stored empty value ends the list, as a missing key does.
    for (std::size_t n = 1; n <= capacity; ++n) {
        const QString value = file.readString(Options, key(list, pane, n));
        if (value.isEmpty()) break;
        values.push_back(value.toStdString());
    }
    return values;
}

template <typename Item>
bool writeList(ProfileFile& file, const char* list, const QString& pane,
               const std::vector<Item>& items, std::size_t capacity) {
    // Every slot up to the capacity is visited. For three buttons and capacity 24, keys 1 to 3 are
    // written and keys 4 to 24 are removed.
    for (std::size_t n = 1; n <= capacity; ++n) {
        const bool ok = n <= items.size()
                            ? file.writeString(Options, key(list, pane, n),
                                               QString::fromStdString(items[n - 1].stored()))
                            : file.removeKey(Options, key(list, pane, n));
        // Stops at the first failure; keys written before it stay written.
        if (!ok) return false;
    }
    return true;
}

} // namespace

PaneAutomationSettings PaneAutomationSettings::read(const ProfileFile& file, const QString& pane) {
    PaneAutomationSettings settings;
    for (const std::string& value : readList(file, "QuickSend", pane, QuickSendButton::MaxPerPane))
        settings.buttons.push_back(QuickSendButton::fromStored(value));
    for (const std::string& value : readList(file, "SendHistory", pane, SendHistory::Capacity))
        settings.history.push_back(SendHistoryEntry::fromStored(value));
    for (const std::string& value : readList(file, "AutoReply", pane, AutoReplyRule::MaxPerPane))
        settings.replies.push_back(AutoReplyRule::fromStored(value));
    return settings;
}

bool PaneAutomationSettings::write(ProfileFile& file, const QString& pane) const {
    // && stops at the first list that fails, leaving the later lists unwritten.
    return writeList(file, "QuickSend", pane, buttons, QuickSendButton::MaxPerPane) &&
           writeList(file, "SendHistory", pane, history, SendHistory::Capacity) &&
           writeList(file, "AutoReply", pane, replies, AutoReplyRule::MaxPerPane);
}
