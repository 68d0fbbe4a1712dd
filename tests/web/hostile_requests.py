#!/usr/bin/python3
"""Hostile requests at a portal's front server, each on a connection of its own, all at
once, from loopback addresses of their own (127.0.0.2 and 127.0.0.3); every body is
streamed in blocks (nothing large is held here) and sent until the server answers or
closes. For each request one line: "NAME STATUS SECONDS" (STATUS 0: the connection
closed, or the wait ended, with no answer; for a post with no length, the status of the
last answer on its connection).

Usage: hostile_requests.py PORT TLS_PORT COOKIE TOKEN BODY_SECONDS
"""
import select
import socket
import sys
import threading
import time

port, tls_port, cookie, token, body_seconds = (int(sys.argv[1]), int(sys.argv[2]), sys.argv[3], sys.argv[4],
                                               int(sys.argv[5]))
MB = 1024 * 1024
FIELDS = b"f=1&" * (16 * 1024)
printing = threading.Lock()


def say(*words):
    with printing:
        sys.stdout.write(" ".join(str(w) for w in words) + "\n")
        sys.stdout.flush()


def connect(source, to_port):
    s = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    s.bind((source, 0))
    s.connect(("127.0.0.1", to_port))
    return s


def repeated(block, total):
    sent = 0
    while sent < total:
        piece = block[:min(len(block), total - sent)]
        sent += len(piece)
        yield piece


def chunked(block, total):
    for piece in repeated(block, total):
        yield b"%x\r\n" % len(piece) + piece + b"\r\n"
    yield b"0\r\n\r\n"


def send_until_answered(s, pieces, pause=0.0):
    """Sends each piece (waiting `pause` after each) unless the server answers or closes
    first: False then."""
    s.setblocking(False)
    for piece in pieces:
        view = memoryview(piece)
        while view:
            readable, writable, _ = select.select([s], [s], [], 30)
            if readable or not writable:
                return False
            try:
                view = view[s.send(view):]
            except BlockingIOError:
                continue
            except OSError:
                return False
        if pause:
            readable, _, _ = select.select([s], [], [], pause)
            if readable:
                return False
    return True


def answers(s, wait):
    """The statuses of the answers that come on the connection within `wait`."""
    s.setblocking(True)
    s.settimeout(wait)
    got = b""
    try:
        while True:
            data = s.recv(65536)
            if not data:
                break
            got += data
    except OSError:
        pass
    statuses = []
    at = 0
    while True:
        at = got.find(b"HTTP/1.1 ", at)
        if at < 0:
            break
        statuses.append(int(got[at + 9:at + 12]))
        at += 12
    return statuses


def head(method, path, *lines):
    return ("%s %s HTTP/1.1\r\nHost: 127.0.0.1\r\n" % (method, path) + "".join(l + "\r\n" for l in lines) +
            "\r\n").encode()


FORM = "Content-Type: application/x-www-form-urlencoded"
SESSION = ("Cookie: " + cookie, "X-Vok-Token: " + token)


def request(name, source, first, body=(), pause=0.0, last=False, wait=10):
    start = time.monotonic()
    s = connect(source, port)
    try:
        if send_until_answered(s, [first]):
            send_until_answered(s, body, pause)
        got = answers(s, wait)
        status = (got[-1] if last else got[0]) if got else 0
        say(name, status, int(time.monotonic() - start))
    finally:
        s.close()


def stalled_handshakes(name, source, count):
    """`count` TLS connections that send half a hello and then nothing: each must be let
    go by the server; the line gives how long the last one was held."""
    start = time.monotonic()
    held = []
    for _ in range(count):
        s = connect(source, tls_port)
        s.sendall(b"\x16\x03\x01\x02\x00\x01\x00\x01\xfc\x03\x03")
        held.append(s)
    dropped = 0
    for s in held:
        dropped += answers(s, body_seconds + 10) == []
        s.close()
    say(name, 0 if dropped == count else -1, int(time.monotonic() - start))


