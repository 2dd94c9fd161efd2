#!/usr/bin/env python3
"""line_buffered_orca.py ORCA ARGUMENT...

Runs the orca program with ARGUMENTs, its --debug-file written a line at a
time. Orca writes that log through Python's block buffer, so that a line it
has spoken can sit unwritten until more comes; the journey waits for each
spoken line in that log.
"""

import builtins
import runpy
import sys

transcript = sys.argv[sys.argv.index("--debug-file") + 1]
plain_open = builtins.open


def open_line_buffered(file, mode="r", *args, **kwargs):
    if file == transcript and "w" in mode:
        return plain_open(file, mode, buffering=1)
    return plain_open(file, mode, *args, **kwargs)


builtins.open = open_line_buffered
sys.argv = sys.argv[1:]
runpy.run_path(sys.argv[0], run_name="__main__")
