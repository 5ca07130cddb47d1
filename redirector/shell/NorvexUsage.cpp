/*
 * Builds the usage record that the shared switch handling prints for --help. It is made of the
 * synopsis, an Options block built from the program's own switches, and the environment notes. The
 * OwnSwitches table feeds both the help lines and the list of accepted words, so a switch added to
 * it is shown and recognised together. Each call assembles a fresh ProgramUsage.
 */
#include "redirector/shell/NorvexUsage.h"

namespace {

// The program's own "--" switches, each with its line of the usage text.
struct OwnSwitch {
    // The exact word accepted on the command line, added to the usage's switch list.
    const char* word;
    // The help line without its two-blank indent. An entry that wraps carries its own newline and
    // the indent of its continuation line.
    const char* help;
};
// The table's order is the order of the lines in the Options block.
const OwnSwitch OwnSwitches[] = {
    {"--help", "-h, --help        show this text and end"},
    {"--version", "    --version     show the program's name and version and end"},
    {"--fingerprint", "    --fingerprint print the SHA-256 fingerprint of this program's TLS\n"
                      "                    certificate (made if missing) and end"},
    {"--status", "    --status      print each session of the running norvex (number, name or\n"
                 "                    port, mode, address, state, clients, bytes each way) and\n"
                 "                    end; exit status 3 when no copy runs"},
    {"--json", "    --json        with --status: the same as JSON, for scripts"},
    {"--service", "    --service     with --status: ask the system service instead of this\n"
                  "                    user's copy"},
};

const char* const Synopsis = "Usage: norvex [SESSION-FILE]\n"
                             "       norvex -I | -IH | -U\n"
                             "       norvex --help | --version | --fingerprint\n"
                             "       norvex --status [--json] [--service]\n"
                             "\n"
                             "Serial to TCP/IP redirector. Without arguments it loads default.vmr "
                             "and activates\nthe sessions saved as active.\n"
                             "\n"
                             "Arguments:\n"
                             "  SESSION-FILE      a session file (.vmr) to load instead of "
                             "default.vmr; on exit\n"
                             "                    the state is still saved to default.vmr\n"
                             "  -I,  /I           install and enable the systemd service, then "
                             "end\n"
                             "  -IH, /IH          the same, silently on success\n"
                             "  -U,  /U           disable and remove the service, then end\n"
                             "                    (the service switches ignore letter case and "
                             "surrounding blanks)\n";

const char* const Environment =
    "\n"
    "Environment:\n"
    "  COMPORTS_DIR      folder of the comN links that name the serial ports\n"
    "                    (default: $XDG_CONFIG_HOME/comports)\n"
    "  STATE_DIRECTORY   folder of default.vmr and errorlog.txt (systemd sets it for the\n"
    "                    service; default: the program's folder, else $XDG_CONFIG_HOME/norvex)\n"
    "  NORVEX_UNIT_DIR   folder the service unit is written to by -I and removed from by -U\n"
    "                    (default: /etc/systemd/system)\n"
    "  NORVEX_SYSTEMCTL  command run instead of systemctl by -I and -U; with NORVEX_UNIT_DIR\n"
    "                    it lets the service switches be tried without touching the system\n";

} // namespace

ProgramUsage norvexUsage() {
    // The text begins as the synopsis and the switch list begins empty; the loop below grows both.
    ProgramUsage usage{"norvex", PROJECT_VERSION_TEXT, Synopsis, {}};
    usage.text += "\nOptions:\n";
    for (const OwnSwitch& own : OwnSwitches) {
        // Every line gets two more blanks, so "-h, --help" and the entries that start with four
        // blanks put each long switch in the same column.
        usage.text += std::string("  ") + own.help + '\n';
        usage.switches.emplace_back(own.word);
    }
    // The environment block opens with its own blank line, which separates it from the options.
    usage.text += Environment;
    return usage;
}
