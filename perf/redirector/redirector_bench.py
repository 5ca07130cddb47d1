#!/usr/bin/env python3
"""End-to-end figures of norvex as a serial-to-TCP bridge, beside socat and ser2net in the
same run and measured the same way.

Each bridge joins a pseudo-terminal (the serial side; the benchmark holds its far end) to a
TCP server port on 127.0.0.1 and is started afresh, in a temporary folder of its own, for
each of three measurements:

  serial->TCP and TCP->serial  MiB/s over --mib MiB of random bytes (or --data ff: all 0xFF),
                               every byte checked in order
  round trip                   --pings messages of 16 bytes sent on TCP and echoed by the
                               serial side: median and 99th percentile
  CPU                          the bridge's user and system time over both transfers, per MiB

Each figure is the best of --rounds runs (the machine may be busy with other work). A
bridge that moves nothing is reported as "no data" once --stall seconds pass without a
byte. --rfc2217 adds the bridges with remote port control: ser2net's telnet(rfc2217)
port and norvex with RemotePortControl=1, both driven by a Telnet client here.

--tls measures, instead, norvex with Tls=1 beside socat's OPENSSL-LISTEN (one certificate
for both) and plain norvex, each reached through a client-side socat relay (see
tls_bridges.py); ratios are to plain norvex.

Usage: perf/redirector/redirector_bench.py [--norvex PATH] [--mib 50] [--pings 1000]
                                           [--rounds 3] [--data random|ff] [--rfc2217]
                                           [--tls]
"""

import argparse
import os
import select
import shutil
import subprocess
import sys
import tempfile
import time

sys.dont_write_bytecode = True  # no cache files beside the sources

from bridges import BridgeError, Norvex, Ser2net, Socat, free_tcp_port
from tls_bridges import tls_bridges
from measure import cpu_ms, round_trips, transfer

MIB = 1024 * 1024
REPOSITORY = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))


def norvex_binary(given):
    """The program named, else the one of the release tree perf/run.sh uses, built if needed."""
    if given:
        return given
    tree = os.path.join(REPOSITORY, "build-perf")
    binary = os.path.join(tree, "redirector", "norvex")
    if not os.path.exists(os.path.join(tree, "build.ninja")):
        subprocess.run(["cmake", "-S", REPOSITORY, "-B", tree, "-G", "Ninja",
                        "-DCMAKE_BUILD_TYPE=Release", "-DBUILD_TESTS=OFF"], check=True)
    subprocess.run(["cmake", "--build", tree, "--target", "norvex"], check=True)
    return binary


def in_fresh_bridge(bridge, measurement):
    """Starts the bridge in a temporary folder, connects, measures, and stops it again."""
    with tempfile.TemporaryDirectory(prefix="redirector-bench-") as work:
        port = free_tcp_port()
        try:
            try:
                bridge.start(work, port)
                connection = bridge.connect(port, 15)
            except OSError as error:
                return {"error": f"did not start: {error.strerror}"}
            except BridgeError as error:
                return {"error": str(error)}
            with connection:
                if not bridge_ready(bridge, connection, 5):
                    return {"error": "never took the client"}
                return measurement(bridge, connection)
        finally:
            bridge.stop()


def bridge_ready(bridge, connection, timeout_s):
    """A byte sent on the connection reaches the serial side: the bridge has taken the
    client, so serial data written from now on has somewhere to go (a bridge drops serial
    data while it has no client, and the kernel accepts a connection before the bridge)."""
    connection.sendall(bridge.coding.encode(b"\x00"))
    deadline = time.monotonic() + timeout_s
    while time.monotonic() < deadline:
        readable, _, _ = select.select([bridge.device_fd], [], [], 0.1)
        if readable and os.read(bridge.device_fd, 1):
            drain(connection, bridge.coding)
            return True
    return False


def drain(connection, coding):
    """Takes what the bridge said at the start (a Telnet bridge's notifications), so that the
    measured stream holds nothing but the data."""
    while select.select([connection], [], [], 0.1)[0]:
        wire = connection.recv(65536)
        if not wire:
            return
        coding.decode(wire)


def throughput(data, stall_s, towards_tcp):
    def measure(bridge, connection):
        cpu_before = cpu_ms(bridge.process.pid)
        # The wire is checked against the data as the bridge must put it there (0xFF doubled
        # on a Telnet bridge, no commands while the lines stay still): decoding it in Python
        # would cost more time than the bridge itself.
        wire = bridge.coding.encode(data)
        as_is = lambda chunk: chunk
        if towards_tcp:
            arrived, seconds, corrupt = transfer(bridge.device_fd, data, connection.fileno(),
                                                 as_is, wire, stall_s)
            expected = wire
        else:
            arrived, seconds, corrupt = transfer(connection.fileno(), wire, bridge.device_fd,
                                                 as_is, data, stall_s)
            expected = data
        cpu_after = cpu_ms(bridge.process.pid)
        if corrupt is not None:
            return {"error": f"wrong byte at {corrupt}"}
        if arrived == 0:
            return {"error": "no data"}
        if arrived < len(expected):
            return {"error": f"stalled after {arrived / MIB:.1f} MiB"}
        cpu = None if cpu_before is None or cpu_after is None else cpu_after - cpu_before
        return {"mibs": len(data) / MIB / seconds, "cpu_ms": cpu}
    return measure


