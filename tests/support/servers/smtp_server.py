#!/usr/bin/python3
"""An SMTP server for tests: aiosmtpd on each ADDRESS:PORT given, in the foreground until SIGTERM.

The mailboxes given with --user exist: VRFY of one gets 250, of anything else 252 (RFC 5321 3.5.3: cannot
verify, will try); RCPT TO any other mailbox gets 550. Nothing is delivered.
"""
import argparse
import signal
import threading

from aiosmtpd.controller import Controller


class Handler:
    def __init__(self, users):
        self.users = {user.lower() for user in users}

    async def handle_VRFY(self, server, session, envelope, address):
        if address.lower() in self.users:
            return "250 <%s>" % address
        return "252 Cannot VRFY user, but will accept message and attempt delivery"

    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        if address.lower() not in self.users:
            return "550 5.1.1 <%s>: Recipient address rejected: User unknown" % address
        envelope.rcpt_tos.append(address)
        return "250 OK"

    async def handle_DATA(self, server, session, envelope):
        return "554 5.7.1 Nothing is delivered here"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--user", action="append", default=[])
    parser.add_argument("listen", nargs="+", help="ADDRESS:PORT")
    args = parser.parse_args()
    handler = Handler(args.user)
    controllers = []
    for listen in args.listen:
        address, port = listen.rsplit(":", 1)
        controller = Controller(handler, hostname=address, port=int(port), ready_timeout=10)
        controller.start()
        controllers.append(controller)
    stop = threading.Event()
    signal.signal(signal.SIGTERM, lambda *_: stop.set())
    signal.signal(signal.SIGINT, lambda *_: stop.set())
    while not stop.wait(0.5):
        pass
    for controller in controllers:
        controller.stop()


if __name__ == "__main__":
    main()
