// libFuzzer target for the Telnet layer: whatever a peer sends, split into reads of any
// size, must neither crash nor hang the server and client sides, must yield no more data
// than it carried, and must keep what waits to be sent bounded; and any data, escaped and
// decoded again in reads of any size, must come back unchanged.
//
// The first byte of the input chooses the size of the reads; the rest is the stream.

#include "redirector/telnet/ComPortClient.h"
#include "redirector/telnet/ComPortServer.h"
#include "tests/redirector/telnet/RecordingComPort.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

template <typename Side> void feed(Side& side, std::string_view stream, std::size_t readSize) {
    std::string data;
    std::string sent;
    for (std::size_t from = 0; from < stream.size(); from += readSize) {
        side.telnet().decode(stream.substr(from, readSize), data);
        sent += side.telnet().takeCommands();
    }
    if (data.size() > stream.size()) std::abort();
    // Each read of n bytes can ask for at most a few answers of bounded size.
    if (sent.size() > 64 * (stream.size() + 1)) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    if (size == 0) return 0;
    const std::size_t readSize = bytes[0] % 32 + 1;
    const std::string_view stream(reinterpret_cast<const char*>(bytes + 1), size - 1);

    RecordingComPort port;
    ComPortServer server(port);
    server.start();
    server.telnet().takeCommands();
    feed(server, stream, readSize);
    server.checkModemState();

    ComPortClient client;
    client.start();
    client.setLineSettings(SerialLineSettings{});
    client.telnet().takeCommands();
    feed(client, stream, readSize);

    std::string wire;
    TelnetConnection::escape(stream, wire);
    ComPortClient receiver;
    std::string data;
    for (std::size_t from = 0; from < wire.size(); from += readSize)
        receiver.telnet().decode(std::string_view(wire).substr(from, readSize), data);
    if (data != stream) std::abort();
    return 0;
}