def ping_pong(count):
    def measure(bridge, connection):
        times = round_trips(connection.fileno(), bridge.coding, bridge.device_fd, count, 16, 2.0)
        if times is None:
            return {"error": "no data"}
        return {"median": times[0], "p99": times[1]}
    return measure


def best_of(rounds, bridge, measurement, better):
    """The best of a few runs, since other work on the machine only ever slows one down;
    a failure ends the runs at once."""
    best = None
    for _ in range(rounds):
        result = in_fresh_bridge(bridge, measurement)
        if "error" in result:
            return result
        if best is None or better(result, best):
            best = result
    return best


def measure_bridge(bridge, data, args):
    print(f"== {bridge.name}", file=sys.stderr, flush=True)
    faster = lambda a, b: a["mibs"] > b["mibs"]
    row = {"out": best_of(args.rounds, bridge, throughput(data, args.stall, True), faster),
           "in": best_of(args.rounds, bridge, throughput(data, args.stall, False), faster),
           "rtt": best_of(args.rounds, bridge, ping_pong(args.pings),
                          lambda a, b: a["median"] < b["median"])}
    cpu = [row[d].get("cpu_ms") for d in ("out", "in")]
    if None not in cpu:
        row["cpu"] = {"per_mib": sum(cpu) / (2 * len(data) / MIB)}
    else:
        row["cpu"] = {"error": "-"}
    return row


def cell(result, key, baseline, digits):
    if "error" in result:
        return result["error"]
    value = result[key]
    text = f"{value:.{digits}f}"
    if baseline and key in baseline and baseline[key]:
        text += f" ({value / baseline[key]:.2f})"
    return text


def print_table(rows, data_kind, mib, baseline_name="socat"):
    columns = [("serial->TCP MiB/s", "out", "mibs", 1), ("TCP->serial MiB/s", "in", "mibs", 1),
               ("RTT median us", "rtt", "median", 0), ("RTT p99 us", "rtt", "p99", 0),
               ("CPU ms/MiB", "cpu", "per_mib", 2)]
    baseline = rows.get(baseline_name, {})
    table = [["bridge"] + [title for title, *_ in columns]]
    for name, row in rows.items():
        table.append([name] + [cell(row[part], key, baseline.get(part), digits)
                               for _, part, key, digits in columns])
    widths = [max(len(line[i]) for line in table) for i in range(len(table[0]))]
    print(f"{mib} MiB of {data_kind} bytes each way; (ratio to {baseline_name})")
    for line in table:
        print("  ".join(text.ljust(width) for text, width in zip(line, widths)).rstrip())


def measure_tls(binary, data, args):
    with tempfile.TemporaryDirectory(prefix="redirector-bench-tls-") as certificates:
        bridges = tls_bridges(binary, certificates)
        rows = {bridge.name: measure_bridge(bridge, data, args) for bridge in bridges}
    print_table(rows, args.data, args.mib, baseline_name=bridges[0].name)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--norvex", help="the program to measure (default: build-perf's)")
    parser.add_argument("--mib", type=int, default=50)
    parser.add_argument("--pings", type=int, default=1000)
    parser.add_argument("--rounds", type=int, default=3, help="runs of each measurement")
    parser.add_argument("--data", choices=("random", "ff"), default="random")
    parser.add_argument("--stall", type=float, default=3.0,
                        help="seconds without a byte after which a transfer ends")
    parser.add_argument("--rfc2217", action="store_true",
                        help="add the bridges with remote port control")
    parser.add_argument("--tls", action="store_true",
                        help="norvex with TLS beside socat's and plain norvex instead")
    args = parser.parse_args()

    for tool in ("socat", "openssl") if args.tls else ("socat", "ser2net"):
        if not shutil.which(tool):
            sys.exit(f"{tool} is missing: apt-get install {tool}")
    binary = norvex_binary(args.norvex)
    size = args.mib * MIB
    data = os.urandom(size) if args.data == "random" else b"\xff" * size

    if args.tls:
        measure_tls(binary, data, args)
        return
    bridges = [Socat(), Ser2net(), Norvex(binary)]
    if args.rfc2217:
        bridges += [Ser2net(rfc2217=True), Norvex(binary, rfc2217=True)]
    rows = {bridge.name: measure_bridge(bridge, data, args) for bridge in bridges}
    print_table(rows, args.data, args.mib)


if __name__ == "__main__":
    main()
