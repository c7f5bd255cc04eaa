#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# The jar's own loading as users meet it, each case in a fresh JVM:
#   tests/loader_test.sh <wpapsk jar> <java> <work directory> <directory holding the bare library> \
#       [<a foreign library> | lean]
# Cache fixtures (a planted symlink, wrong bytes, a group-writable or read-only
# cache, a noexec mount), the rules for the directories above the cache and the
# links on the way (each unsafe one ends in the private temporary directory), a home of "?", missing
# directories under umask 000, a race against another user swapping a parent
# of the cache (as root, with setpriv, given the foreign library), eight JVMs
# at once on an empty cache, the two properties, the java.library.path
# fallback, and on JDK 24+ denied native access on the class path and the
# module path. With "lean" (a JVM under qemu-user): only the first extraction
# into an empty cache and the key from java -jar with no flag.
set -uo pipefail
jar=$1 java=$2 work=$3 bare=$4 cases=all foreign=
if [ "${5:-}" = lean ]; then cases=lean; else foreign=${5:-}; fi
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
# shared <name>: a fresh directory where another user (setpriv) can reach it:
# the work directory may sit below a folder only root can enter (a clone made
# in mktemp -d's 0700 directory), so these live in a 0755 one of root's in /tmp.
shared_base=$(mktemp -d) && chmod 755 "$shared_base" || exit 1
trap 'rm -rf "$shared_base"' EXIT
shared() { mkdir -p "$shared_base/$1"; chmod 700 "$shared_base/$1"; echo "$shared_base/$1"; }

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

