#!/usr/bin/python3
"""Hostile posts at a portal from one client address of their own (127.0.0.2), each on a
connection of its own, sent until the portal answers:

burst: eight posts with no session of small fields as large as the site takes, and with
       the session given: a chunked post of 200 MB, a post of 200 MB with no length and a
       multipart post of small parts as large as the site takes, all at once;
slow:  then twenty posts sent a byte a second, all at once.

Prints a line for each post: "burst N STATUS" or "slow N STATUS SECONDS" (STATUS 0: the
connection closed, or the wait ended, with no answer).

Usage: post_flood.py PORT COOKIE TOKEN MOST_BYTES
"""
import select
import socket
import sys
import threading
import time

port, cookie, token, most = int(sys.argv[1]), sys.argv[2], sys.argv[3], int(sys.argv[4])
FROM = "127.0.0.2"
MB = 1024 * 1024
BOUNDARY = "vokpostflood"
FIELDS = b"f=1&" * (16 * 1024)
PART = ("--" + BOUNDARY + "\r\nContent-Disposition: form-data; name=\"f\"\r\n\r\n1\r\n").encode()
PARTS = PART * (64 * 1024 // len(PART))


printing = threading.Lock()


def say(*words):
    """One whole line at a time: the posts' threads print at once."""
    with printing:
        sys.stdout.write(" ".join(str(w) for w in words) + "\n")
        sys.stdout.flush()


def connect():
    s = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    s.bind((FROM, 0))
    s.connect(("127.0.0.1", port))
    return s


def head(content_type, length=None, chunked=False, with_session=False):
    h = "POST /UpdateINV HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: " + content_type + "\r\n"
    if length is not None:
        h += "Content-Length: %d\r\n" % length
    if chunked:
        h += "Transfer-Encoding: chunked\r\n"
    if with_session:
        h += "Cookie: " + cookie + "\r\nX-Vok-Token: " + token + "\r\n"
    return (h + "\r\n").encode()


def pieces(block, total, chunked=False):
    sent = 0
    while sent < total:
        piece = block[:min(len(block), total - sent)]
        sent += len(piece)
        yield (b"%x\r\n" % len(piece) + piece + b"\r\n") if chunked else piece
    if chunked:
        yield b"0\r\n\r\n"


def send_until_answered(s, data):
    """Sends each piece unless the portal answers (or closes) first: False then."""
    s.setblocking(False)
    for piece in data:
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
    return True


def answer(s, wait):
    s.setblocking(True)
    s.settimeout(wait)
    got = b""
    need = None
    try:
        while need is None or len(got) < need:
            data = s.recv(65536)
            if not data:
                break
            got += data
            end = got.find(b"\r\n\r\n")
            if need is None and end >= 0:
                length = 0
                for line in got[:end].split(b"\r\n")[1:]:
                    name, _, value = line.partition(b":")
                    if name.strip().lower() == b"content-length":
                        length = int(value)
                need = end + 4 + length
    except OSError:
        pass
    if need is None or len(got) < need or not got.startswith(b"HTTP/1.1 "):
        return 0
    return int(got[9:12])


def post(name, first, body, end_sending=False):
    s = connect()
    try:
        if send_until_answered(s, [first]) and send_until_answered(s, body) and end_sending:
            s.shutdown(socket.SHUT_WR)
        say(name, answer(s, 30))
    finally:
        s.close()


def slow(n):
    s = connect()
    start = time.monotonic()
    try:
        send_until_answered(s, [head("application/x-www-form-urlencoded", 100)])
        while time.monotonic() - start < 60 and send_until_answered(s, [b"f"]):
            time.sleep(1)
        status = answer(s, 5)
        say("slow", n, status, int(time.monotonic() - start))
    finally:
        s.close()


def run_all(threads):
    for t in threads:
        t.start()
    for t in threads:
        t.join()


form = "application/x-www-form-urlencoded"
burst = [threading.Thread(target=post, args=("burst %d" % i, head(form, most), pieces(FIELDS, most)))
         for i in range(8)]
burst.append(threading.Thread(target=post, args=("burst 8", head(form, chunked=True, with_session=True),
                                                 pieces(FIELDS, 200 * MB, chunked=True))))
burst.append(threading.Thread(target=post, args=("burst 9", head(form, with_session=True),
                                                 pieces(FIELDS, 200 * MB), True)))
burst.append(threading.Thread(target=post, args=(
    "burst 10", head("multipart/form-data; boundary=" + BOUNDARY, most, with_session=True), pieces(PARTS, most))))
run_all(burst)

run_all([threading.Thread(target=slow, args=(i,)) for i in range(20)])
