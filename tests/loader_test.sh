#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# The jar's own loading as users meet it, each case in a fresh JVM:
#   tests/loader_test.sh <wpapsk jar> <java> <work directory> <directory holding the bare library> [lean]
# Cache fixtures (a planted symlink, wrong bytes, a group-writable or read-only
# cache, a noexec mount), eight JVMs at once on an empty cache, the two
# properties, the java.library.path fallback, and on JDK 24+ denied native
# access on the class path and the module path. With "lean" (a JVM under
# qemu-user): only the first extraction into an empty cache and the key from
# java -jar with no flag.
set -uo pipefail
jar=$1 java=$2 work=$3 bare=$4 cases=${5:-all}
ieee=F42C6FC52DF0EBEF9EBB4B90B38A5F902E83FE1B135A70E23AED762E9710A12E
main=com.tavix.pelmot.tools.WpaPsk
passed=0 failed=0
rm -rf "$work"
mkdir -p "$work"
ok() { passed=$((passed + 1)); echo "ok   $1"; }
fail() { failed=$((failed + 1)); echo "FAIL $1: $2"; }

# run <cache home> <tmpdir> [<jvm option>...]: the front end from the jar,
# with this cache and temporary directory; stdout in $work/out, stderr in $work/err.
run() {
    local cache=$1 tmp=$2
    shift 2
    XDG_CACHE_HOME=$cache "$java" --enable-native-access=ALL-UNNAMED -Djava.io.tmpdir="$tmp" "$@" \
        -cp "$jar" "$main" IEEE password >"$work/out" 2>"$work/err"
}
keyed() { grep -qx "$ieee" "$work/out"; }
files() { (cd "$1" 2>/dev/null && ls -A) | tr '\n' ' '; }
fresh() { rm -rf "$work/$1"; mkdir -p "$work/$1"; chmod 700 "$work/$1"; echo "$work/$1"; }

# The content name the loader gives this jar's library.
probe=$(fresh probe)
run "$probe" "$(fresh tmp)"
cached=$(cd "$probe/wpapsk" 2>/dev/null && ls)
if keyed && [[ $cached =~ ^wpapsk-[0-9][^-]*-[0-9a-f]{16}\.so$ ]] && [ "$(files "$work/tmp")" = "" ]; then
    ok first_run_caches_one_file
else
    fail first_run_caches_one_file "key $(tail -n 1 "$work/out"), cache '$cached': $(head -n 3 "$work/err")"
fi
right_sum=$(sha256sum <"$probe/wpapsk/$cached")

if [ "$cases" = lean ]; then
    # As users start the front end: no option at all, the key the last line, nothing on stderr.
    cache=$(fresh jar)
    XDG_CACHE_HOME=$cache "$java" -jar "$jar" IEEE password >"$work/out" 2>"$work/err"
    if [ "$(tail -n 1 "$work/out")" = "$ieee" ] && [ ! -s "$work/err" ] && [ "$(files "$cache/wpapsk")" = "$cached " ]; then
        ok java_jar_with_no_flag
    else
        fail java_jar_with_no_flag "last line '$(tail -n 1 "$work/out")': $(head -n 3 "$work/err")"
    fi
    echo "loader ($java, lean): $passed passed, $failed failed"
    [ "$failed" -eq 0 ]
    exit
fi

# A symlink planted at the final name: replaced by a regular file, the key still right.
cache=$(fresh symlink)
mkdir -m 700 "$cache/wpapsk"
printf 'not a library' >"$work/target"
ln -s "$work/target" "$cache/wpapsk/$cached"
run "$cache" "$(fresh tmp)"
if keyed && [ ! -L "$cache/wpapsk/$cached" ] && [ "$(sha256sum <"$cache/wpapsk/$cached")" = "$right_sum" ] &&
    [ "$(cat "$work/target")" = "not a library" ]; then
    ok planted_symlink_replaced
else
    fail planted_symlink_replaced "$(ls -l "$cache/wpapsk") $(head -n 3 "$work/err")"
fi

# A cached file with the wrong bytes (same size): replaced, the key right.
cache=$(fresh wrong)
mkdir -m 700 "$cache/wpapsk"
cp "$probe/wpapsk/$cached" "$cache/wpapsk/$cached"
chmod 600 "$cache/wpapsk/$cached"
printf '\x00\x00\x00\x00' | dd of="$cache/wpapsk/$cached" bs=1 seek=4096 conv=notrunc status=none
run "$cache" "$(fresh tmp)"
if keyed && [ "$(sha256sum <"$cache/wpapsk/$cached")" = "$right_sum" ] && [ "$(files "$cache/wpapsk")" = "$cached " ]; then
    ok wrong_bytes_replaced
else
    fail wrong_bytes_replaced "$(files "$cache/wpapsk") $(head -n 3 "$work/err")"
