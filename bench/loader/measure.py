#!/usr/bin/env python3
# SPDX-License-Identifier: Apache-2.0
"""Times whole programs, each a fresh JVM, for ./run-benchmarks' loader section.

Per JDK, every program runs once per round in a fixed order (A B C ... A B C ...), untimed
warm-up rounds first; each run is timed from outside, start to exit, so what the JVM does at
exit counts. Each program also reports how long its first call took inside the JVM and when it
returned (System.nanoTime, CLOCK_MONOTONIC on Linux like time.monotonic_ns here), which splits
off the time from there to the process's exit. Prints one Markdown table: each program's median
and interquartile range, and what it adds over the plain load of the same library measured in
the same rounds.

  measure.py --work DIR --cpus LIST --runs N --warmup N --classes DIR --jar JAR
             --baseline-jar JAR --library FILE --jdk NAME=HOME... --peer NAME=JAR=CLASS...
"""
import argparse
import hashlib
import os
import shutil
import statistics
import subprocess
import sys
import time

KEY = 'F42C6FC52DF0EBEF9EBB4B90B38A5F902E83FE1B135A70E23AED762E9710A12E'  # IEEE 802.11i: "password", "IEEE"
WARM_TARGET = 5.0
EMPTY_TARGET = 30.0


class Program:
    """One program in one JDK: how to start it, and what each run needs before it starts."""

    def __init__(self, name, state, java, classpath, main, work, fresh_cache=False, extra=(), check=None):
        self.name, self.state, self.main, self.check = name, state, main, check
        self.root = work
        self.tmp = os.path.join(work, 'tmp')
        self.xdg = os.path.join(work, 'cache')
        self.fresh_cache = fresh_cache
        self.command = [java, '--enable-native-access=ALL-UNNAMED', '-Djava.io.tmpdir=' + self.tmp, *extra,
                        '-cp', classpath, main]
        self.wall, self.call, self.exit = [], [], []
        for d in (self.tmp, self.xdg):
            os.makedirs(d, exist_ok=True)

    def run(self, cpus, record):
        if self.fresh_cache:
            shutil.rmtree(self.xdg)
            os.mkdir(self.xdg)
        env = dict(os.environ, XDG_CACHE_HOME=self.xdg)
        command = ['taskset', '-c', cpus, *self.command]
        start = time.monotonic_ns()
        done = subprocess.run(command, env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                              stderr=subprocess.PIPE, text=True)
        end = time.monotonic_ns()
        report = [line.split() for line in done.stderr.splitlines() if line.startswith('loader-bench ')]
        if done.returncode != 0 or len(report) != 1 or (self.check and report[0][3] != self.check):
            sys.exit(f'loader benchmark: {self.name} ({self.state}) failed, exit {done.returncode}:\n'
                     f'{" ".join(command)}\n{done.stderr}')
        if record:
            self.wall.append((end - start) / 1e6)
            self.call.append(float(report[0][1]))
            self.exit.append((end - int(report[0][2])) / 1e6)

    def leaves_files(self):
        """True if a run left a regular file behind in its temporary or cache directory: a cache."""
        for d in (self.tmp, self.xdg):
            for _, _, files in os.walk(d):
                if files:
                    return True
        return False


def quartiles(values):
    q = statistics.quantiles(values, n=4, method='inclusive')
    return q[0], statistics.median(values), q[2]


def release(home, field):
    with open(os.path.join(home, 'release')) as f:
        for line in f:
            if line.startswith(field + '='):
                return line.split('=', 1)[1].strip().strip('"')
    return '?'


def jvm_label(home):
    named = release(home, 'IMPLEMENTOR_VERSION')
    return named if named != '?' else f"OpenJDK {release(home, 'JAVA_VERSION')} ({release(home, 'IMPLEMENTOR')})"