def burst_then_trickle(name, source):
    """900 KB at once of a post that says 1 MB, then a byte now and then, then nothing."""
    pieces = list(repeated(FIELDS, 900 * 1024)) + [b"f"] * 6
    request(name, source, head("POST", "/UpdateINV", FORM, "Content-Length: %d" % MB, *SESSION), pieces,
            pause=0.5, wait=body_seconds + 10)


A, B = "127.0.0.2", "127.0.0.3"
cases = [
    ("request-line-64MB", lambda n: request(n, A, b"GET /", [b"a" * 65536] * 1024 + [b" HTTP/1.1\r\n\r\n"])),
    ("million-headers", lambda n: request(n, A, b"GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n",
                                          [b"X-A: 1\r\n" * 8192] * 123 + [b"\r\n"])),
    ("put-300MB", lambda n: request(n, A, head("PUT", "/IndexPage", "Content-Length: %d" % (300 * MB)),
                                    repeated(FIELDS, 300 * MB))),
    ("patch-300MB", lambda n: request(n, A, head("PATCH", "/IndexPage", "Content-Length: %d" % (300 * MB)),
                                      repeated(FIELDS, 300 * MB))),
    ("two-lengths", lambda n: request(n, A, head("POST", "/IndexPage", FORM, "Content-Length: 5",
                                                 "Content-Length: 6") + b"f=1&f=")),
    ("length-and-chunked", lambda n: request(n, A, head("POST", "/IndexPage", FORM, "Content-Length: 5",
                                                        "Transfer-Encoding: chunked") +
                                             b"5\r\nf=1&f\r\n0\r\n\r\nGET /hidden HTTP/1.1\r\nHost: x\r\n\r\n")),
    ("gzip-chunked", lambda n: request(n, A, head("POST", "/IndexPage", FORM, "Transfer-Encoding: gzip, chunked") +
                                       b"5\r\nf=1&f\r\n0\r\n\r\n")),
    ("length-minus-1", lambda n: request(n, A, head("POST", "/IndexPage", FORM, "Content-Length: -1"))),
    ("length-2^64", lambda n: request(n, A, head("POST", "/IndexPage", FORM,
                                                 "Content-Length: 18446744073709551616"))),
    ("length-5abc", lambda n: request(n, A, head("POST", "/IndexPage", FORM, "Content-Length: 5abc") +
                                      b"f=1&f")),
    ("burst-then-trickle", lambda n: burst_then_trickle(n, B)),
    ("stalled-tls-a", lambda n: stalled_handshakes(n, A, 40)),
    ("stalled-tls-b", lambda n: stalled_handshakes(n, B, 40)),
    ("chunked-200MB", lambda n: request(n, B, head("POST", "/UpdateINV", FORM, "Transfer-Encoding: chunked",
                                                   *SESSION), chunked(FIELDS, 200 * MB))),
    ("lengthless-200MB", lambda n: request(n, B, head("POST", "/UpdateINV", FORM, *SESSION),
                                           repeated(FIELDS, 200 * MB), last=True)),
]
# Eight anonymous posts of 42 MB, and twenty slow posts: a byte each time the server has
# waited longer than it waits for a body's next bytes.
cases += [("anonymous-42MB-%d" % i, lambda n: request(n, A, head("POST", "/UpdateINV", FORM,
                                                                 "Content-Length: %d" % (42 * MB)),
                                                      repeated(FIELDS, 42 * MB))) for i in range(8)]
cases += [("slow-%d" % i, lambda n: request(n, B, head("POST", "/UpdateINV", FORM, "Content-Length: 100",
                                                      *SESSION), [b"f"] * 100, pause=body_seconds + 1,
                                            wait=body_seconds + 10)) for i in range(20)]
threads = [threading.Thread(target=run, args=(name,)) for name, run in cases]
for t in threads:
    t.start()
for t in threads:
    t.join()
