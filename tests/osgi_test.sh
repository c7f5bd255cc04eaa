#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# The jar as an OSGi bundle, in Apache Felix and in Eclipse Equinox, each
# started in a fresh JVM of the given JDK through the standard launch API:
#   tests/osgi_test.sh <wpapsk jar> <java> <maven build directory> <work directory>
# The build directory holds the frameworks (test-tools/osgi-felix.jar and
# osgi-equinox.jar, from Maven Central through java/pom.xml) and the launcher
# with the user's bundle it installs (osgi-test-classes, from
# java/src/osgi-test). The launcher checks the key that bundle gets on start,
# then again after an update and refresh of the wpapsk bundle (a new class
# loader), each time from the framework's own copy of the library (the
# bundle's Bundle-NativeCode); here each run, with -Xcheck:jni and native
# access granted, must also leave standard error empty, and the loader must
# have made no copy of its own, neither in the user's cache nor in the JVM's
# temporary directory. With the framework's file taken first by another class
# loader (--taken), the bundle must still get the key, from the loader's own
# copy. On JDK 24 and later one run without the grant shows that the JVM's
# native-access warning would be seen.
set -uo pipefail
jar=$(readlink -f "$1") java=$2 maven=$3 work=$4
. "$(dirname "$0")/support/jvm_cases.sh"
# Both frameworks use sun.misc.Unsafe, which JDK 24 and later warn about on
# their own account (JEP 498); allowed here, so that any warning left is ours.
framework_options=()
[ "$feature" -lt 23 ] || framework_options=(--sun-misc-unsafe-memory-access=allow)

launch() { # <framework> [--taken] <JVM options>...
    local framework=$1 taken=
    shift
    [ "${1:-}" != --taken ] || { taken=$1; shift; }
    rm -rf "$work/tmp"
    mkdir -p "$work/tmp"
    "$java" "$@" "${framework_options[@]}" -Djava.io.tmpdir="$work/tmp" -cp "$maven/test-tools/osgi-$framework.jar:$maven/osgi-test-classes" \
        com.tavix.pelmot.osgi.FrameworkLaunch "$jar" "$work/$framework-storage" $taken >"$work/out" 2>"$work/err"
}

for framework in felix equinox; do
    start=${EPOCHREALTIME/./}
    launch $framework -Xcheck:jni --enable-native-access=ALL-UNNAMED
    status=$?
    elapsed=$(( (${EPOCHREALTIME/./} - start) / 10000 ))
    seconds=$((elapsed / 100)).$(printf %02d $((elapsed % 100)))
    sed -n 's/^\(ok\|FAIL\) */  /p' "$work/out"
    copies=$(cd "$work" && find cache tmp -name 'wpapsk*')
    if [ $status -eq 0 ] && [ "$(grep -c '^ok ' "$work/out")" -eq 6 ] && [ ! -s "$work/err" ] && [ -z "$copies" ]; then
        ok "$framework: the framework's library and the key on start and after update and refresh, no copy of the loader's, nothing on stderr (${seconds} s)"
    else
        fail "$framework" "status $status; $(grep '^FAIL' "$work/out" | head -n 3) $(head -n 6 "$work/err") ${copies:+copies left: $copies}"
    fi
done

# The framework's file already loaded by another class loader, which the JVM
# then refuses to the bundle's: the loader falls back to its own copy.
for framework in felix equinox; do
    launch $framework --taken -Xcheck:jni --enable-native-access=ALL-UNNAMED
    status=$?
    sed -n 's/^\(ok\|FAIL\) */  /p' "$work/out"
    if [ $status -eq 0 ] && [ "$(grep -c '^ok ' "$work/out")" -eq 3 ] && [ ! -s "$work/err" ]; then
        ok "$framework: with the framework's file taken, the key from the loader's own copy"
    else
        fail "$framework with the framework's file taken" "status $status; $(grep '^FAIL' "$work/out" | head -n 3) $(head -n 6 "$work/err")"
    fi
done

if [ "$feature" -ge 24 ]; then
    launch felix
    if [ $? -eq 0 ] && grep -qx 'WARNING: java.lang.System::load has been called by com\.tavix\.pelmot\.internal\.win32\.NativeLibraryLoader in an unnamed module (.*)' "$work/err" &&
        grep -qx 'WARNING: Use --enable-native-access=ALL-UNNAMED to avoid a warning for callers in this module' "$work/err"; then
        ok "felix: without the grant, the JVM's warning names the loader in the bundle's unnamed module"
    else
        fail "felix without the grant" "$(head -n 4 "$work/err")"
    fi
fi

echo "$passed passed, $failed failed"
[ $failed -eq 0 ]
