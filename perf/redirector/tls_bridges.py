"""The bridges of the --tls comparison. Each is reached through a client-side socat relay
on 127.0.0.1, so that the benchmark's plain socket measures them all the same way: the TLS
bridges through `socat ... OPENSSL` (checking the shared certificate), plain norvex through
a plain relay, so that TLS is the only difference between the rows. The CPU column counts
the bridge alone, never the relay."""

import os
import subprocess
import time
import tty

from bridges import Bridge, BridgeError, Norvex, free_tcp_port


def make_certificate(work):
    """One key and self-signed certificate for localhost (and 127.0.0.1), shared by the
    bridges of a run: (certificate path, key path)."""
    certificate, key = os.path.join(work, "bench.crt"), os.path.join(work, "bench.key")
    subprocess.run(["openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt",
                    "ec_paramgen_curve:P-256", "-nodes", "-keyout", key, "-out", certificate,
                    "-days", "2", "-subj", "/CN=localhost",
                    "-addext", "subjectAltName=DNS:localhost,IP:127.0.0.1"],
                   check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.chmod(key, 0o600)
    return certificate, key


def listening(port):
    """Whether something listens on 127.0.0.1:port, read from the kernel's table (a probe
    connection would be the one client socat accepts)."""
    wanted = "0100007F:%04X" % port
    with open("/proc/net/tcp") as table:
        return any(fields[1] == wanted and fields[3] == "0A"
                   for fields in (line.split() for line in table.readlines()[1:]))


class NorvexTls(Norvex):
    """norvex's server session with Tls=1 and the shared certificate."""

    def __init__(self, binary, certificate, key):
        super().__init__(binary)
        self.name = "norvex tls"
        self.certificate, self.key = certificate, key

    def _session_lines(self):
        return f"Tls=1\nTlsCertificate={self.certificate}\nTlsKey={self.key}\n"


class SocatTls(Bridge):
    """socat's OPENSSL-LISTEN with the shared certificate, on a pseudo-terminal it makes."""
    name = "socat tls"

    def __init__(self, certificate, key):
        super().__init__()
        self.certificate, self.key = certificate, key

    def start(self, work, port):
        link = os.path.join(work, "socat-tty")
        self._spawn(work, ["socat", f"PTY,link={link},rawer",
                           f"OPENSSL-LISTEN:{port},bind=127.0.0.1,reuseaddr,"
                           f"cert={self.certificate},key={self.key},verify=0"])
        deadline = time.monotonic() + 5
        while not os.path.exists(link) and time.monotonic() < deadline:
            time.sleep(0.02)
        self.device_fd = os.open(link, os.O_RDWR | os.O_NOCTTY)
        tty.setraw(self.device_fd)


class ThroughRelay(Bridge):
    """`inner` behind a client-side socat relay: the benchmark connects to the relay, which
    connects on to the bridge, by TLS when `cafile` is given."""

    def __init__(self, inner, cafile=None, name=None):
        super().__init__()
        self.inner, self.cafile = inner, cafile
        self.name = name or inner.name
        self.relay = None

    def start(self, work, port):
        inner_port = free_tcp_port()
        self.inner.start(work, inner_port)
        self.process, self.device_fd = self.inner.process, self.inner.device_fd
        deadline = time.monotonic() + 15
        while not listening(inner_port):
            if time.monotonic() > deadline or self.inner.process.poll() is not None:
                raise BridgeError("never listened")
            time.sleep(0.05)
        upstream = (f"OPENSSL:127.0.0.1:{inner_port},cafile={self.cafile},nodelay"
                    if self.cafile else f"TCP:127.0.0.1:{inner_port},nodelay")
        log = open(os.path.join(work, "relay.log"), "wb")
        self.relay = subprocess.Popen(
            ["socat", f"TCP-LISTEN:{port},bind=127.0.0.1,reuseaddr,nodelay", upstream],
            cwd=work, stdout=log, stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL)
        log.close()

    def stop(self):
        if self.relay and self.relay.poll() is None:
            self.relay.terminate()
            try:
                self.relay.wait(5)
            except subprocess.TimeoutExpired:
                self.relay.kill()
                self.relay.wait()
        self.relay = None
        self.inner.stop()
        self.process, self.device_fd = None, -1


def tls_bridges(binary, work):
    """The rows of the comparison, in the order they are printed."""
    certificate, key = make_certificate(work)
    return [ThroughRelay(Norvex(binary), name="norvex (relay)"),
            ThroughRelay(NorvexTls(binary, certificate, key), cafile=certificate),
            ThroughRelay(SocatTls(certificate, key), cafile=certificate)]
