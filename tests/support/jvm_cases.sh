# SPDX-License-Identifier: Apache-2.0
# Sourced by the shell tests that run cases in fresh JVMs of one JDK
# (module_test.sh, osgi_test.sh), once $java and $work are set: makes $work
# afresh with a private cache directory ($XDG_CACHE_HOME, mode 0700), gives
# ok/fail, which print a case's line and count it in $passed and $failed,
# and sets $feature to the JVM's feature version, from the class file version
# it reads (61.0 in Java 17).
passed=0 failed=0
rm -rf "$work"
mkdir -p "$work/cache"
chmod 700 "$work/cache"
export XDG_CACHE_HOME=$work/cache
ok() { passed=$((passed + 1)); echo "ok   $1"; }
fail() { failed=$((failed + 1)); echo "FAIL $1: $2"; }
class_version=$("$java" -XshowSettings:properties -version 2>&1 | sed -n 's/^ *java\.class\.version = //p')
feature=$((${class_version%%.*} - 44))
