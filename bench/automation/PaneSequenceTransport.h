#pragma once

// A sequence transport over panes that someone else owns (the window's serial and network
// panes): each call goes to a hook the owner fills, and the owner passes openings and received
// bytes on. One thread, the window's.

#include "bench/automation/SequenceTransport.h"

class PaneSequenceTransport : public SequenceTransport {
public:
    struct Hooks {
        // The reason when the port did not open, else empty.
        std::function<std::string(const SequenceSerialLine&)> openSerial;
        // Starts an opening of the network pane (OpenTcp, ListenTcp, ListenUdp, OpenUdp); the
        // owner reports its outcome through opened().
        std::function<void(SequenceStepKind, const std::string& host, std::uint16_t port)> openNet;
        std::function<std::string(SequencePane, std::span<const std::uint8_t>)> send;
        std::function<std::string(SequencePane)> close;
    };

    explicit PaneSequenceTransport(Hooks hooks) : m_hooks(std::move(hooks)) {}

    void opened(SequencePane pane, const std::string& failure) { reportOpened(pane, failure); }
    void received(SequencePane pane, std::span<const std::uint8_t> bytes) {
        reportReceived(pane, bytes);
    }

    void openSerial(const SequenceSerialLine& line) override {
        reportOpened(SequencePane::Serial, m_hooks.openSerial(line));
    }
    void openTcp(const std::string& host, std::uint16_t port) override {
        m_hooks.openNet(SequenceStepKind::OpenTcp, host, port);
    }
    void listenTcp(std::uint16_t port) override {
        m_hooks.openNet(SequenceStepKind::ListenTcp, {}, port);
    }
    void listenUdp(std::uint16_t port) override {
        m_hooks.openNet(SequenceStepKind::ListenUdp, {}, port);
    }
    void openUdp(const std::string& host, std::uint16_t port) override {
        m_hooks.openNet(SequenceStepKind::OpenUdp, host, port);
    }
    std::string send(SequencePane pane, std::span<const std::uint8_t> bytes) override {
        return m_hooks.send(pane, bytes);
    }
    std::string close(SequencePane pane) override { return m_hooks.close(pane); }

private:
    Hooks m_hooks;
};
