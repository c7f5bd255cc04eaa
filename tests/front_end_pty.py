#!/usr/bin/env python3
# SPDX-License-Identifier: Apache-2.0
"""The front end with a pass-phrase typed at a pseudo-terminal, as a person runs it.

    tests/front_end_pty.py <wpa-psk wrapper> <directory with wpapsk.jar and the library> <java>

Each case starts a shell command on a new pseudo-terminal (its controlling
terminal and standard input), waits for the prompt, types, and then checks
what the screen showed, what reached the file behind standard output, the exit
status, and that the terminal's echo is back on afterwards. Expected keys come
from wpa_passphrase. Prints one ok/FAIL line per case and a summary; the exit
status is the number of failures.
"""
import os
import pty
import select
import hashlib
import signal
import subprocess
import sys
import tempfile
import termios
import time

WRAPPER, BIN, JAVA = sys.argv[1], sys.argv[2], sys.argv[3]
PROMPT = b"Pass-phrase for "
TIMEOUT = 60
PROMPT_TIMEOUT = 20


def wpa_passphrase(ssid, passphrase):
    out = subprocess.run(["wpa_passphrase", ssid, passphrase], check=True, capture_output=True).stdout
    for line in out.decode().splitlines():
        line = line.strip()
        if line.startswith("psk="):
            return line[4:].upper()
    raise RuntimeError("no psk from wpa_passphrase")


IEEE = wpa_passphrase("IEEE", "password")
UMLAUTS = wpa_passphrase("IEEE", "pässwörd")
DASH_H = wpa_passphrase("-h", "password")
# An SSID that sets the window title and clears the screen when written raw.
ESCAPES = b"\x1b]0;owned\x07\x1b[2Jnet"
ESCAPES_KEY = hashlib.pbkdf2_hmac("sha1", b"password", ESCAPES, 4096, 32).hex().upper()


def echo_on(fd):
    return bool(termios.tcgetattr(fd)[3] & termios.ECHO)


def run(command, typed, work):
    """Runs `command` under bash on a new terminal; returns (status, screen, echo while prompting, echo after)."""
    env = dict(os.environ, WPA=WRAPPER, WPA_BIN=BIN, JAVA=JAVA, OUT=os.path.join(work, "out"), ERR=os.path.join(work, "err"))
    pid, fd = pty.fork()
    if pid == 0:
        os.execvpe("bash", ["bash", "-c", command], env)
    screen = b""
    echo_at_prompt = None
    deadline = time.monotonic() + TIMEOUT
    type_anyway = time.monotonic() + PROMPT_TIMEOUT
    while True:
        if time.monotonic() > deadline:
            os.kill(pid, signal.SIGKILL)
            screen += b"<timed out>"
            break
        if echo_at_prompt is None and time.monotonic() > type_anyway:
            # No prompt (a front end that reads without one): type all the same.
            echo_at_prompt = echo_on(fd)
            os.write(fd, typed)
        ready, _, _ = select.select([fd], [], [], 0.2)
        if not ready:
            continue
        try:
            chunk = os.read(fd, 4096)
        except OSError:  # EIO: every process on the terminal has gone
            break
        if not chunk:
            break
        screen += chunk
        if echo_at_prompt is None and PROMPT in screen and screen.rstrip().endswith(b":"):
            echo_at_prompt = echo_on(fd)
            os.write(fd, typed)
    _, wait_status = os.waitpid(pid, 0)
    echo_after = echo_on(fd)
    os.close(fd)
    if os.WIFSIGNALED(wait_status):
        status = 128 + os.WTERMSIG(wait_status)
    else:
        status = os.WEXITSTATUS(wait_status)
    return status, screen, echo_at_prompt, echo_after


def read(path):
    try:
        with open(path, "rb") as f:
            return f.read()
    except FileNotFoundError:
        return b""


