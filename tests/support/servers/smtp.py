# aiosmtpd as a mail server for the tests: python3 smtp.py ADDRESS PORT IDLE_SECONDS
# Greets as "220 lp.test Linkprober test server"; drops a client that sends no command for IDLE_SECONDS.
import asyncio
import sys

from aiosmtpd.handlers import Sink
from aiosmtpd.smtp import SMTP

address, port, idle = sys.argv[1], int(sys.argv[2]), float(sys.argv[3])
loop = asyncio.new_event_loop()
asyncio.set_event_loop(loop)
server = loop.run_until_complete(
    loop.create_server(lambda: SMTP(Sink(), hostname="lp.test", ident="Linkprober test server", timeout=idle),
                       address, port))
loop.run_forever()