# The warm start and what stops it: in each case the cache's directory holds
# this jar's good copy already. The JVM's log of each library it loads
# (-Xlog:library) tells which file served: the cache's copy only where the full
# loader would take it too.
loaded() { sed -n 's/^.*\[library\] Loaded library \(.*wpapsk[^,]*\), handle .*$/\1/p' "$work/err"; }
plant() { mkdir -p "$1" && chmod 700 "$1" && cp "$probe/wpapsk/$cached" "$1/$cached" && chmod 500 "$1/$cached"; }
# warm_case <case> <file expected to load, or "temporary"> <tmp> <option>... (run's arguments after the cache home)
warm_case() {
    local name=$1 expected=$2 tmp=$3
    shift 3
    local from
    from=$(loaded)
    if [ "$expected" = temporary ]; then
        [[ $from == "$tmp"/* ]] && [ "$(files "$tmp")" = "" ] && keyed && ok "$name" ||
            fail "$name" "loaded '$from', tmp '$(files "$tmp")': $(grep -v '\[library\]' "$work/err" | head -n 3)"
    else
        [ "$from" = "$expected" ] && keyed && ok "$name" ||
            fail "$name" "loaded '$from', not '$expected': $(grep -v '\[library\]' "$work/err" | head -n 3)"
    fi
}
log=-Xlog:library=info:stderr
cache=$(fresh warm) && plant "$cache/wpapsk"
tmp=$(fresh tmp)
run "$cache" "$tmp" $log
warm_case warm_start_loads_the_cached_copy "$cache/wpapsk/$cached" "$tmp"
XDG_CACHE_HOME=$cache "$java" --enable-native-access=com.tavix.pelmot.wpapsk $log -Djava.io.tmpdir="$tmp" \
    -p "$jar" -m "com.tavix.pelmot.wpapsk/$main" IEEE password >"$work/out" 2>"$work/err"
warm_case warm_start_on_the_module_path "$cache/wpapsk/$cached" "$tmp"
mkdir -p "$cache/real" && mv "$cache/wpapsk" "$cache/real/wpapsk" && ln -s "$cache/real" "$cache/home"
run "$cache/home" "$tmp" $log
warm_case warm_start_through_the_users_own_link "$cache/real/wpapsk/$cached" "$tmp"
ln -s "$cache/real/wpapsk" "$cache/wpapsk"
run "$cache" "$tmp" $log
warm_case warm_copy_behind_a_linked_cache_directory_not_used temporary "$tmp"
cache=$(fresh warmgroup) && plant "$cache/wpapsk" && chmod 770 "$cache/wpapsk"
run "$cache" "$tmp" $log
warm_case warm_copy_in_a_group_writable_cache_not_used temporary "$tmp"
base=$(fresh warmworld) && mkdir -m 777 "$base/world" && chmod 777 "$base/world" && mkdir -m 700 "$base/world/cache" &&
    plant "$base/world/cache/wpapsk"
run "$base/world/cache" "$tmp" $log
warm_case warm_copy_below_a_world_writable_directory_not_used temporary "$tmp"
cache=$(fresh warmwritable) && plant "$cache/wpapsk" && chmod 700 "$cache/wpapsk/$cached"
inode=$(stat -c %i "$cache/wpapsk/$cached")
run "$cache" "$tmp" $log
warm_case writable_warm_copy_replaced "$cache/wpapsk/$cached" "$tmp"
[ "$(stat -c %a:%i "$cache/wpapsk/$cached")" != "500:$inode" ] && [ "$(stat -c %a "$cache/wpapsk/$cached")" = 500 ] &&
    ok writable_warm_copy_replaced_read_only || fail writable_warm_copy_replaced_read_only "$(stat -c %a:%i "$cache/wpapsk/$cached") was 700:$inode"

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

# used_temporary <case> <cache directory> <tmp>: the key printed, nothing in
# the refused cache directory, and the private temporary directory left empty.
used_temporary() {
    if keyed && [ "$(files "$2")" = "" ] && [ "$(files "$3")" = "" ]; then
        ok "$1"
    else
        fail "$1" "cache '$(files "$2")', tmp '$(files "$3")': $(head -n 3 "$work/err")"
    fi
}

# Directories above the cache that someone else could swap it under: each is
# refused from the path alone, and the private temporary directory serves.
# (The cases owned by another user need root, who may give files away.)
base=$(fresh parents)
mkdir -m 777 "$base/world" && chmod 777 "$base/world"
tmp=$(fresh tmp)
run "$base/world/cache" "$tmp"
used_temporary parent_world_writable_refused "$base/world/cache/wpapsk" "$tmp"
mkdir -p "$base/group/deeper" && chmod 770 "$base/group" && chmod 700 "$base/group/deeper"
run "$base/group/deeper" "$tmp"
used_temporary parent_group_writable_refused "$base/group/deeper/wpapsk" "$tmp"
# A ~/.cache that is a link into a world-writable directory (user.home, and no XDG_CACHE_HOME).
mkdir -m 700 "$base/home" "$base/world/target"
ln -s "$base/world/target" "$base/home/.cache"
env -u XDG_CACHE_HOME "$java" --enable-native-access=ALL-UNNAMED -Djava.io.tmpdir="$tmp" -Duser.home="$base/home" \
    -cp "$jar" "$main" IEEE password >"$work/out" 2>"$work/err"
used_temporary linked_dot_cache_refused "$base/world/target/wpapsk" "$tmp"
# The directory property under a world-writable directory: no fallback to the
# user's cache, and nothing loads from there either.
run "$(fresh p0)" "$tmp" -Dcom.tavix.pelmot.wpapsk.dir="$base/world/property"
if ! keyed && [ "$(files "$base/world/property")" = "" ] && grep -q "the directory $base/world on its path is writable by its group and others" "$work/err"; then
    ok dir_property_parent_refused
else
    fail dir_property_parent_refused "$(files "$base/world/property") $(head -n 3 "$work/err")"
fi
if [ "$(id -u)" = 0 ]; then
    # A sticky world-writable directory of another user's (only root's may hold the cache).
    mkdir "$base/sticky" && chmod 1777 "$base/sticky" && chown 65534 "$base/sticky"
    run "$base/sticky" "$tmp"
    used_temporary sticky_parent_of_another_user_refused "$base/sticky/wpapsk" "$tmp"
    # Root under sudo -E, keeping a user's XDG_CACHE_HOME.
    mkdir -p "$base/user/.cache/wpapsk" && chmod -R 700 "$base/user" && chown -R 65534 "$base/user"
    run "$base/user/.cache" "$tmp"
    used_temporary root_with_a_users_cache_refused "$base/user/.cache/wpapsk" "$tmp"
    # XDG_CACHE_HOME through a symbolic link of another user's, in a sticky
    # directory of root's, to a directory of root's: nothing is made where it
    # leads, and the private temporary directory serves.
    links=$(shared links)
    chmod 1777 "$links"
    mkdir -m 700 "$work/roots"
    setpriv --reuid=65534 --regid=65534 --clear-groups ln -s "$work/roots" "$links/theirs"
    run "$links/theirs/cache" "$tmp"
    if [ -L "$links/theirs" ] && keyed && [ "$(files "$work/roots")" = "" ] && [ "$(files "$tmp")" = "" ]; then
        ok another_users_link_on_the_path_refused
    else
        fail another_users_link_on_the_path_refused "made '$(files "$work/roots")', tmp '$(files "$tmp")': $(head -n 3 "$work/err")"
    fi
    # ... while a sticky directory of root's may hold the cache itself, as /tmp does.
    mkdir "$base/rootsticky" && chmod 1777 "$base/rootsticky"
    run "$base/rootsticky" "$tmp"
    keyed && [ "$(files "$base/rootsticky/wpapsk")" = "$cached " ] && ok cache_beside_root_sticky_used ||
        fail cache_beside_root_sticky_used "'$(files "$base/rootsticky/wpapsk")' $(head -n 3 "$work/err")"
else
    echo "NOT TESTED: parents owned by another user (not root)"
    ok other_users_parents_skipped
fi

# A user with no passwd entry: JDK 17 reports user.home as "?"; nothing is made
# under the working directory, the temporary directory serves.
mkdir -p "$work/cwd" && rm -rf "$work/cwd/"*
(cd "$work/cwd" && env -u XDG_CACHE_HOME "$java" --enable-native-access=ALL-UNNAMED -Djava.io.tmpdir="$tmp" -Duser.home='?' \
    -cp "$jar" "$main" IEEE password >"$work/out" 2>"$work/err")
used_temporary question_mark_home_not_used "$work/cwd" "$tmp"

# Under umask 000 every directory the loader makes is 0700, and then used.
cache=$(fresh umask)
(umask 000 && run "$cache/new/cache" "$(fresh tmp)")
modes=$(stat -c %a "$cache/new" "$cache/new/cache" "$cache/new/cache/wpapsk" 2>&1 | tr '\n' ' ')
keyed && [ "$modes" = "700 700 700 " ] && [ "$(files "$cache/new/cache/wpapsk")" = "$cached " ] && ok umask_000_private_directories ||
    fail umask_000_private_directories "modes '$modes': $(head -n 3 "$work/err")"

# The race of the reproduction: another user owns a directory above the cache
# and swaps the cache's directory for one of their own, holding a foreign
# library under the cache's name, every 2 ms, while 40 JVMs start. None may
# ever load it (its constructor would leave a mark), and every one prints the key.
# (Only where the JVM runs natively: 40 JVMs under qemu-user would take minutes,
# and the rule it holds is the one the fixtures above check from the path.)
machine=$(od -An -tu2 -j18 -N2 "$foreign" 2>/dev/null | tr -d ' ')
case "$(uname -m):$machine" in
    x86_64:62 | x86_64:3 | i?86:3 | aarch64:183) native=yes ;;
    *) native=no ;;
esac
if [ $native = no ]; then
    echo "NOT TESTED: race against another user (an emulated JVM)"
    ok race_skipped_emulated
elif [ "$(id -u)" = 0 ] && command -v setpriv >/dev/null && [ -f "$foreign" ]; then
    race=$(shared race)
    chmod 1777 "$race"
    as_nobody=(setpriv --reuid=65534 --regid=65534 --clear-groups)
    "${as_nobody[@]}" mkdir -m 755 "$race/theirs"
    "${as_nobody[@]}" mkdir -p "$race/theirs/evil/wpapsk"
    cp "$foreign" "$race/evil.so" && chmod 555 "$race/evil.so"
    "${as_nobody[@]}" cp "$race/evil.so" "$race/theirs/evil/wpapsk/$cached"
    # Without the other user's planted copy the race below would prove nothing.
    [ -f "$race/theirs/evil/wpapsk/$cached" ] || fail race_setup "the other user could not plant a library in $race/theirs"
    # One run before the swapping starts (a loader that trusts the place makes
    # its cache there now), then the swapper trades the two directories' names.
    tmp=$(fresh tmp)
    WPAPSK_FOREIGN_MARK=$race/mark run "$race/theirs/cache" "$tmp"
    keyed || fail race_first_run "$(head -n 3 "$work/err")"
    # renameat2(RENAME_EXCHANGE): the two names trade places atomically, so
    # the cache's path never goes missing for the victim to make anew.
    "${as_nobody[@]}" /usr/bin/python3 -c 'import ctypes, os, sys, time
libc = ctypes.CDLL(None, use_errno=True)
os.chdir(sys.argv[1])
while True:
    libc.renameat2(-100, b"cache", -100, b"evil", 2)
    time.sleep(0.002)' "$race/theirs" &
    swapper=$!
    good=0 marked=0
    for i in $(seq 40); do
        WPAPSK_FOREIGN_MARK=$race/mark run "$race/theirs/cache" "$tmp"
        keyed && good=$((good + 1))
        [ -e "$race/mark" ] && marked=$((marked + 1)) && rm -f "$race/mark"
    done
    kill "$swapper"
    wait "$swapper" 2>/dev/null
    if [ $good = 40 ] && [ $marked = 0 ] && [ "$(files "$tmp")" = "" ]; then
        ok race_with_another_user_never_loads_theirs
    else
        fail race_with_another_user_never_loads_theirs "$good of 40 keys, the foreign library ran $marked times: $(head -n 3 "$work/err")"
    fi
else
    echo "NOT TESTED: race against another user (needs root, setpriv and the foreign library)"
    ok race_skipped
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
        # Now a warm start: the good copy that run left in the cache cannot be mapped
        # either, and the full loader, not the JVM's own error, says so.
        run "$noexec" "$noexec/tmp"
        if [ -f "$noexec/wpapsk/$cached" ] && grep -q 'UnsatisfiedLinkError' "$work/err" && grep -q 'noexec' "$work/err" &&
            grep -q -- '-Dcom.tavix.pelmot.wpapsk.dir=' "$work/err"; then
            ok noexec_warm_start_names_the_property
        else
            fail noexec_warm_start_names_the_property "$(files "$noexec/wpapsk") $(head -n 3 "$work/err")"
        fi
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
# ... and so does a warm cache, whose copy this jar no longer carries.
cache=$(fresh barewarm) && plant "$cache/wpapsk"
XDG_CACHE_HOME=$cache "$java" --enable-native-access=ALL-UNNAMED $log -Djava.library.path="$bare" -cp "$work/bare.jar" \
    "$main" IEEE password >"$work/out" 2>"$work/err"
warm_case library_path_when_jar_has_none_and_a_warm_cache "$bare/libwpapsk.so" "$work/tmp"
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
    # Said as it is: two copies, where each was found, nothing of what the jar carries.
    if ! keyed && grep -q 'two different copies of com/tavix/pelmot/wpapsk/native/index.properties' "$work/err" &&
        grep -q 'this jar carries: unknown' "$work/err" && ! grep -q 'no libraries' "$work/err" &&
        grep -q "$work/other" "$work/err"; then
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
