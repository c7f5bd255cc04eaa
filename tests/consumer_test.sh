#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# A user's Maven project (java/consumer/) against the jar in the build's local
# repository, its tests forked into the given JVM:
#   tests/consumer_test.sh <mvn> <local repository> <version> <build directory> <java> <cache home> [quick]
# Surefire runs the tests on the module path and on the class path, both over
# its TCP channel, and (unless quick: an emulated JVM is slow to fork) once
# more over its default channel, the forked JVM's standard output. Passes when
# the build does, the library's trace lines reach Maven's console, the default
# channel alone is reported corrupted (with its .dumpstream file holding a
# trace line), and nothing else warns.
set -uo pipefail
mvn=$1 repository=$2 version=$3 build=$4 java=$5 cache=$6 quick=${7:-}
pom=$(cd "$(dirname "$0")/../java/consumer" && pwd)/pom.xml
log=$build.log
rm -rf "$build"
mkdir -p "$(dirname "$build")"
"$mvn" -B --no-transfer-progress -Dstyle.color=never -f "$pom" -Dmaven.repo.local="$repository" -Dwpapsk.version="$version" \
    -Dconsumer.buildDirectory="$build" -Dconsumer.jvm="$java" -Dconsumer.cache="$cache" \
    -Dconsumer.skipStdoutChannel="$([ "$quick" = quick ] && echo true || echo false)" verify >"$log" 2>&1
status=$?
problems=()
[ $status -eq 0 ] || problems+=("maven exited with $status")
trace='PBKDF2: calling matrixHmacSha1 with digest: 4945454500000001'
grep -qx "$trace" "$log" || problems+=("no trace line on Maven's console")
corrupted="[WARNING] Corrupted channel by directly writing to native stream in forked JVM 1. See FAQ web page and the dump file $build/surefire-reports-stdout-channel/"
# From the build on: Maven's own JVM may warn about itself first (JDK 24+ on sun.misc.Unsafe).
warnings=$(sed -n '/Scanning for projects/,$p' "$log" | grep 'WARNING' | grep -vF "$corrupted")
[ -z "$warnings" ] || problems+=("warnings: $warnings")
dumps=$(cd "$build" 2>/dev/null && find . -name '*.dumpstream' | sort)
if [ "$quick" = quick ]; then
    [ -z "$dumps" ] || problems+=("dump files: '$dumps'")
else
    grep -qF "$corrupted" "$log" || problems+=("the default channel was not reported corrupted")
    if [ "$(dirname "$dumps")" != ./surefire-reports-stdout-channel ] ||
        ! grep -qF "Corrupted channel by directly writing to native stream in forked JVM 1. Stream '$trace'." "$build/$dumps"; then
        problems+=("dump files: '$dumps'")
    fi
fi
if [ ${#problems[@]} -ne 0 ]; then
    printf 'FAIL %s\n' "${problems[@]}"
    grep -v '^\[INFO\] *$' "$log" | tail -n 60
    exit 1
fi
grep -E '^\[INFO\] (--- maven-surefire|Tests run:)' "$log"
echo "consumer ($java): passed"
