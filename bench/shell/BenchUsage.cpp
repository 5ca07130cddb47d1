/*
 * Builds tavrin's command-line description: the program name, the version text supplied at build
 * time, the help text, and the switches the program takes besides help and version.
 */
#include "bench/shell/BenchUsage.h"

ProgramUsage benchUsage() {
    // The text documents every option; the list at the end names only the two switches the program
    // handles itself, so a new switch needs a line in the text and an entry in that list. --run's
    // exit statuses 0, 1 and 2 are spelled out in this text.
    return {"tavrin",
            PROJECT_VERSION_TEXT,
            "Usage: tavrin [OPTION]\n"
            "       tavrin --run FILE [--junit REPORT]\n"
            "A serial port and network test bench: a serial port in the left pane; a UDP,\n"
            "TCP server or TCP client endpoint in the right pane.\n"
            "\n"
            "Options:\n"
            "  -h, --help     show this help and exit\n"
            "      --version  show the program's name and version and exit\n"
            "      --run FILE  run the test sequence FILE without a window; exit status 0\n"
            "                 when every step passed, 1 when one failed, 2 when the file has\n"
            "                 an error\n"
            "      --junit REPORT\n"
            "                 with --run, also write a JUnit XML report to REPORT\n"
            "\n"
            "Environment:\n"
            "  COMPORTS_DIR   the port folder: a link named comN in it names the device of\n"
            "                 COMn (default $XDG_CONFIG_HOME/comports, ~/.config/comports);\n"
            "                 without a link COMn is /dev/ttyS<n-1>\n"
            "  LC_ALL, LC_MESSAGES, LANG\n"
            "                 the language of the serial port's dialogs and messages: zh_CN\n"
            "                 and zh_SG simplified Chinese, other zh_* traditional Chinese,\n"
            "                 anything else English (the window's language is chosen in its\n"
            "                 Options menu and remembered)\n"
            "  XDG_CONFIG_HOME\n"
            "                 holds tavrin/tavrin.cfg, the settings, when the program's own\n"
            "                 folder is not writable\n",
            {"--run", "--junit"}};
}
