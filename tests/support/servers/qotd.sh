#!/bin/sh
# A quote-of-the-day service for xinetd (TCP port 17): the quotation as it is stored, bare line feeds and
# all, then the connection closes.
exec cat "$(dirname "$0")/qotd.txt"
