#!/usr/bin/env python3
# SPDX-License-Identifier: Apache-2.0
"""Times whole programs, each a fresh JVM, for ./run-benchmarks' loader section.

Every program runs once per round, every JDK's in one fixed order (A B C ... A B C ...), untimed
warm-up rounds first; each run is timed from outside, start to exit, so what the JVM does at exit
counts. Each program also reports how long its first call took inside the JVM and when it
returned (System.nanoTime, CLOCK_MONOTONIC on Linux like time.monotonic_ns here), which splits
off the time from there to the process's exit. Prints one Markdown table: each program's median
and interquartile range, and what it adds over the plain load of the same library started the
same way (same JDK, class path or module path, lambda first or not, AOT cache or not) in the same
rounds.

  measure.py --work DIR --caches DIR --cpus LIST --runs N --warmup N --classes JAR --modules JAR
             --jar JAR --baseline-jar JAR --library FILE --jdk NAME=HOME... --aot-jdk NAME
             --peer NAME=JAR=CLASS...

Each program's XDG_CACHE_HOME is a folder of its own right in --caches, a short path (the run
gives one in /tmp): the warm start reads every directory of the cache's path, and a user's
~/.cache/wpapsk is five names deep, not the dozen of a build tree.
"""
import argparse
import hashlib
import itertools
import os
import shutil
import statistics
import subprocess
import sys
import time

KEY = 'F42C6FC52DF0EBEF9EBB4B90B38A5F902E83FE1B135A70E23AED762E9710A12E'  # IEEE 802.11i: "password", "IEEE"
WARM_TARGET = 5.0
EMPTY_TARGET = 30.0
MAIN = 'bench.derive.DeriveOneKey'
MODULE = 'com.tavix.pelmot.wpapsk'
BASELINE = 'plain System.load'
OURS = 'wpapsk (this jar)'


class Start:
    """How a program is started: class path or module path, a lambda first or not, an AOT cache or not."""

    def __init__(self, module_path=False, lambda_first=False, aot=False):
        self.module_path, self.lambda_first, self.aot = module_path, lambda_first, aot

    def __str__(self):
        text = 'module path' if self.module_path else 'class path'
        if self.lambda_first:
            text += ', lambda first'
        if self.aot:
            text += ', AOT cache'
        return text

    def key(self):
        return self.module_path, self.lambda_first, self.aot


