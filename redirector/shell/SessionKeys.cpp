#include "redirector/shell/SessionKeys.h"

#include "redirector/session/OptionTransfer.h"
#include "redirector/session/frmDocument.h"
#include "redirector/shell/CheckBoxValue.h"
#include "redirector/shell/SessionFileSection.h"
#include "redirector/tools/NumericValue.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>

#include <limits>
#include <variant>

#include <arpa/inet.h>

namespace {

// A key's value: a number for integer keys, a text for string keys.
using Value = std::variant<int, QString>;

struct SessionKey {
    const char* name;
    Value defaultValue; // what the loader takes when the file lacks the key; its kind is the key's
    Value (*save)(frmDocument&);
    void (*load)(frmDocument&, const Value&); // null: the key is read by the caller
    // The key's range; a value outside it is not loaded, so the control keeps what the new
    // session window gave it, and the load names it. Null: any value.
    bool (*fits)(const frmDocument&, const Value&) = nullptr;
};

int number(const Value& value) {
    return std::get<int>(value);
}

bool isListIndex(const QComboBox* list, const Value& value) {
    return number(value) >= 0 && number(value) < list->count();
}

// Empty, the dotted address of an interface to listen on, or "::" (every address).
bool isLocalAddress(const frmDocument&, const Value& value) {
    const QString text = std::get<QString>(value);
    in_addr address{};
    return text.isEmpty() || text == QLatin1String("::") ||
           ::inet_pton(AF_INET, text.toLatin1().constData(), &address) == 1;
}

// Empty, or a port number; "abc" reads as port 0, which only a server can use.
bool isPortNumber(const frmDocument&, const Value& value) {
    const QString text = std::get<QString>(value);
    if (text.isEmpty()) return true;
    const double port = numericValue(text);
    return port >= 0 && port <= frmDocument::HighestPort;
}

template <std::size_t List> SessionKey listKey(const char* name, int defaultIndex) {
    return {name, defaultIndex,
            [](frmDocument& s) -> Value { return s.Combo1[List]->currentIndex(); },
            [](frmDocument& s, const Value& v) { s.Combo1[List]->setCurrentIndex(number(v)); },
            [](const frmDocument& s, const Value& v) { return isListIndex(s.Combo1[List], v); }};
}

// Clear, ticked or greyed.
template <QCheckBox* frmDocument::*Box> SessionKey checkKey(const char* name) {
    return {name, 0, [](frmDocument& s) -> Value { return checkBoxValue(s.*Box); },
            [](frmDocument& s, const Value& v) { setCheckBoxValue(s.*Box, number(v)); },
            [](const frmDocument&, const Value& v) { return number(v) >= 0 && number(v) <= 2; }};
}

template <QLineEdit* frmDocument::*Box>
SessionKey textKey(const char* name, bool (*fits)(const frmDocument&, const Value&) = nullptr) {
    return {name, QString(), [](frmDocument& s) -> Value { return (s.*Box)->text(); },
            [](frmDocument& s, const Value& v) { (s.*Box)->setText(std::get<QString>(v)); }, fits};
}

// The session's options travel through the option record (Getstatus before, UpdateStatus
// after); a stored number beyond 16 bits leaves the session's own.
template <std::int16_t OptionTransfer::*Field> SessionKey optionKey(const char* name, int def) {
    return {name, def, [](frmDocument&) -> Value { return OptionTransfer::shared().*Field; },
            [](frmDocument&, const Value& v) {
                OptionTransfer::shared().*Field = static_cast<std::int16_t>(number(v));
            },
            [](const frmDocument&, const Value& v) {
                return number(v) >= std::numeric_limits<std::int16_t>::min() &&
                       number(v) <= std::numeric_limits<std::int16_t>::max();
            }};
}

template <QString OptionTransfer::*Field> SessionKey promptKey(const char* name, const char* def) {
    return {name, QString::fromLatin1(def),
            [](frmDocument&) -> Value { return OptionTransfer::shared().*Field; },
            [](frmDocument&, const Value& v) {
                OptionTransfer::shared().*Field = std::get<QString>(v);
            }};
}

template <QString TlsSettings::*Field> SessionKey tlsKey(const char* name) {
    return {name, QString(), [](frmDocument& s) -> Value { return s.tlsSettings.*Field; },
            [](frmDocument& s, const Value& v) { s.tlsSettings.*Field = std::get<QString>(v); }};
}

const SessionKey Keys[] = {
    {"Connector", 0, [](frmDocument& s) -> Value { return s.Combo2->currentIndex(); },
     [](frmDocument& s, const Value& v) { s.Combo2->setCurrentIndex(number(v)); },
     [](const frmDocument& s, const Value& v) { return isListIndex(s.Combo2, v); }},
    listKey<0>("BaudRate", 0),
    listKey<1>("Parity", 0),
    listKey<2>("Databits", 0),
    listKey<3>("Stopbits", 0),
    listKey<4>("FlowControl", 0),
    listKey<5>("BufferSize", 2),
    checkKey<&frmDocument::chkVPort>("CreateVirtualPort"),
    checkKey<&frmDocument::chkUDP>("UseUDP"),
    checkKey<&frmDocument::BufferSerData>("BufferSerialData"),
    {"LocalIP", QString(), [](frmDocument& s) -> Value { return s.LocalIP->currentText(); },
     [](frmDocument& s, const Value& v) { s.LocalIP->setEditText(std::get<QString>(v)); },
     isLocalAddress},
    textKey<&frmDocument::IPAddress>("IPAddress"), // a host name as well as an address
    textKey<&frmDocument::PortNumber>("PortNumber", isPortNumber),
    // Any stored value but 0 is the server.
    {"TCPOption", 0, [](frmDocument& s) -> Value { return s.TCPOption[1]->isChecked() ? 1 : 0; },
     [](frmDocument& s, const Value& v) {
         const std::int16_t role = number(v) == 0 ? 0 : 1;
         s.TCPOption[std::size_t(role)]->setChecked(true);
         s.TCPOption_Click(role);
     }},
    {"AutoActivate", 0, [](frmDocument& s) -> Value { return s.isActive() ? 1 : 0; }, nullptr},
    checkKey<&frmDocument::WaitForCr>("WaitForCr"),
    // Saved as the number the box starts with, in general decimal form ("12.5"; "abc" gives 0);
    // loaded as an integer.
    {"TimeoutValue", 150,
     [](frmDocument& s) -> Value {
         return QString::number(numericValue(s.txtTimeoutValue->text()), 'g', 15);
     },
     [](frmDocument& s, const Value& v) { s.txtTimeoutValue->setText(QString::number(number(v))); },
     [](const frmDocument&, const Value& v) { return number(v) >= 0; }},
    optionKey<&OptionTransfer::AllowMultiConnect>("AllowMultiConnect", 1),
    optionKey<&OptionTransfer::ServerSerialOptions>("ServerSerialOptions", 0),
    optionKey<&OptionTransfer::ServerTCPOptions>("ServerTCPOptions", 0),
    optionKey<&OptionTransfer::ClientOptions>("ClientOptions", 0),
    optionKey<&OptionTransfer::ConnectOnVirtualOpen>("ConnectOnVirtualOpen", 1),
    promptKey<&OptionTransfer::UserPrompt>("UserPrompt", "Username:"),
    promptKey<&OptionTransfer::UserPromptResponse>("UserPromptResponse", ""),
    promptKey<&OptionTransfer::PasswordPrompt>("PasswordPrompt", "Password:"),
    promptKey<&OptionTransfer::PasswordPromptResponse>("PasswordPromptResponse", ""),
    checkKey<&frmDocument::chkRemoteControl>("RemotePortControl"),

    // TLS on TCP sessions.
    checkKey<&frmDocument::chkTls>("Tls"),
    tlsKey<&TlsSettings::certificate>("TlsCertificate"),
    tlsKey<&TlsSettings::key>("TlsKey"),
    tlsKey<&TlsSettings::peerCa>("TlsPeerCa"),
    tlsKey<&TlsSettings::peerFingerprint>("TlsPeerFingerprint"),

    // Client admission and announcement of server sessions.
    promptKey<&OptionTransfer::AllowedClients>("AllowedClients", ""),
    optionKey<&OptionTransfer::MaxClients>("MaxClients", 0),
    optionKey<&OptionTransfer::Announce>("Announce", 0),

    // Monitoring: the name in the caption (the box keeps 40 characters) and the trace file.
    textKey<&frmDocument::txtSessionName>("SessionName"),
    textKey<&frmDocument::txtTraceFile>("TraceFile"),
};

} // namespace

