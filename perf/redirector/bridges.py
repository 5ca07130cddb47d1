"""The bridges measured: each joins a pseudo-terminal (the serial side) to a TCP port on
127.0.0.1, runs as a process of its own in a temporary folder, and is stopped afterwards."""

import os
import shutil
import signal
import socket
import subprocess
import time
import tty

from measure import RawCoding
from telnet_coding import TelnetCoding

COM_PORT_NUMBER = 7


def norvex_home(binary, work):
    """A copy of norvex in `work` with every folder it uses there too (home, settings,
    runtime, port folder), so that it keeps its state files beside itself and touches nothing
    of the user's: (program, environment, folders by name)."""
    folders = {name: os.path.join(work, name)
               for name in ("home", "config", "runtime", "data", "cache", "comports", "bin")}
    for folder in folders.values():
        os.makedirs(folder, mode=0o700, exist_ok=True)
    program = os.path.join(folders["bin"], "norvex")
    shutil.copy2(binary, program)
    environment = dict(os.environ, QT_QPA_PLATFORM="offscreen", HOME=folders["home"],
                       XDG_CONFIG_HOME=folders["config"], XDG_RUNTIME_DIR=folders["runtime"],
                       XDG_DATA_HOME=folders["data"], XDG_CACHE_HOME=folders["cache"],
                       COMPORTS_DIR=folders["comports"])
    return program, environment, folders


class BridgeError(Exception):
    """Why a bridge could not be measured."""


def free_tcp_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


class Bridge:
    name = ""
    rfc2217 = False

    def __init__(self):
        self.process = None
        self.device_fd = -1  # the far end of the serial line, held by the benchmark
        self._keep = []  # descriptors to close when stopping
        self.coding = None

    def start(self, work, port):
        raise NotImplementedError

    def connect(self, port, timeout_s):
        """A TCP connection to the bridge, tried until it listens (a probe would take the
        single connection socat accepts, so this one is kept). Raises BridgeError."""
        self.coding = TelnetCoding() if self.rfc2217 else RawCoding()
        deadline = time.monotonic() + timeout_s
        while time.monotonic() < deadline:
            if self.process.poll() is not None:
                raise BridgeError("ended at start")
            try:
                connection = socket.create_connection(("127.0.0.1", port), timeout=1)
            except OSError:
                time.sleep(0.1)
                continue
            connection.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
            if self.rfc2217 and not self.coding.negotiate(connection.fileno(), 5):
                connection.close()
                raise BridgeError("no RFC 2217")
            return connection
        raise BridgeError("no connection")

    def stop(self):
        if self.process and self.process.poll() is None:
            self.process.send_signal(signal.SIGTERM)
            try:
                self.process.wait(5)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        for fd in self._keep + [self.device_fd]:
            if fd >= 0:
                os.close(fd)
        self._keep = []
        self.device_fd = -1

    def _pseudo_terminal(self):
        """A pseudo-terminal for the bridge to open as its port: the benchmark keeps the
        master and returns the slave's path."""
        master, slave = os.openpty()
        tty.setraw(slave)
        self.device_fd = master
        self._keep.append(slave)  # so that the master never reads a hang-up meanwhile
        return os.ttyname(slave)

    def _spawn(self, work, arguments, environment=None):
        log = open(os.path.join(work, self.name.replace(" ", "-") + ".log"), "wb")
        self.process = subprocess.Popen(arguments, cwd=work, env=environment, stdout=log,
                                        stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL)
        log.close()


class Socat(Bridge):
    """socat makes the pseudo-terminal itself and links it into the folder."""
    name = "socat"

    def start(self, work, port):
        link = os.path.join(work, "socat-tty")
        self._spawn(work, ["socat", f"PTY,link={link},rawer",
                           f"TCP-LISTEN:{port},bind=127.0.0.1,reuseaddr"])
        deadline = time.monotonic() + 5
        while not os.path.exists(link) and time.monotonic() < deadline:
            time.sleep(0.02)
        self.device_fd = os.open(link, os.O_RDWR | os.O_NOCTTY)
        tty.setraw(self.device_fd)


class Ser2net(Bridge):
    def __init__(self, rfc2217=False):
        super().__init__()
        self.rfc2217 = rfc2217
        self.name = "ser2net rfc2217" if rfc2217 else "ser2net"

    def start(self, work, port):
        device = self._pseudo_terminal()
        accepter = "telnet(rfc2217),tcp" if self.rfc2217 else "tcp"
        config = os.path.join(work, "ser2net.yaml")
        with open(config, "w") as file:
            file.write("%YAML 1.1\n---\n"
                       "connection: &bench\n"
                       f"    accepter: {accepter},127.0.0.1,{port}\n"
                       f"    connector: serialdev,{device},115200n81,local\n"
                       "    options:\n"
                       "      kickolduser: true\n"
                       # Its best settings for bulk data: no waiting for a pause in the
                       # line, and buffers as large as the others'.
                       "      chardelay: false\n"
                       "      dev-to-net-bufsize: 65536\n"
                       "      net-to-dev-bufsize: 65536\n")
        self._spawn(work, ["ser2net", "-n", "-u", "-c", config,
                           "-P", os.path.join(work, "ser2net.pid")])


class Norvex(Bridge):
    """norvex headless with one active TCP server session on COM7, a pseudo-terminal linked
    into a port folder of its own; a copy of the program in the folder keeps its state
    files there."""

    def __init__(self, binary, rfc2217=False):
        super().__init__()
        self.binary = binary
        self.rfc2217 = rfc2217
        self.name = "norvex rfc2217" if rfc2217 else "norvex"

    def start(self, work, port):
        device = self._pseudo_terminal()
        program, environment, folders = norvex_home(self.binary, work)
        os.symlink(device, os.path.join(folders["comports"], f"com{COM_PORT_NUMBER}"))
        sessions = os.path.join(work, "bench.vmr")
        with open(sessions, "w") as file:
            file.write("[Velmar]\nNumSessions=1\n"
                       "[Session1]\n"
                       f"Connector={COM_PORT_NUMBER}\n"
                       "BaudRate=12\nParity=0\nDatabits=3\nStopbits=0\nFlowControl=0\n"
                       "BufferSize=5\n"  # 65536 bytes each way
                       "TCPOption=1\nLocalIP=127.0.0.1\n"
                       f"PortNumber={port}\n"
                       "AutoActivate=1\nAllowMultiConnect=1\n"
                       f"RemotePortControl={1 if self.rfc2217 else 0}\n"
                       + self._session_lines())
        self._spawn(work, [program, sessions], environment)

    def _session_lines(self):
        """Further keys of the session, for variants of this bridge."""
        return ""