# name, command ($WPA, $JAVA, $OUT, $ERR), typed bytes, exit status, last line of $OUT (None: not checked),
# a text the screen must show (besides the prompt)[, a text it must not show]
CASES = [
    ("stdout_to_file", '"$WPA" IEEE > "$OUT"', b"password\r", 0, IEEE, None),
    ("stdout_to_pipe", '"$WPA" IEEE | cat > "$OUT"', b"password\r", 0, IEEE, None),
    ("command_substitution", 'KEY=$("$WPA" IEEE | tail -n 1); printf "%s\\n" "$KEY" > "$OUT"', b"password\r", 0,
     IEEE, None),
    ("stdout_and_stderr_to_files", '"$WPA" IEEE > "$OUT" 2> "$ERR"', b"password\r", 0, IEEE, None),
    ("stdout_to_terminal", '"$WPA" IEEE', b"password\r", 0, None, IEEE.encode()),
    ("jar_stdout_to_pipe", '"$JAVA" -Djava.library.path="${WPA_BIN}" -jar "${WPA_BIN}/wpapsk.jar" IEEE | cat > "$OUT"',
     b"password\r", 0, IEEE, None),
    # The typed bytes are UTF-8 whatever the locale says, as on a pipe.
    ("utf8_typed_in_c_locale", 'LC_ALL=C LANG= "$JAVA" -Djava.library.path="${WPA_BIN}" -jar "${WPA_BIN}/wpapsk.jar"'
     ' IEEE > "$OUT"', "pässwörd\r".encode(), 0, UMLAUTS, None),
    ("latin1_typed_refused", '"$WPA" IEEE > "$OUT"', b"p\xe4ssw\xf6rd\r", 2, "", b"not valid UTF-8"),
    ("input_ended", '"$WPA" IEEE > "$OUT"', b"\x04", 2, "", b"terminal input ended"),
    ("ctrl_c_restores_echo", '"$WPA" IEEE > "$OUT"', b"pass\x03", 130, "", None),
    # The SSID's escape sequences are shown escaped, never sent to the terminal; the key is the raw SSID's.
    ("ssid_escapes_shown_escaped", '"$WPA" $\'\\e]0;owned\\a\\e[2Jnet\' > "$OUT"', b"password\r", 0, ESCAPES_KEY,
     b"Pass-phrase for \\x1b]0;owned\\x07\\x1b[2Jnet: ", b"\x1b]0;owned"),
    ("ssid_dash_h_after_double_dash", '"$WPA" -- -h > "$OUT"', b"password\r", 0, DASH_H, b"Pass-phrase for -h: "),
]


def main():
    passed = failed = 0
    for name, command, typed, want_status, want_last, want_screen, *not_on_screen in CASES:
        with tempfile.TemporaryDirectory() as work:
            status, screen, echo_at_prompt, echo_after = run(command, typed, work)
            out = read(os.path.join(work, "out"))
        problems = []
        if status != want_status:
            problems.append("exit %d, expected %d" % (status, want_status))
        if PROMPT not in screen:
            problems.append("no prompt on the screen")
        if echo_at_prompt is not False:
            problems.append("echo was on at the prompt")
        if not echo_after:
            problems.append("echo is off afterwards")
        typed_text = typed.rstrip(b"\r\x03\x04")
        if typed_text and typed_text in screen:
            problems.append("the pass-phrase was shown")
        if want_screen is not None and want_screen not in screen:
            problems.append("the screen lacks %r" % want_screen)
        if not_on_screen and not_on_screen[0] in screen:
            problems.append("the screen shows %r" % not_on_screen[0])
        lines = out.decode("utf-8", "replace").splitlines()
        if want_last is not None and (lines[-1] if lines else "") != want_last:
            problems.append("last line of stdout %r, expected %r" % (lines[-1] if lines else "", want_last))
        if want_status != 0 and any(len(l) == 64 and all(c in "0123456789ABCDEF" for c in l) for l in lines):
            problems.append("a key was written")
        if problems:
            failed += 1
            print("FAIL pty_%s: %s" % (name, "; ".join(problems)))
            print("     screen: %r" % screen[:400])
        else:
            passed += 1
            print("ok   pty_%s" % name)
    print("pty: %d passed, %d failed" % (passed, failed))
    return failed


if __name__ == "__main__":
    sys.exit(main())