def main():
    p = argparse.ArgumentParser()
    p.add_argument('--work', required=True)
    p.add_argument('--cpus', required=True)
    p.add_argument('--runs', type=int, default=31)
    p.add_argument('--warmup', type=int, default=3)
    p.add_argument('--classes', required=True)
    p.add_argument('--jar', required=True)
    p.add_argument('--baseline-jar', required=True)
    p.add_argument('--library', required=True)
    p.add_argument('--jdk', action='append', required=True, help='NAME=HOME')
    p.add_argument('--peer', action='append', default=[], help='NAME=JAR=CLASS')
    a = p.parse_args()

    rows = []
    for named_jdk in a.jdk:
        jdk_name, home = named_jdk.split('=', 1)
        java = os.path.join(home, 'bin', 'java')
        label = jvm_label(home)
        work = os.path.join(a.work, jdk_name)

        def program(name, state, classpath, main, **kw):
            return Program(name, state, java, f'{a.classes}:{classpath}', main,
                           os.path.join(work, f'{name}-{state}'.replace(' ', '-')), **kw)

        baseline = program('plain System.load', 'file on disk', a.baseline_jar, 'DeriveOneKey', check=KEY,
                           extra=['-Dwpapsk.bench.library=' + a.library])
        programs = [baseline,
                    program('wpapsk (this jar)', 'warm cache', a.jar, 'DeriveOneKey', check=KEY),
                    program('wpapsk (this jar)', 'empty cache', a.jar, 'DeriveOneKey', check=KEY, fresh_cache=True)]
        # Each peer runs once; if that leaves a file behind (a cache it reuses), it is measured
        # both with that cache and with an empty one, else once ("no cache": it extracts every run).
        for peer in a.peer:
            name, jar, main_class = peer.split('=')
            first = program(name, 'probe', jar, main_class)
            first.run(a.cpus, record=False)
            if first.leaves_files():
                programs.append(program(name, 'warm cache', jar, main_class))
                programs.append(program(name, 'empty cache', jar, main_class, fresh_cache=True))
            else:
                programs.append(program(name, 'no cache: extracts every run', jar, main_class))
            shutil.rmtree(first.root)

        started = time.monotonic()
        for r in range(a.warmup + a.runs):
            for prog in programs:
                prog.run(a.cpus, record=r >= a.warmup)
        print(f'loader benchmark: {label}: {len(programs)} programs x {a.warmup}+{a.runs} runs '
              f'in {time.monotonic() - started:.0f} s', file=sys.stderr)
        rows.append((label, programs))

    with open(a.jar, 'rb') as f:
        jar_sha = hashlib.sha256(f.read()).hexdigest()[:16]
    print(f"Whole programs, each a fresh JVM started and timed to its exit: one call that loads the "
          f"native code (for ours, one key), then exit. {a.runs} runs each after {a.warmup} warm-up rounds, "
          f"interleaved, pinned to CPUs {a.cpus} with taskset. Jar: {a.jar} (SHA-256 {jar_sha}...). "
          f"Milliseconds: median [interquartile range]; *added* is the program's median minus the plain "
          f"load's in the same JVM [interquartile range of the per-round differences]; *first call* is "
          f"timed inside the JVM from main's start to the call's return, *to exit* from there to the "
          f"process's end (the rest is the JVM's start up to main).\n")
    print('| JVM | program | cache | whole program, ms | added, ms | target | first call, ms | added | '
          'to exit, ms | added |')
    print('|---|---|---|---|---|---|---|---|---|---|')
    for label, programs in rows:
        base = programs[0]
        _, base_wall, _ = quartiles(base.wall)
        base_call = statistics.median(base.call)
        base_exit = statistics.median(base.exit)
        for prog in programs:
            lo, mid, hi = quartiles(prog.wall)
            call, exit_ = statistics.median(prog.call), statistics.median(prog.exit)
            if prog is base:
                added = call_added = exit_added = '(baseline)'
            else:
                d_lo, _, d_hi = quartiles([x - y for x, y in zip(prog.wall, base.wall)])
                added = f'{mid - base_wall:+.1f} [{d_lo:+.1f}, {d_hi:+.1f}]'
                call_added = f'{call - base_call:+.1f}'
                exit_added = f'{exit_ - base_exit:+.1f}'
            target = ''
            if prog.name.startswith('wpapsk'):
                limit = WARM_TARGET if prog.state == 'warm cache' else EMPTY_TARGET
                target = f"≤ +{limit:.0f}: **{'met' if mid - base_wall <= limit else 'missed'}**"
            print(f'| {label} | {prog.name} | {prog.state} | {mid:.1f} [{lo:.1f}-{hi:.1f}] | {added} | {target} | '
                  f'{call:.1f} | {call_added} | {exit_:.1f} | {exit_added} |')


if __name__ == '__main__':
    main()
