// The settings file: every option of both panes under [Options], read at start-up and from the
// menu, written at close and from the menu.

#include "bench/datapath/Codec.h"
#include "bench/shell/BenchAutomation.h"
#include "bench/shell/FrameOptionsMenu.h"
#include "bench/shell/Unitnet.h"
#include "bench/ui/TcmIPEdit.h"
#include "platform/ProfileFile.h"
#include "platform/Prompts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSignalBlocker>

#include <algorithm>
#include <iterator>
#include <tuple>

namespace {

const QString Options = QStringLiteral("Options");
// "  TCP Client" in the protocol list.
constexpr int ClientProtocolIndex = 2;

// A list position as stored; a position the list does not have keeps the current one.
void selectStored(QComboBox* list, int index) {
    // The signal blocker keeps any handler connected to the list's change signal from running for
    // a stored position; a stored 6 on a list of four items is ignored and the current item stays.
    if (index >= 0 && index < list->count()) {
        const QSignalBlocker quiet(list);
        list->setCurrentIndex(index);
    }
}

// The box's text is checked as UTF-8 bytes, so any non-ASCII character makes the text count as not
// digits.
bool isDigits(const QLineEdit* box) {
    const QByteArray text = box->text().toUtf8();
    return IsAllDigits({text.constData(), static_cast<size_t>(text.size())});
}

// The box's number when it holds digits only (stored in `value` too), else `value`.
std::int32_t takeNumber(QLineEdit* box, std::int32_t& value) {
    // With "250" in the box, `value` becomes 250 and 250 is returned. With "25a", `value` keeps
    // its old number and is returned; the box's text is left unchanged.
    if (isDigits(box)) {
        const QByteArray text = box->text().toUtf8();
        value = DecStrToInt({text.constData(), static_cast<size_t>(text.size())});
    }
    return value;
}

// The appended checksum's byte order as stored: its usual one, low or high byte first.
constexpr const char* OrderNames[] = {"usual", "low-first", "high-first"};

// Order 1 maps to "low-first" and 2 to "high-first". Any other number, negative ones included,
// maps to 0 ("usual"), so the index always stays inside the three names.
std::size_t orderIndex(std::int32_t order) {
    return order >= 1 && order <= 2 ? static_cast<std::size_t>(order) : 0;
}

// This is the reverse of orderIndex. "high-first" reads back as 2, while a missing, misspelled or
// differently cased name reads as 0.
std::int32_t readOrder(const QString& name) {
    for (std::size_t i = 0; i < std::size(OrderNames); ++i)
        if (name == QLatin1String(OrderNames[i])) return static_cast<std::int32_t>(i);
    return 0;
}

QString latin1(std::string_view text) {
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

// The catalogue's name for the entry at this append-list position is what the file keeps, so a
// stored checksum does not depend on list positions.
QString checksumName(std::int32_t position) {
    return latin1(ChecksumCatalogue::atPosition(position).name);
}

// The append list's position of the checksum stored as `name`; without a known name, that of
// the original mode `mode`.
std::int32_t readChecksum(const QString& name, std::int32_t mode) {
    // If the name is found in the catalogue, its position is used. Otherwise the integer mode
    // (from ChecksumMode or ChecksumModeL) is mapped through the catalogue to a position.
    const ChecksumKind* kind = ChecksumCatalogue::find(name.toStdString());
    return ChecksumCatalogue::positionOf(kind ? *kind : ChecksumCatalogue::forMode(mode));
}

} // namespace

// One routine serves both directions, so a key added to the save list also needs a matching read
// below.
void TFormNet::LoadSaveSettings(bool save) {
    ProfileFile file(m_services.settingsPath);
    if (save) {
        // In the TCP Client protocol, the address edit and the port box show the client's server.
        // They are taken into ClientServerIP and ClientServerPort so the save writes what is on
        // screen.
        if (ComboBox_Protocol->currentIndex() == ClientProtocolIndex) {
            ClientServerIP = cmIPEdit_Local->GetIPstr();
            takeNumber(Edit_PortNUM, ClientServerPort);
        }
        // Key by key in the file's order; the first key that cannot be written ends the save.
        const std::pair<const char*, QString> keys[] = {
            {"sProtocol", QString::number(ComboBox_Protocol->currentIndex())},
            {"ReceiveShowHex", QString::number(CheckBox_ReceiveShowHex->isChecked())},
            {"ReceiveAutoReturn", QString::number(CheckBox_ReceiveAutoReturn->isChecked())},
            {"SendInterval", QString::number(takeNumber(Edit_SendInterval, NetInterval))},
            {"LocalPort", QString::number(takeNumber(Edit_PortNUM, DefaultLocalPort))},
            {"ChecksumMode", QString::number(NetChecksumMode)},
            {"FixedCheckSum", QString::number(NetFixedByte)},
            {"sSerial", QString::number(cbSerial->currentIndex())},
            {"sWave", QString::number(cbWave->currentIndex())},
            {"sCheck", QString::number(cbCheck->currentIndex())},
            {"sData", QString::number(cbData->currentIndex())},
            {"sStop", QString::number(cbStop->currentIndex())},
            {"ReceiveAutoReturnL", QString::number(CheckBox_ReceiveAutoReturn_L->isChecked())},
            {"ReceiveShowHexL", QString::number(CheckBox_ReceiveShowHex_L->isChecked())},
            {"SendIntervalL", QString::number(takeNumber(Edit_SendInterval_L, SerialInterval))},
            {"ChecksumModeL", QString::number(SerialChecksumMode)},
            {"FixedCheckSumL", QString::number(SerialFixedByte)},
            // The bench's own keys, after those every version knows.
            {"SendLineEnd", QString::number(SendLineEnd)},
            {"ShowTimeStamps", QString::number(ShowTimeStamps)},
            {"ClientServerIP", ClientServerIP},
            {"ClientServerPort", QString::number(ClientServerPort)},
            {"ReceiveShowDump", QString::number(CheckBox_ReceiveShowDump->isChecked())},
            {"ReceiveShowDumpL", QString::number(CheckBox_ReceiveShowDump_L->isChecked())},
            {"ChecksumName", checksumName(NetChecksumMode)},
            {"ChecksumOrder", QString::fromLatin1(OrderNames[orderIndex(NetChecksumOrder)])},
            {"ChecksumNameL", checksumName(SerialChecksumMode)},
            {"ChecksumOrderL", QString::fromLatin1(OrderNames[orderIndex(SerialChecksumOrder)])},
            {"FrameGrouping", QString::number(Frames.grouping)},
            {"FrameGap", QString::number(Frames.gapMs)},
            {"FrameLineEnd", QString::number(Frames.endAtLineEnd)},
            {"ShowSentData", QString::number(Frames.showSent)},
            {"CheckFrames", Frames.check.kind ? latin1(Frames.check.kind->name) : QString()},
            {"CheckFramesOrder", latin1(ChecksumCatalogue::orderName(Frames.check.order))},
            {"CaptureFormat", latin1(captureFormatName(Frames.capture))},
        };
        // Writing stops at the first failure. Keys before it are already in the file, and the
        // automation's keys are not written at all.
        for (const auto& [key, value] : keys) {
            if (!file.writeString(Options, QString::fromLatin1(key), value)) {
                m_services.prompts.messageBox(
                    this, QStringLiteral("Unable to write to %1").arg(m_services.settingsPath),
                    QStringLiteral("Warning"), Prompts::MbOk | Prompts::MbIconError);
                return;
            }
        }
        // The automation writes its own keys into the same file object. If that fails, the file's
        // own error text is shown, and the keys written above stay written.
        if (!m_automation->saveSettings(file))
            m_services.prompts.messageBox(this, file.errorText(), QStringLiteral("Warning"),
                                          Prompts::MbOk | Prompts::MbIconError);
        return;
    }

    // Any nonzero stored integer reads as true; the bool fallback passes as 0 or 1.
    auto readBool = [&](const char* key, bool fallback) {
        return file.readInt(Options, QString::fromLatin1(key), fallback) != 0;
    };
    auto readInt = [&](const char* key, int fallback) {
        return file.readInt(Options, QString::fromLatin1(key), fallback);
    };
    auto readText = [&](const char* key) { return file.readString(Options, QString::fromLatin1(key)); };

    // The order of reads matters. ChecksumMode and ChecksumModeL are read here first so that the
    // name-based reads further down can fall back on them.
    selectStored(ComboBox_Protocol, readInt("sProtocol", 0));
    CheckBox_ReceiveShowHex->setChecked(readBool("ReceiveShowHex", true));
    CheckBox_ReceiveAutoReturn->setChecked(readBool("ReceiveAutoReturn", false));
    NetInterval = readInt("SendInterval", 1000);
    Edit_SendInterval->setText(QString::number(NetInterval));
    DefaultLocalPort = readInt("LocalPort", 8080);
    NetChecksumMode = readInt("ChecksumMode", 0);
    NetFixedByte = readInt("FixedCheckSum", 13);
    // Missing keys leave the lists on the line settings the port is opened with.
    selectStored(cbSerial, readInt("sSerial", 0));
    selectStored(cbWave, readInt("sWave", 6));
    selectStored(cbCheck, readInt("sCheck", 0));
    selectStored(cbData, readInt("sData", 3));
    selectStored(cbStop, readInt("sStop", 0));
    CheckBox_ReceiveAutoReturn_L->setChecked(readBool("ReceiveAutoReturnL", false));
    CheckBox_ReceiveShowHex_L->setChecked(readBool("ReceiveShowHexL", true));
    SerialInterval = readInt("SendIntervalL", 1000);
    Edit_SendInterval_L->setText(QString::number(SerialInterval));
    SerialChecksumMode = readInt("ChecksumModeL", 0);
    SerialFixedByte = readInt("FixedCheckSumL", 13);
    // Language, the two initial send texts and the two titles are only read; the save branch never
    // writes them, so they come from the file as it was supplied.
    Language = readText("Language");
    InitialSendText_L = readText("sCompanyName");
    InitialSendText = readText("sHomePageUrl");
    ProjectTitle_C = readText("sProjectTitle_C");
    ProjectTitle_E = readText("sProjectTitle_E");
    SendLineEnd = readInt("SendLineEnd", 0);
    // A choice this version does not offer reads as the default, CR LF.
    if (SendLineEnd < 0 || SendLineEnd >= static_cast<int>(MN_LineEnds.size())) SendLineEnd = 0;
    ShowTimeStamps = readBool("ShowTimeStamps", false);
    ClientServerIP = readText("ClientServerIP");
    ClientServerPort = readInt("ClientServerPort", 0);
    // The dump view wins over the hexadecimal one.
    for (const auto& [key, dump, hex] :
         {std::tuple{"ReceiveShowDump", CheckBox_ReceiveShowDump, CheckBox_ReceiveShowHex},
          std::tuple{"ReceiveShowDumpL", CheckBox_ReceiveShowDump_L, CheckBox_ReceiveShowHex_L}}) {
        // This runs after the hexadecimal checkboxes were read. A checked dump then unchecks hex,
        // while an unchecked dump leaves hex as it was read.
        dump->setChecked(readBool(key, false));
        if (dump->isChecked()) hex->setChecked(false);
    }
    // A checksum stored by name; files without the name keep the original mode's meaning.
    NetChecksumMode = readChecksum(readText("ChecksumName"), NetChecksumMode);
    NetChecksumOrder = readOrder(readText("ChecksumOrder"));
    SerialChecksumMode = readChecksum(readText("ChecksumNameL"), SerialChecksumMode);
    SerialChecksumOrder = readOrder(readText("ChecksumOrderL"));
    Frames.grouping = readBool("FrameGrouping", false);
    // The stored gap is clamped, so a stored -5 becomes 0 and anything above MaxGapMs becomes
    // MaxGapMs.
    Frames.gapMs =
        std::clamp(readInt("FrameGap", FrameOptions::DefaultGapMs), 0, FrameOptions::MaxGapMs);
    Frames.endAtLineEnd = readBool("FrameLineEnd", false);
    Frames.showSent = readBool("ShowSentData", false);
    // An empty or unknown CheckFrames name gives a default ChecksumChoice. The stored order is
    // applied only when orderFromName recognises it; otherwise the choice keeps its own order.
    const ChecksumKind* check = ChecksumCatalogue::find(readText("CheckFrames").toStdString());
    Frames.check = check ? ChecksumCatalogue::choice(*check) : ChecksumChoice{};
    if (const auto order =
            ChecksumCatalogue::orderFromName(readText("CheckFramesOrder").toStdString()))
        Frames.check.order = *order;
    // An unknown or missing capture format name reads as AsShown.
    Frames.capture = captureFormatFromName(readText("CaptureFormat").toStdString())
                         .value_or(CaptureFormat::AsShown);
    // The menus are refreshed only after every value has been read, so they show the loaded
    // choices together.
    showOptionChecks();
    FramesMenu->choicesLoaded();
    // At start-up the automation is made later and reads its keys itself.
    if (m_automation) m_automation->loadSettings(file);
}

// Only the TCP Client protocol shows the stored server. An empty address or a port of 0 (the
// default when the key is missing) leaves that box as it is.
void TFormNet::showClientServer() {
    if (ComboBox_Protocol->currentIndex() != ClientProtocolIndex) return;
    if (!ClientServerIP.isEmpty()) cmIPEdit_Local->SetIPstr(ClientServerIP);
    if (ClientServerPort > 0) Edit_PortNUM->setText(QString::number(ClientServerPort));
}

// The two menu items save and load the same file; loading again re-reads every key above.
void TFormNet::M0101Click() { LoadSaveSettings(true); }
void TFormNet::M0102Click() { LoadSaveSettings(false); }
