#pragma once

// Decodes a Telnet byte stream into a readable list of what it carried, in order: runs of
// data as "data:<bytes>", negotiations as "WILL 44", subnegotiations as "SB 44 65 00 00 25 80"
// (parameters in hex), and "dropped" for a subnegotiation the decoder skipped.

#include "redirector/telnet/TelnetCodes.h"
#include "redirector/telnet/TelnetDecoder.h"

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

class TelnetTranscript : private TelnetDecoder::Listener {
public:
    void feed(std::string_view wire) {
        m_decoder.decode(wire, m_data);
        flushData();
    }

    std::vector<std::string> events;

    static std::string hex(std::string_view bytes) {
        std::string text;
        for (const char byte : bytes) {
            char digits[4];
            std::snprintf(digits, sizeof digits, " %02x", static_cast<unsigned char>(byte));
            text += digits;
        }
        return text;
    }

private:
    // Data decoded since the last event joins the run of data before it.
    void flushData() {
        if (m_data.empty()) return;
        if (!events.empty() && events.back().starts_with("data:"))
            events.back() += m_data;
        else
            events.push_back("data:" + m_data);
        m_data.clear();
    }

    void negotiationReceived(std::uint8_t verb, std::uint8_t option) override {
        flushData();
        static const char* const Verbs[] = {"WILL", "WONT", "DO", "DONT"};
        events.push_back(std::string(Verbs[verb - Telnet::WILL]) + ' ' + std::to_string(option));
    }
    void subnegotiationReceived(std::uint8_t option, std::string_view parameters) override {
        flushData();
        events.push_back("SB " + std::to_string(option) + hex(parameters));
    }
    void subnegotiationDropped() override {
        flushData();
        events.push_back("dropped");
    }

    TelnetDecoder m_decoder{*this};
    std::string m_data;
};