LoadedSession loadSession(frmDocument& session, const SessionFileSection& stored) {
    LoadedSession loaded;
    // The record starts from the session's own values, so that a value that does not fit
    // leaves the session's, never one left over from another session.
    session.Getstatus();
    for (const SessionKey& key : Keys) {
        if (!key.load) continue;
        const int* def = std::get_if<int>(&key.defaultValue);
        const Value value =
            def ? Value(stored.integer(key.name, *def))
                : Value(stored.string(key.name, std::get<QString>(key.defaultValue)));
        if (key.fits && !key.fits(session, value)) {
            loaded.outOfRange << QStringLiteral("%1=%2").arg(QString::fromLatin1(key.name),
                                                             def ? QString::number(number(value))
                                                                 : std::get<QString>(value));
            continue;
        }
        key.load(session, value);
    }
    session.UpdateStatus();
    loaded.autoActivate = stored.integer("AutoActivate", 0) == 1;
    return loaded;
}

void saveSession(frmDocument& session, SessionFileSection& stored) {
    session.Getstatus();
    for (const SessionKey& key : Keys) {
        const Value value = key.save(session);
        if (const int* n = std::get_if<int>(&value))
            stored.setInteger(key.name, *n);
        else
            stored.setString(key.name, std::get<QString>(value));
    }
}
