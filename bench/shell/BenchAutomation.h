#pragma once

// Attaches the bench's automation to the window's two panes: the quick-send buttons with
// F1-F12, the send history on Ctrl+Up / Ctrl+Down, the automatic replies and the Sequence
// panel. Everything goes through the panes' own send path and receive entries, so counters,
// targets and receive boxes work as for typed data. One piece of code serves both panes.

#include "bench/automation/AutoReplier.h"
#include "bench/automation/PaneSequenceTransport.h"
#include "bench/automation/QuickSendData.h"
#include "bench/automation/SendHistory.h"

#include <QObject>

#include <array>
#include <memory>
#include <span>

struct AutomationTexts;
class ProfileFile;
class QDockWidget;
class QPlainTextEdit;
class QuickSendBar;
class SequencePanel;
class TFormNet;
struct SendPane;

class BenchAutomation : public QObject {
    Q_OBJECT
public:
    explicit BenchAutomation(TFormNet& form);
    ~BenchAutomation() override;

    // Bytes the serial pane's poll took from the port.
    void serialReceived(std::span<const std::uint8_t> bytes);
    // Writes both panes' buttons, histories and replies (after the window's own keys).
    bool saveSettings(ProfileFile& file) const;
    // Reads them anew, replacing what the panes hold.
    void loadSettings(const ProfileFile& file);
    // Captions and messages in English (true) or Chinese.
    void setEnglish(bool english);

    // The pane's parts, serial (0) or network (1), for the window and its tests.
    struct Pane {
        SequencePane which;
        QString keySuffix; // "L" marks the serial pane's keys
        SendPane* send = nullptr;
        QPlainTextEdit* memo = nullptr;
        QuickSendBar* bar = nullptr;
        std::vector<QuickSendButton> buttons;
        SendHistory history;
        std::unique_ptr<AutoReplier> replier;
    };
    Pane& pane(SequencePane which) { return m_panes[static_cast<std::size_t>(which)]; }
    SequencePanel* sequencePanel() const { return m_sequencePanel; }
    QDockWidget* sequenceDock() const { return m_sequenceDock; }

    // Sends the pane's button `index`; false (told on the pane's status line) when it did not go.
    bool sendButton(Pane& pane, int index);
    void editButtons(Pane& pane);
    void editReplies(Pane& pane);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void attach(Pane& pane);
    void sendFocused(int index);
    // Hands bytes to the pane's send path; the reason, in `texts`, when they did not go.
    QString sendBytes(Pane& pane, std::span<const std::uint8_t> bytes,
                      const AutomationTexts& texts);
    void remember(Pane& pane);
    void recall(Pane& pane, bool older);
    void createSequencePanel();
    std::string openSerial(const SequenceSerialLine& line);
    void openNet(SequenceStepKind kind, const std::string& host, std::uint16_t port);
    std::string closePane(SequencePane which);
    // Reports the network pane's opening to a waiting sequence, once.
    void settleNet(const std::string& failure);

    TFormNet& m_form;
    const AutomationTexts* m_texts;
    std::array<Pane, 2> m_panes;
    std::unique_ptr<PaneSequenceTransport> m_transport;
    SequencePanel* m_sequencePanel = nullptr;
    QDockWidget* m_sequenceDock = nullptr;
    bool m_netOpening = false;  // a sequence waits for the network pane to open
    bool m_awaitClient = false; // ... and for a TCP server's first client
};