fi

# A group-writable cache directory is not used (nor repaired); the private
# temporary directory serves, and nothing is left in it.
cache=$(fresh group)
mkdir "$cache/wpapsk" && chmod 770 "$cache/wpapsk"
tmp=$(fresh tmp)
run "$cache" "$tmp"
if keyed && [ "$(files "$cache/wpapsk")" = "" ] && [ "$(stat -c %a "$cache/wpapsk")" = 770 ] && [ "$(files "$tmp")" = "" ]; then
    ok group_writable_cache_not_used
else
    fail group_writable_cache_not_used "cache '$(files "$cache/wpapsk")', tmp '$(files "$tmp")': $(head -n 3 "$work/err")"
fi

# A read-only cache (a read-only mount as root, who may write anywhere else):
# the temporary directory serves, and is left empty.
cache=$(fresh readonly)
readonly_cache=no
if [ "$(id -u)" = 0 ]; then
    mount -t tmpfs -o ro,size=1m tmpfs "$cache" 2>/dev/null && readonly_cache=mounted
else
    chmod 500 "$cache" && readonly_cache=chmod
fi
if [ "$readonly_cache" = no ]; then
    echo "NOT TESTED: read-only cache (no read-only mount permitted)"
    ok read_only_cache_skipped
else
    tmp=$(fresh tmp)
    run "$cache" "$tmp"
    if keyed && [ "$(files "$tmp")" = "" ]; then
        ok read_only_cache_falls_back
    else
        fail read_only_cache_falls_back "tmp '$(files "$tmp")': $(head -n 3 "$work/err")"
    fi
    [ "$readonly_cache" = mounted ] && umount "$cache"
    chmod 700 "$cache"
fi

# Everything on a noexec mount: one clear error naming the directory property.
noexec=$(fresh noexec)
if [ "$(id -u)" = 0 ] && mount -t tmpfs -o noexec,size=4m,mode=700 tmpfs "$noexec" 2>/dev/null; then
    mkdir -m 700 "$noexec/tmp"
    run "$noexec" "$noexec/tmp"
    if keyed && [ -f "$noexec/wpapsk/$cached" ]; then
        # Loaded from the noexec mount itself: this JVM maps code from one
        # regardless, as an emulated one (qemu-user) does.
        echo "NOT TESTED: noexec (not enforced for this JVM)"
        ok noexec_not_enforced_here
    elif grep -q 'UnsatisfiedLinkError' "$work/err" && grep -q 'noexec' "$work/err" &&
        grep -q -- '-Dcom.tavix.pelmot.wpapsk.dir=' "$work/err"; then
        ok noexec_names_the_property
    else
        fail noexec_names_the_property "$(head -n 3 "$work/err")"
    fi
    # ... and the property moves it to where code may run.
    run "$noexec" "$noexec/tmp" -Dcom.tavix.pelmot.wpapsk.dir="$work/dir-property"
    keyed && [ -f "$work/dir-property/$cached" ] && ok dir_property_used ||
        fail dir_property_used "$(files "$work/dir-property") $(head -n 3 "$work/err")"
    umount "$noexec"
else
    echo "NOT TESTED: noexec (mounting a tmpfs is not permitted here)"
    ok noexec_skipped
fi

# Eight JVMs at once on an empty cache: every one prints the key, one file remains.
cache=$(fresh many)
tmp=$(fresh tmp)
for i in 1 2 3 4 5 6 7 8; do
    XDG_CACHE_HOME=$cache "$java" --enable-native-access=ALL-UNNAMED -Djava.io.tmpdir="$tmp" -cp "$jar" "$main" \
        IEEE password >"$work/many.$i" 2>&1 &
done
wait
good=0
for i in 1 2 3 4 5 6 7 8; do grep -qx "$ieee" "$work/many.$i" && good=$((good + 1)); done
if [ $good = 8 ] && [ "$(files "$cache/wpapsk")" = "$cached " ] && [ "$(files "$tmp")" = "" ]; then
    ok eight_jvms_one_file
else
    fail eight_jvms_one_file "$good keys; cache '$(files "$cache/wpapsk")'; $(head -n 2 "$work/many.1")"
fi

# The library property: exactly that file, no fallback.
run "$(fresh p1)" "$(fresh tmp)" -Dcom.tavix.pelmot.wpapsk.library="$probe/wpapsk/$cached"
keyed && [ "$(files "$work/p1")" = "" ] && ok library_property_loads_that_file ||
    fail library_property_loads_that_file "$(head -n 3 "$work/err")"
run "$(fresh p2)" "$(fresh tmp)" -Dcom.tavix.pelmot.wpapsk.library="$work/none.so"
! keyed && grep -q "com.tavix.pelmot.wpapsk.library=$work/none.so" "$work/err" && [ "$(files "$work/p2")" = "" ] &&
    ok library_property_no_fallback || fail library_property_no_fallback "$(head -n 3 "$work/err")"

