"""The TCP side of a bridge that speaks Telnet with the com port option (RFC 2217): data
bytes escaped on the way out, commands taken out of the stream on the way in."""

import os
import re
import select
import time

IAC, DONT, DO, WONT, WILL = 255, 254, 253, 252, 251
BINARY, SUPPRESS_GO_AHEAD, COM_PORT = 0, 3, 44
WANTED = (BINARY, SUPPRESS_GO_AHEAD, COM_PORT)

# One command: a doubled IAC, a negotiation, a whole subnegotiation or a one-byte command.
COMMAND = re.compile(rb"\xff(\xff|[\xfb-\xfe][\s\S]|\xfa[\s\S]*?\xff\xf0|[\xf0-\xf9])")


class TelnetCoding:
    def __init__(self):
        self._pending = b""  # the start of a command cut by the end of a read
        self._commands = []

    def encode(self, data):
        return data.replace(b"\xff", b"\xff\xff")

    def decode(self, wire):
        wire = self._pending + wire
        self._pending = b""
        # Fast path: nothing but data and doubled IACs, the last pair perhaps cut by the end
        # of the read (its first half then waits for the next).
        unpaired = wire.replace(b"\xff\xff", b"")
        if b"\xff" not in unpaired:
            return wire.replace(b"\xff\xff", b"\xff")
        if unpaired.find(b"\xff") == len(unpaired) - 1:
            self._pending = b"\xff"
            return wire[:-1].replace(b"\xff\xff", b"\xff")
        data = bytearray()
        position = 0
        for match in COMMAND.finditer(wire):
            data += wire[position:match.start()]
            if match.group(1) == b"\xff":
                data.append(IAC)
            else:
                self._commands.append(match.group(1))
            position = match.end()
        rest = wire[position:]
        cut = rest.find(b"\xff")
        if cut >= 0:
            data += rest[:cut]
            self._pending = rest[cut:]
        else:
            data += rest
        return bytes(data)

    def negotiate(self, fd, timeout_s):
        """Asks for binary transmission, suppressed go-ahead and the com port option and
        answers the server until it agreed to the com port option; False when it did not."""
        os.set_blocking(fd, False)
        try:
            return self._negotiate(fd, timeout_s)
        except OSError:  # the bridge closed the connection
            return False

    def _negotiate(self, fd, timeout_s):
        sent = {(WILL, COM_PORT), (WILL, BINARY), (DO, BINARY)}
        os.write(fd, b"".join(bytes((IAC, verb, option)) for verb, option in sent))
        deadline = time.monotonic() + timeout_s
        agreed = False
        while not agreed and time.monotonic() < deadline:
            if not select.select([fd], [], [], 0.1)[0]:
                continue
            wire = os.read(fd, 4096)
            if not wire:
                return False
            self.decode(wire)
            for command in self._commands:
                if len(command) != 2 or command[0] < WILL:
                    continue
                verb, option = command[0], command[1]
                agreed |= verb == DO and option == COM_PORT
                if verb in (DO, WILL):
                    yes = (WILL if verb == DO else DO, option)
                    no = (WONT if verb == DO else DONT, option)
                    answer = yes if option in WANTED else no
                    # An option already in the state asked for is never answered.
                    if answer not in sent:
                        sent.add(answer)
                        os.write(fd, bytes((IAC,) + answer))
            self._commands.clear()
        return agreed
