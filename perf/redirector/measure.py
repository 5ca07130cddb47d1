"""The three figures taken of each bridge: throughput one way with every byte checked, the
round trip of small messages, and the CPU time the bridge's process spent."""

import os
import select
import statistics
import time

CHUNK = 64 * 1024


class RawCoding:
    """The TCP side of a bridge that carries bytes as they are."""

    def encode(self, data):
        return data

    def decode(self, wire):
        return wire


def cpu_ms(pid):
    """User plus system time of a process so far, in milliseconds; None once it is gone."""
    try:
        with open(f"/proc/{pid}/stat", "rb") as stat:
            fields = stat.read().rsplit(b")", 1)[1].split()
    except OSError:
        return None
    ticks = int(fields[11]) + int(fields[12])  # utime, stime
    return ticks * 1000.0 / os.sysconf("SC_CLK_TCK")


def transfer(source_fd, wire, target_fd, decode, expected, stall_s):
    """Writes `wire` to `source_fd` and reads `target_fd` until `expected` has arrived, the
    bytes differ, or nothing arrives for `stall_s` seconds.

    Returns (bytes that arrived intact, seconds from the first write to the last arrival,
    None or the offset of the first wrong byte)."""
    for fd in (source_fd, target_fd):
        os.set_blocking(fd, False)
    view = memoryview(wire)
    sent = received = 0
    start = last_arrival = time.monotonic()
    while received < len(expected):
        writers = [source_fd] if sent < len(wire) else []
        readable, writable, _ = select.select([target_fd], writers, [], 0.2)
        if writable:
            try:
                sent += os.write(source_fd, view[sent:sent + CHUNK])
            except BlockingIOError:
                pass
            except OSError:  # the bridge closed its end
                break
        if readable:
            try:
                raw = os.read(target_fd, CHUNK)
            except BlockingIOError:
                raw = None
            except OSError:  # a reset connection, or a pseudo-terminal whose other side went away
                break
            if raw == b"":  # the bridge closed the connection
                break
            chunk = decode(raw) if raw else b""
            if chunk:
                if chunk != expected[received:received + len(chunk)]:
                    offset = received + next(
                        (i for i, byte in enumerate(chunk)
                         if received + i >= len(expected) or expected[received + i] != byte),
                        len(chunk))
                    return offset, last_arrival - start, offset
                received += len(chunk)
                last_arrival = time.monotonic()
        if time.monotonic() - last_arrival > stall_s:
            break
    return received, last_arrival - start, None


def read_exactly(fd, count, decode, timeout_s):
    data = b""
    deadline = time.monotonic() + timeout_s
    while len(data) < count:
        left = deadline - time.monotonic()
        if left <= 0 or not select.select([fd], [], [], left)[0]:
            return None
        try:
            raw = os.read(fd, count - len(data))
        except BlockingIOError:
            continue
        if not raw:  # the other end closed
            return None
        data += decode(raw)
    return data


def round_trips(tcp_fd, coding, device_fd, count, size, timeout_s):
    """`count` messages of `size` bytes sent on TCP, echoed by the device and read back:
    (median, 99th percentile) in microseconds, or None when one went missing."""
    for fd in (tcp_fd, device_fd):
        os.set_blocking(fd, False)
    times = []
    for i in range(count):
        message = bytes((i + k) % 256 for k in range(size))
        start = time.monotonic()
        try:
            os.write(tcp_fd, coding.encode(message))
            if read_exactly(device_fd, size, lambda b: b, timeout_s) != message:
                return None
            os.write(device_fd, message)
            if read_exactly(tcp_fd, size, coding.decode, timeout_s) != message:
                return None
        except OSError:  # the bridge closed its end
            return None
        times.append((time.monotonic() - start) * 1e6)
    times.sort()
    return statistics.median(times), times[min(len(times) - 1, int(len(times) * 0.99))]
