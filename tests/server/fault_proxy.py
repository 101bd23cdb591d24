#!/usr/bin/env python3
"""A TCP proxy of the tests' own, on 127.0.0.1, that forwards every connection
to one address and on the way drops, delays and cuts what it forwards.

usage: fault_proxy.py --listen 127.0.0.1:0 --to 127.0.0.1:PORT [--drop P]
                      [--delay MIN,MAX] [--delay-share F] [--cut P] [--seed N]
                      [--lifetime S]

  --drop P         each chunk a client sends (about one action of it) closes
                   both sides abruptly instead, with probability P: the chunk is
                   lost with the connection, as when a phone loses its network
                   as it taps. Only the client's chunks: what the server had
                   already answered may be lost with it, but nothing a client
                   sent is taken while its answer is.
  --delay MIN,MAX  holds chunks of both directions for a random MIN-MAX ms,
                   each direction's bytes kept in order (a chunk never passes
                   the one before it)
  --delay-share F  the share of chunks held so (default 1: every one)
  --cut P          with probability P a chunk goes as two writes 20-100 ms
                   apart: a WebSocket frame arriving in halves
  --lifetime S     stops by itself after S seconds (default 600)

Prints "listening on 127.0.0.1:PORT" (flushed) once it listens, and what it
did on stderr when it stops (SIGTERM, SIGINT or its lifetime). From a test:
ProxyThread(...) runs one in a thread of its own; start_proxy(...) inside an
asyncio loop the test already runs.
"""
import argparse
import asyncio
import ipaddress
import random
import signal
import socket
import struct
import sys
import threading
import time

CHUNK = 65536
QUEUED = 64  # chunks waiting in one direction before the reader waits too


class Faults:
    def __init__(self, drop=0.0, delay=(0, 0), delay_share=1.0, cut=0.0, seed=None):
        self.drop, self.delay, self.delay_share, self.cut = drop, delay, delay_share, cut
        self.rng = random.Random(seed)


class Counts:
    def __init__(self):
        self.connections = self.open = self.dropped = self.delayed = self.cuts = self.chunks = 0
        self.refused = 0

    def as_dict(self):
        return {"connections": self.connections, "open": self.open, "dropped": self.dropped, "chunks": self.chunks,
                "delayed": self.delayed, "cut": self.cuts, "upstream_refused": self.refused}


def _abort(writer):
    """Closes at once with a reset, whatever is still queued."""
    sock = writer.get_extra_info("socket")
    if sock is not None:
        try:
            sock.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
        except OSError:
            pass
    writer.transport.abort()


class _Pair:
    """One client's connection and the one made for it upstream."""

    def __init__(self, faults, counts, client_reader, client_writer, server_reader, server_writer):
        self.faults, self.counts = faults, counts
        self.cr, self.cw, self.sr, self.sw = client_reader, client_writer, server_reader, server_writer
        self.tasks = []
        self.dead = False

    async def run(self):
        up, down = asyncio.Queue(QUEUED), asyncio.Queue(QUEUED)
        self.tasks = [asyncio.ensure_future(t) for t in (
            self._read(self.cr, up, True), self._write(up, self.sw),
            self._read(self.sr, down, False), self._write(down, self.cw))]
        try:
            await asyncio.gather(*self.tasks)
        except asyncio.CancelledError:
            pass
        finally:
            for t in self.tasks:
                t.cancel()
            for w in (self.cw, self.sw):
                if not w.transport.is_closing():
                    w.close()

    def drop(self):
        if self.dead:
            return
        self.dead = True
        self.counts.dropped += 1
        _abort(self.cw)
        _abort(self.sw)
        for t in self.tasks:
            t.cancel()

    async def _read(self, reader, queue, from_client):
        loop = asyncio.get_running_loop()
        previous = 0.0  # when the chunk before is let go: none passes another
        while True:
            try:
                data = await reader.read(CHUNK)
            except (ConnectionError, OSError):
                data = b""
            if not data:
                await queue.put(None)
                return
            self.counts.chunks += 1
            f = self.faults
            if from_client and f.drop > 0 and f.rng.random() < f.drop:
                self.drop()
                return
            release = loop.time()
            if f.delay[1] > 0 and f.rng.random() < f.delay_share:
                self.counts.delayed += 1
                release += f.rng.uniform(f.delay[0], f.delay[1]) / 1000
            previous = max(previous, release)
            pause = f.rng.uniform(0.020, 0.100) if len(data) > 1 and f.cut > 0 and f.rng.random() < f.cut else None
            await queue.put((previous, data, pause))

    async def _write(self, queue, writer):
        loop = asyncio.get_running_loop()
        while True:
            item = await queue.get()
            if item is None:
                # The other side has finished: so does this one, once all it sent is through.
                try:
                    await writer.drain()
                except (ConnectionError, OSError):
                    pass
                writer.close()
                self._finish_soon()
                return
            release, data, pause = item
            wait = release - loop.time()
            if wait > 0:
                await asyncio.sleep(wait)
            try:
                if pause is None:
                    writer.write(data)
                else:
                    self.counts.cuts += 1
                    half = self.faults.rng.randint(1, len(data) - 1)
                    writer.write(data[:half])
                    await writer.drain()
                    await asyncio.sleep(pause)
                    writer.write(data[half:])
                await writer.drain()
            except (ConnectionError, OSError):
                self._finish_soon()
                return

    def _finish_soon(self):
        # One side gone: the whole pair goes, as a plain TCP hop would.
        for t in self.tasks:
            if t is not asyncio.current_task():
                t.cancel()


