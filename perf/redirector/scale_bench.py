#!/usr/bin/env python3
"""How norvex's start, stop, idle CPU and memory grow with the number of sessions.

For each count (default 1, 16, 64, 256) a session file is written in which every session is
an active TCP server on 127.0.0.1, port 0 (the system picks one), on a virtual port COM1,
COM2, ...; nothing connects. norvex starts headless on it, as the service manager starts it
(no display, a notify socket of the benchmark's, every folder in a temporary one), and the
benchmark takes:

  ready s      process start to READY=1 (every session active by then); the program waits
               one second before it loads anything, which this figure includes
  start s      the same less that second: what loading and activating the sessions cost
  stop s       SIGTERM to the end of the process, default.vmr saved with every session
  CPU s        the CPU time (user and system) the program spent on starting and on stopping:
               unlike the wall-clock figures, other work on the machine hardly moves them
  idle CPU %   user and system time over --idle seconds, in % of one core
  RSS MiB      resident memory while idle
  KiB/session  RSS beyond the one-session run, per further session

Each figure is the best of --rounds runs (the machine may be busy with other work).

Usage: perf/redirector/scale_bench.py [--norvex PATH] [--sessions 1,16,64,256]
                                      [--idle 5] [--rounds 1]
"""

import argparse
import os
import signal
import socket
import subprocess
import sys
import tempfile
import time

sys.dont_write_bytecode = True  # no cache files beside the sources

from bridges import norvex_home
from measure import cpu_ms
from redirector_bench import norvex_binary

START_DELAY_S = 1.0  # the program's own wait before it loads the sessions
SETTLE_S = 1.0  # after READY=1, before the idle figures are taken
TIME_LIMIT_S = 300  # the stop of 256 sessions once took minutes on a busy machine


class ScaleError(Exception):
    """Why a count could not be measured."""


def session_file(path, count):
    with open(path, "w") as file:
        file.write(f"[Velmar]\nNumSessions={count}\n")
        for n in range(1, count + 1):
            file.write(f"[Session{n}]\nConnector={n}\nCreateVirtualPort=1\n"
                       "TCPOption=1\nLocalIP=127.0.0.1\nPortNumber=0\nAutoActivate=1\n")


def resident_kib(pid):
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    raise ScaleError("no VmRSS")


def wait_ready(notify, process, timeout_s):
    deadline = time.monotonic() + timeout_s
    while time.monotonic() < deadline:
        if process.poll() is not None:
            raise ScaleError(f"ended at start ({process.returncode})")
        notify.settimeout(max(0.01, min(0.5, deadline - time.monotonic())))
        try:
            if b"READY=1" in notify.recv(4096).split(b"\n"):
                return
        except socket.timeout:
            continue
    raise ScaleError("no READY=1")


def wait_exit(process, timeout_s):
    """Waits for the process to end: its CPU time in all, in milliseconds."""
    deadline = time.monotonic() + timeout_s
    while time.monotonic() < deadline:
        pid, status, usage = os.wait4(process.pid, os.WNOHANG)
        if pid == process.pid:
            process.returncode = os.waitstatus_to_exitcode(status)
            return (usage.ru_utime + usage.ru_stime) * 1000.0
        time.sleep(0.005)
    raise ScaleError("did not stop")


def saved_sessions(path):
    try:
        with open(path) as file:
            for line in file:
                if line.strip().lower().startswith("numsessions="):
                    return int(line.split("=", 1)[1])
    except (OSError, ValueError):
        pass
    return None