class Program:
    """One program in one JDK: how to start it, and what each run needs before it starts."""

    def __init__(self, jdk, name, state, start, java, work, cache, classes, jar, main=MAIN, modules=None,
                 fresh_cache=False, extra=(), check=None):
        self.jdk, self.name, self.state, self.start, self.check = jdk, name, state, start, check
        self.root = work
        self.tmp = os.path.join(work, 'tmp')
        self.xdg = cache
        self.fresh_cache = fresh_cache
        if start.module_path:
            where = ['--enable-native-access=' + MODULE, '-p', f'{modules}:{jar}', '-m', f'bench.derive/{main}']
        else:
            where = ['--enable-native-access=ALL-UNNAMED', '-cp', f'{classes}:{jar}', main]
        self.options = [java, '-Djava.io.tmpdir=' + self.tmp, *extra]
        self.where = where + (['lambda'] if start.lambda_first else [])
        self.aot = os.path.join(work, 'app.aot') if start.aot else None
        self.wall, self.call, self.exit = [], [], []
        for d in (self.tmp, self.xdg):
            os.makedirs(d, mode=0o700, exist_ok=True)

    def command(self, aot_options=None):
        if aot_options is None:
            aot_options = ['-XX:AOTMode=on', '-XX:AOTCache=' + self.aot] if self.aot else []
        return [*self.options, *aot_options, *self.where]

    def train(self, cpus):
        """JEP 483/514: one training run that writes the program's AOT cache (JDK 25)."""
        if self.aot:
            self.execute(cpus, self.command(['-XX:AOTCacheOutput=' + self.aot]), record=False)

    def run(self, cpus, record):
        self.execute(cpus, self.command(), record)

    def execute(self, cpus, java_command, record):
        if self.fresh_cache:
            shutil.rmtree(self.xdg)
            os.mkdir(self.xdg, 0o700)
        env = dict(os.environ, XDG_CACHE_HOME=self.xdg)
        command = ['taskset', '-c', cpus, *java_command]
        start = time.monotonic_ns()
        done = subprocess.run(command, env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                              stderr=subprocess.PIPE, text=True)
        end = time.monotonic_ns()
        report = [line.split() for line in done.stderr.splitlines() if line.startswith('loader-bench ')]
        if done.returncode != 0 or len(report) != 1 or (self.check and report[0][3] != self.check):
            sys.exit(f'loader benchmark: {self.name} ({self.state}, {self.start}) failed, exit {done.returncode}:\n'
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
    p.add_argument('--caches', required=True, help='a short path for the programs\' cache folders')
    p.add_argument('--cpus', required=True)
    p.add_argument('--runs', type=int, default=51)
    p.add_argument('--warmup', type=int, default=3)
    p.add_argument('--classes', required=True, help='bench.derive and the peers, for the class path')
    p.add_argument('--modules', required=True, help='the module bench.derive, for the module path')
    p.add_argument('--jar', required=True)
    p.add_argument('--baseline-jar', required=True)
    p.add_argument('--library', required=True)
    p.add_argument('--jdk', action='append', required=True, help='NAME=HOME')
    p.add_argument('--aot-jdk', action='append', default=[], help='NAME of a --jdk that gets the AOT cache rows')
    p.add_argument('--peer', action='append', default=[], help='NAME=JAR=CLASS')
    a = p.parse_args()

    programs = []
    caches = itertools.count(1)
    for named_jdk in a.jdk:
        jdk_name, home = named_jdk.split('=', 1)
        java = os.path.join(home, 'bin', 'java')
        label = jvm_label(home)
        work = os.path.join(a.work, jdk_name)

        def program(name, state, start, jar, **kw):
            folder = f'{name}-{state}-{start}'.replace(' ', '-').replace(',', '').replace('(', '').replace(')', '')
            cache = os.path.join(a.caches, str(next(caches)))
            return Program(label, name, state, start, java, os.path.join(work, folder), cache, a.classes, jar,
                           modules=a.modules, **kw)

        starts = [Start(module_path=m, lambda_first=l) for m in (False, True) for l in (False, True)]
        if jdk_name in a.aot_jdk:
            starts.append(Start(aot=True))
        for start in starts:
            programs.append(program(BASELINE, 'file on disk', start, a.baseline_jar, check=KEY,
                                    extra=['-Dwpapsk.bench.library=' + a.library]))
            programs.append(program(OURS, 'warm cache', start, a.jar, check=KEY))
            programs.append(program(OURS, 'empty cache', start, a.jar, check=KEY, fresh_cache=True))
        # Each peer (class path, no lambda) runs once; if that leaves a file behind (a cache it
        # reuses), it is measured both with that cache and with an empty one, else once ("no
        # cache": it extracts every run).
        for peer in a.peer:
            name, jar, main_class = peer.split('=')
            first = program(name, 'probe', Start(), jar, main=main_class)
            first.run(a.cpus, record=False)
            if first.leaves_files():
                programs.append(program(name, 'warm cache', Start(), jar, main=main_class))
                programs.append(program(name, 'empty cache', Start(), jar, main=main_class, fresh_cache=True))
            else:
                programs.append(program(name, 'no cache: extracts every run', Start(), jar, main=main_class))
            shutil.rmtree(first.root)
            shutil.rmtree(first.xdg)

    for prog in programs:
        prog.train(a.cpus)
    started = time.monotonic()
    for r in range(a.warmup + a.runs):
        for prog in programs:
            prog.run(a.cpus, record=r >= a.warmup)
    print(f'loader benchmark: {len(programs)} programs x {a.warmup}+{a.runs} runs '
          f'in {time.monotonic() - started:.0f} s', file=sys.stderr)

    with open(a.jar, 'rb') as f:
        jar_sha = hashlib.sha256(f.read()).hexdigest()[:16]
    print(f"Whole programs, each a fresh JVM started and timed to its exit: one call that loads the "
          f"native code (for ours, one key), then exit. {a.runs} runs each after {a.warmup} warm-up rounds, "
          f"every JDK's programs interleaved in one round, pinned to CPUs {a.cpus} with taskset. "
          f"Jar: {a.jar} (SHA-256 {jar_sha}...). *Started*: on the class path or the module path "
          f"(then as the named module, with native access granted to it), with a lambda run before "
          f"the call or not, with an AOT cache of its own (-XX:AOTCache, made by one training run "
          f"with -XX:AOTCacheOutput) or not. Milliseconds: median [interquartile range]; *added* is the "
          f"program's median minus that of the plain load started the same way in the same JVM "
          f"[interquartile range of the per-round differences]; *first call* is timed inside the JVM "
          f"from just before the call to its return, *to exit* from there to the process's end (the "
          f"rest is the JVM's start up to main, and the lambda).\n")
    print('| JVM | started | program | cache | whole program, ms | added, ms | target | first call, ms | added | '
          'to exit, ms | added |')
    print('|---|---|---|---|---|---|---|---|---|---|---|')
    baselines = {(prog.jdk, prog.start.key()): prog for prog in programs if prog.name == BASELINE}
    for prog in programs:
        base = baselines[(prog.jdk, prog.start.key())]
        _, base_wall, _ = quartiles(base.wall)
        base_call = statistics.median(base.call)
        base_exit = statistics.median(base.exit)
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
        if prog.name == OURS:
            limit = WARM_TARGET if prog.state == 'warm cache' else EMPTY_TARGET
            target = f"≤ +{limit:.0f}: **{'met' if mid - base_wall <= limit else 'missed'}**"
        print(f'| {prog.jdk} | {prog.start} | {prog.name} | {prog.state} | {mid:.1f} [{lo:.1f}-{hi:.1f}] | {added} | '
              f'{target} | {call:.1f} | {call_added} | {exit_:.1f} | {exit_added} |')


if __name__ == '__main__':
    main()
