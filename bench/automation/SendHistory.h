#pragma once

// A pane's send history: the last sent send-box contents, newest last, browsed one step at a
// time from the newest back. What the box held before browsing began comes back after the
// newest entry. The same content sent twice in a row is kept once. One thread.

#include <cstddef>
#include <deque>
#include <optional>
#include <string>
#include <vector>

struct SendHistoryEntry {
    std::string text; // as the send box showed it
    bool hex = false; // the box was in its hex view

    std::string stored() const;
    static SendHistoryEntry fromStored(const std::string& stored);

    bool operator==(const SendHistoryEntry&) const = default;
};

class SendHistory {
public:
    static constexpr std::size_t Capacity = 50;

    // Takes a sent content; browsing starts again from the newest.
    void add(const SendHistoryEntry& entry);
    // One step older; the first step keeps `current` to come back to. Nothing when there is
    // no older entry.
    std::optional<SendHistoryEntry> older(const SendHistoryEntry& current);
    // One step newer, then what the box held before browsing; nothing when not browsing.
    std::optional<SendHistoryEntry> newer();

    const std::deque<SendHistoryEntry>& entries() const { return m_entries; }
    // Oldest first; only the newest Capacity are kept.
    void setEntries(const std::vector<SendHistoryEntry>& entries);

private:
    std::deque<SendHistoryEntry> m_entries;
    std::optional<std::size_t> m_position; // the entry shown while browsing
    SendHistoryEntry m_draft;
};
