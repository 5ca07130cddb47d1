/*
 * Keeps the recent sent contents, newest last, and a browsing position that older and newer move
 * through; any add or setEntries ends browsing. Each entry is stored as two fields, its view
 * ("hex" or "text") then its text.
 */
#include "bench/automation/SendHistory.h"

#include "bench/automation/StoredFields.h"

std::string SendHistoryEntry::stored() const {
    return StoredFields::join({hex ? "hex" : "text", text});
}

SendHistoryEntry SendHistoryEntry::fromStored(const std::string& stored) {
    const std::vector<std::string> fields = StoredFields::split(stored);
    // A stored value with only one field comes back with empty text.
    return {fields.size() > 1 ? fields[1] : std::string(), fields.front() == "hex"};
}

void SendHistory::add(const SendHistoryEntry& entry) {
    // Any send ends browsing, so the next older step starts again from the newest entry.
    m_position.reset();
    // Empty text and a repeat of the newest entry are dropped, so sending "AT" twice keeps one
    // entry.
    if (entry.text.empty() || (!m_entries.empty() && m_entries.back() == entry)) return;
    m_entries.push_back(entry);
    // Past Capacity the oldest entry goes, so 51 adds keep the newest 50.
    if (m_entries.size() > Capacity) m_entries.pop_front();
}

std::optional<SendHistoryEntry> SendHistory::older(const SendHistoryEntry& current) {
    if (!m_position) {
        if (m_entries.empty()) return std::nullopt;
        // Only the first step keeps the draft; later steps move the position alone.
        m_draft = current;
        m_position = m_entries.size() - 1;
    } else if (*m_position > 0) {
        --*m_position;
    } else {
        return std::nullopt;
    }
    return m_entries[*m_position];
}

std::optional<SendHistoryEntry> SendHistory::newer() {
    if (!m_position) return std::nullopt;
    if (*m_position + 1 < m_entries.size()) return m_entries[++*m_position];
    // Stepping past the newest ends browsing and gives back the draft kept by the first older
    // step.
    m_position.reset();
    return m_draft;
}

void SendHistory::setEntries(const std::vector<SendHistoryEntry>& entries) {
    m_entries.clear();
    m_position.reset();
    // Going through add drops empty entries and repeats of the previous one, and keeps only the
    // newest Capacity.
    for (const SendHistoryEntry& entry : entries)
        add(entry);
}
