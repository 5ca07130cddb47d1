#pragma once

// pyserial's RFC 2217 device server (PortManager) over its loop:// port, which echoes: it prints
// the port it listens on (127.0.0.1), serves one client, and when the client leaves prints the
// settings its port ended with: "baud=... size=... parity=... stop=... rtscts=...".
inline const char* const PyserialDeviceServerScript = R"(
import socket, serial
from serial import rfc2217
port = serial.serial_for_url("loop://", baudrate=9600, timeout=0)
listener = socket.socket()
listener.bind(("127.0.0.1", 0))
listener.listen(1)
listener.settimeout(20)
print(listener.getsockname()[1])
connection, _ = listener.accept()
connection.settimeout(0.02)
class Writer:
    def write(self, data):
        connection.sendall(data)
manager = rfc2217.PortManager(port, Writer())
while True:
    try:
        data = connection.recv(4096)
        if not data:
            break
        port.write(b"".join(manager.filter(data)))
    except socket.timeout:
        pass
    echo = port.read(port.in_waiting)
    if echo:
        connection.sendall(b"".join(manager.escape(echo)))
print("baud=%d size=%d parity=%s stop=%s rtscts=%s" % (port.baudrate, port.bytesize, port.parity,
                                                         port.stopbits, port.rtscts))
)";
