"""SMTP server on loopback for the mail tests.

Keeps every message it accepts in a maildir (with the envelope in X-MailFrom and
X-RcptTo headers, as aiosmtpd's Mailbox handler adds them) and refuses recipients in
the domain refused.test with a 550 answer, so that tests can see a server's refusal.

    /usr/bin/python3 smtp_sink.py PORT MAILDIR
"""
import os
import sys

from aiosmtpd.handlers import Mailbox


class RefusingMailbox(Mailbox):
    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        if address.lower().endswith("@refused.test"):
            return "550 5.1.1 <%s>: Recipient address rejected: User unknown" % address
        envelope.rcpt_tos.append(address)
        return "250 OK"


if __name__ == "__main__":
    sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
    from aiosmtpd.main import main

    port, maildir = sys.argv[1], sys.argv[2]
    main(["-n", "-l", "127.0.0.1:" + port, "-c", "smtp_sink.RefusingMailbox", maildir])
