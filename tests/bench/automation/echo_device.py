#!/usr/bin/env python3
"""A device that sends back every byte it receives, for test sequences to talk to.

    echo_device.py tcp        listens on 127.0.0.1, prints the port, echoes each connection
    echo_device.py pty LINK   makes a pseudo-terminal, links its port at LINK, prints "ready"

It runs until its standard input closes, so the test that started it ends it by closing it.
"""
import os
import select
import socket
import sys
import tty


def serve(ready_line, sources, on_readable):
    print(ready_line, flush=True)
    while True:
        readable, _, _ = select.select([sys.stdin] + sources(), [], [])
        for source in readable:
            if source is sys.stdin:
                if not sys.stdin.buffer.read1(4096):
                    return
            else:
                on_readable(source)


def tcp():
    listener = socket.socket()
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind(("127.0.0.1", 0))
    listener.listen(4)
    peers = []

    def on_readable(source):
        if source is listener:
            peers.append(listener.accept()[0])
            return
        data = source.recv(4096)
        if data:
            source.sendall(data)
        else:
            peers.remove(source)
            source.close()

    serve(str(listener.getsockname()[1]), lambda: [listener] + peers, on_readable)


def pty(link):
    master, slave = os.openpty()
    tty.setraw(slave)
    os.symlink(os.ttyname(slave), link)

    class Master:
        def fileno(self):
            return master

    def on_readable(_):
        try:
            data = os.read(master, 4096)
        except OSError:  # nobody has the port open: wait for the next one
            return
        os.write(master, data)

    # The device holds the port open itself, so that reads never fail while the port is closed.
    serve("ready", lambda: [Master()], on_readable)


if __name__ == "__main__":
    if sys.argv[1] == "tcp":
        tcp()
    else:
        pty(sys.argv[2])