def _loopback(text):
    host, _, port = text.rpartition(":")
    if not ipaddress.ip_address(host).is_loopback:
        raise ValueError(f"{text}: only a loopback address is allowed")
    return host, int(port)


async def start_proxy(listen, to, faults, counts=None):
    """Starts a proxy in the running asyncio loop; returns (server, port, counts)."""
    counts = counts or Counts()
    listen_host, listen_port = _loopback(listen)
    to_host, to_port = _loopback(to)

    async def accept(client_reader, client_writer):
        counts.connections += 1
        counts.open += 1
        try:
            try:
                server_reader, server_writer = await asyncio.open_connection(to_host, to_port)
            except OSError:
                # Nothing upstream: the client is turned away as the server itself would be.
                counts.refused += 1
                _abort(client_writer)
                return
            for w in (client_writer, server_writer):
                sock = w.get_extra_info("socket")
                if sock is not None:
                    sock.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
            await _Pair(faults, counts, client_reader, client_writer, server_reader, server_writer).run()
        finally:
            counts.open -= 1

    server = await asyncio.start_server(accept, listen_host, listen_port)
    port = server.sockets[0].getsockname()[1]
    return server, port, counts


class ProxyThread:
    """A proxy on a thread of its own, for a test that is not an asyncio program."""

    def __init__(self, to, drop=0.0, delay=(0, 0), delay_share=1.0, cut=0.0, seed=None, listen="127.0.0.1:0"):
        self.faults = Faults(drop, delay, delay_share, cut, seed)
        self.counts = Counts()
        self._loop = asyncio.new_event_loop()
        self._ready = threading.Event()
        self._error = None
        self._stop = None
        self.port = None
        self._thread = threading.Thread(target=self._run, args=(listen, to), daemon=True)
        self._thread.start()
        if not self._ready.wait(10) or self._error:
            raise RuntimeError(f"the proxy did not start: {self._error}")

    def _run(self, listen, to):
        asyncio.set_event_loop(self._loop)

        async def main():
            try:
                server, self.port, _ = await start_proxy(listen, to, self.faults, self.counts)
            except Exception as e:  # told to the starting thread
                self._error = e
                self._ready.set()
                return
            self._stop = asyncio.Event()
            self._ready.set()
            await self._stop.wait()
            server.close()
            for task in asyncio.all_tasks():
                if task is not asyncio.current_task():
                    task.cancel()

        self._loop.run_until_complete(main())
        self._loop.close()

    def stop(self):
        if self._stop is not None and self._loop.is_running():
            self._loop.call_soon_threadsafe(self._stop.set)
        self._thread.join(10)


def _pair(text, kind):
    lo, _, hi = text.partition(",")
    lo, hi = kind(lo), kind(hi or lo)
    if lo < 0 or hi < lo:
        raise argparse.ArgumentTypeError(f"{text}: MIN,MAX with 0 <= MIN <= MAX")
    return lo, hi


def _share(text):
    v = float(text)
    if not 0 <= v <= 1:
        raise argparse.ArgumentTypeError(f"{text}: a share from 0 to 1")
    return v


def main():
    p = argparse.ArgumentParser(description="A TCP proxy that drops, delays and cuts, on 127.0.0.1.")
    p.add_argument("--listen", default="127.0.0.1:0")
    p.add_argument("--to", required=True)
    p.add_argument("--drop", type=_share, default=0.0)
    p.add_argument("--delay", type=lambda t: _pair(t, float), default=(0, 0))
    p.add_argument("--delay-share", type=_share, default=1.0)
    p.add_argument("--cut", type=_share, default=0.0)
    p.add_argument("--seed", type=int, default=None)
    p.add_argument("--lifetime", type=float, default=600)
    a = p.parse_args()
    for address in (a.listen, a.to):
        try:
            _loopback(address)
        except ValueError as e:
            p.error(str(e))

    async def run():
        faults = Faults(a.drop, a.delay, a.delay_share, a.cut, a.seed)
        server, port, counts = await start_proxy(a.listen, a.to, faults)
        print(f"listening on 127.0.0.1:{port}", flush=True)
        stop = asyncio.Event()
        loop = asyncio.get_running_loop()
        for sig in (signal.SIGTERM, signal.SIGINT):
            loop.add_signal_handler(sig, stop.set)
        try:
            await asyncio.wait_for(stop.wait(), a.lifetime)
        except asyncio.TimeoutError:
            print("fault_proxy: lifetime over", file=sys.stderr)
        server.close()
        print(f"fault_proxy: {counts.as_dict()}", file=sys.stderr, flush=True)

    asyncio.run(run())


if __name__ == "__main__":
    main()