def measure_once(binary, count, idle_s):
    with tempfile.TemporaryDirectory(prefix="redirector-scale-") as work:
        program, environment, folders = norvex_home(binary, work)
        state = os.path.join(work, "state")
        os.makedirs(state, mode=0o700)
        for name in ("DISPLAY", "WAYLAND_DISPLAY", "INVOCATION_ID", "XAUTHORITY"):
            environment.pop(name, None)
        notify_path = os.path.join(work, "notify")
        environment.update(STATE_DIRECTORY=state, NOTIFY_SOCKET=notify_path)
        sessions = os.path.join(work, "scale.vmr")
        session_file(sessions, count)
        with socket.socket(socket.AF_UNIX, socket.SOCK_DGRAM) as notify, \
                open(os.path.join(work, "norvex.log"), "wb") as log:
            notify.bind(notify_path)
            began = time.monotonic()
            process = subprocess.Popen([program, sessions], cwd=work, env=environment,
                                       stdout=log, stderr=subprocess.STDOUT,
                                       stdin=subprocess.DEVNULL)
            try:
                wait_ready(notify, process, TIME_LIMIT_S)
                ready = time.monotonic() - began
                start_cpu = cpu_ms(process.pid)
                active = sum(1 for name in os.listdir(folders["comports"])
                             if name.startswith("com"))
                if active != count:
                    raise ScaleError(f"{active} of {count} sessions active")
                time.sleep(SETTLE_S)
                cpu_before, idle_began = cpu_ms(process.pid), time.monotonic()
                time.sleep(idle_s)
                cpu_after, idle_ended = cpu_ms(process.pid), time.monotonic()
                rss = resident_kib(process.pid)
                stopping, cpu_running = time.monotonic(), cpu_ms(process.pid)
                process.send_signal(signal.SIGTERM)
                stop_cpu = wait_exit(process, TIME_LIMIT_S) - cpu_running
                stop = time.monotonic() - stopping
            finally:
                if process.returncode is None and process.poll() is None:
                    process.kill()
                    process.wait()
        if process.returncode != 0:
            raise ScaleError(f"exit status {process.returncode}")
        if saved_sessions(os.path.join(state, "default.vmr")) != count:
            raise ScaleError("default.vmr not saved with every session")
        cpu = (cpu_after - cpu_before) / (idle_ended - idle_began) / 10.0
        return {"ready": ready, "start": ready - START_DELAY_S, "start_cpu": start_cpu / 1000.0,
                "stop": stop, "stop_cpu": stop_cpu / 1000.0, "cpu": cpu, "rss": rss}


def best_of(rounds, binary, count, idle_s):
    runs = [measure_once(binary, count, idle_s) for _ in range(rounds)]
    return {key: min(run[key] for run in runs) for key in runs[0]}


def print_table(rows):
    table = [["sessions", "ready s", "start s", "start CPU s", "stop s", "stop CPU s",
              "idle CPU %", "RSS MiB", "KiB/session"]]
    base = rows.get(1)
    for count, row in rows.items():
        if "error" in row:
            table.append([str(count), row["error"]])
            continue
        per_session = "-"
        if base and "error" not in base and count > 1:
            per_session = f"{(row['rss'] - base['rss']) / (count - 1):.0f}"
        table.append([str(count), f"{row['ready']:.2f}", f"{row['start']:.2f}",
                      f"{row['start_cpu']:.2f}", f"{row['stop']:.2f}", f"{row['stop_cpu']:.2f}",
                      f"{row['cpu']:.1f}", f"{row['rss'] / 1024:.1f}", per_session])
    widths = [max(len(line[i]) for line in table if i < len(line)) for i in range(len(table[0]))]
    for line in table:
        print("  ".join(text.ljust(width) for text, width in zip(line, widths)).rstrip())


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--norvex", help="the program to measure (default: build-perf's)")
    parser.add_argument("--sessions", default="1,16,64,256",
                        help="comma-separated session counts, each 1 to 256")
    parser.add_argument("--idle", type=float, default=5.0, help="seconds of idle CPU taken")
    parser.add_argument("--rounds", type=int, default=1, help="runs of each count")
    args = parser.parse_args()
    counts = [int(text) for text in args.sessions.split(",")]
    if any(not 1 <= count <= 256 for count in counts):
        sys.exit("a session count lies outside 1 to 256 (COM1 to COM256)")

    binary = norvex_binary(args.norvex)
    rows = {}
    for count in counts:
        print(f"== {count} sessions", file=sys.stderr, flush=True)
        try:
            rows[count] = best_of(args.rounds, binary, count, args.idle)
        except (ScaleError, OSError, subprocess.TimeoutExpired) as error:
            rows[count] = {"error": str(error)}
    print_table(rows)


if __name__ == "__main__":
    main()