# A jar without this platform's library: java.library.path, as an application
# that installs the library itself has it; without it, the error says so.
cp "$jar" "$work/bare.jar"
zip -q -d "$work/bare.jar" 'com/tavix/pelmot/wpapsk/native/*'
XDG_CACHE_HOME=$(fresh bare) "$java" --enable-native-access=ALL-UNNAMED -Djava.library.path="$bare" -cp "$work/bare.jar" \
    "$main" IEEE password >"$work/out" 2>"$work/err"
keyed && ok library_path_when_jar_has_none || fail library_path_when_jar_has_none "$(head -n 3 "$work/err")"
XDG_CACHE_HOME=$(fresh bare) "$java" --enable-native-access=ALL-UNNAMED -cp "$work/bare.jar" \
    "$main" IEEE password >"$work/out" 2>"$work/err"
! keyed && grep -q 'this jar carries: no libraries' "$work/err" && grep -q 'java.library.path' "$work/err" &&
    ok no_library_anywhere_error || fail no_library_anywhere_error "$(head -n 3 "$work/err")"

# Copies of the index on the class path, each case in a fresh JVM: the same
# bytes twice load; a differing copy (a directory, or a jar behind a jar with a
# Class-Path attribute, which sends the loader through the class loader) is the error.
mkdir -p "$work/other/com/tavix/pelmot/wpapsk/native"
unzip -p "$jar" com/tavix/pelmot/wpapsk/native/index.properties >"$work/other/com/tavix/pelmot/wpapsk/native/index.properties"
cp "$jar" "$work/twin.jar"
XDG_CACHE_HOME=$probe "$java" --enable-native-access=ALL-UNNAMED -cp "$jar:$work/other:$work/twin.jar" "$main" IEEE password \
    >"$work/out" 2>"$work/err"
keyed && ok same_copies_on_class_path_load || fail same_copies_on_class_path_load "$(head -n 3 "$work/err")"
printf '# another build\n' >>"$work/other/com/tavix/pelmot/wpapsk/native/index.properties"
mkdir -p "$work/path/META-INF"
printf 'Manifest-Version: 1.0\r\nClass-Path: other/\r\n\r\n' >"$work/path/META-INF/MANIFEST.MF"
(cd "$work/path" && zip -q -r ../path.jar META-INF)
for cp in "$jar:$work/other" "$work/other:$jar" "$jar:$work/path.jar"; do
    XDG_CACHE_HOME=$probe "$java" --enable-native-access=ALL-UNNAMED -cp "$cp" "$main" IEEE password >"$work/out" 2>"$work/err"
    if ! keyed && grep -q 'two different copies of com/tavix/pelmot/wpapsk/native/index.properties' "$work/err"; then
        ok "different_copies_are_an_error ($cp)"
    else
        fail "different_copies_are_an_error ($cp)" "$(head -n 3 "$work/err")"
    fi
done

# JDK 24 and later, native access denied: the clear error, class path and module path.
if "$java" --illegal-native-access=deny -version >/dev/null 2>&1; then
    for via in class_path module_path; do
        if [ $via = class_path ]; then where=(-cp "$jar" "$main"); else where=(-p "$jar" -m "com.tavix.pelmot.wpapsk/$main"); fi
        XDG_CACHE_HOME=$(fresh deny) "$java" --illegal-native-access=deny "${where[@]}" IEEE password >"$work/out" 2>"$work/err"
        if ! keyed && grep -q 'UnsatisfiedLinkError: .*native access is denied.*--enable-native-access=ALL-UNNAMED' "$work/err"; then
            ok "denied_on_$via"
        else
            fail "denied_on_$via" "$(head -n 3 "$work/err")"
        fi
    done
    # Granted to the automatic module, it loads from the module path, silently.
    XDG_CACHE_HOME=$(fresh module) "$java" --illegal-native-access=deny --enable-native-access=com.tavix.pelmot.wpapsk \
        -p "$jar" -m "com.tavix.pelmot.wpapsk/$main" IEEE password >"$work/out" 2>"$work/err"
    keyed && [ ! -s "$work/err" ] && ok granted_on_module_path || fail granted_on_module_path "$(head -n 3 "$work/err")"
else
    # Before JDK 24: the module path loads too.
    XDG_CACHE_HOME=$(fresh module) "$java" -p "$jar" -m "com.tavix.pelmot.wpapsk/$main" IEEE password >"$work/out" 2>"$work/err"
    keyed && ok module_path_loads || fail module_path_loads "$(head -n 3 "$work/err")"
fi

echo "loader ($java): $passed passed, $failed failed"
[ "$failed" -eq 0 ]
