#!/usr/bin/env python3
"""Writes seed inputs for the reply fuzzers from an emulator transcript
(the tab-separated file the emulated printer writes): each call's reply
becomes one answer of the fuzzing monitor, in the order the tool asked.
Usage: make_seeds.py <transcript.tsv> <corpus folder of tool_replies>"""
import os
import re
import sys


def unescape(text):
    return re.sub(rb"\\x([0-9A-F]{2})", lambda m: bytes([int(m.group(1), 16)]),
                  text.encode("latin-1"))


def answer(reply, ok=True):
    """One answer: flags 0x01 (a length prefix of the payload's own length),
    the payload length in two bytes, the payload; 0x10 makes it a failure."""
    payload = reply[8:] if len(reply) >= 8 else b""
    flags = 0x01 if ok else 0x11
    return bytes([flags, len(payload) >> 8, len(payload) & 0xFF]) + payload


def main():
    if len(sys.argv) < 3:
        sys.stderr.write("usage: make_seeds.py <transcript.tsv> <corpus folder of tool_replies>\n")
        sys.exit(2)
    transcript, folder = sys.argv[1], sys.argv[2]
    answers = []
    with open(transcript, encoding="latin-1") as f:
        for line in f:
            fields = line.rstrip("\n").split("\t")
            if len(fields) < 7:
                continue
            answers.append(answer(unescape(fields[6]), fields[3] != "0"))
    for target, name in ((b"\x00", "healthy_hr70"), (b"\x01", "healthy_hr30")):
        with open(os.path.join(folder, name), "wb") as out:
            out.write(target + b"".join(answers))
    # The same run with the printer gone half way through.
    with open(os.path.join(folder, "vanishing"), "wb") as out:
        out.write(b"\x00" + b"".join(answers[: len(answers) // 2]))


if __name__ == "__main__":
    main()
