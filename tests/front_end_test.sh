#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# The command-line front end as people run it: ./wpa-psk (and java -jar where
# the wrapper's help is the point), one row per case.
#   tests/front_end_test.sh <directory with wpapsk.jar and the library> <java> <fsync delay shim>
# The shim (tests/support/fsync_delay.c, built for the JVM's word size) is
# preloaded where a run of -o must wait with its temporary file in place.
set -u
bin=$1
java=$2
shim=$3
repo=$(cd "$(dirname "$0")/.." && pwd -P)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Expected keys come from wpa_passphrase (Debian's wpasupplicant), never from
# this tool.
psk_of() { wpa_passphrase "$1" "$2" | sed -n 's/^[[:space:]]*psk=//p' | tr a-f A-F; }
command -v wpa_passphrase >/dev/null || { echo "FAIL: wpa_passphrase is not installed (wpasupplicant)"; exit 1; }
ieee=$(psk_of IEEE password)
cafe=$(psk_of "$(printf 'Caf\xc3\xa9')" "$(printf 'p\xc3\xa4ssword')")
dashes=$(psk_of IEEE --version)
dash_ssid=$(psk_of -net password)
dash_h_ssid=$(psk_of -h password)
dashdash_ssid=$(psk_of --net password)
trace="PBKDF2: calling matrixHmacSha1 with digest: "
passed=0
failed=0
pass() { passed=$((passed + 1)); echo "ok   $1"; }
fail() { failed=$((failed + 1)); echo "FAIL $1"; }

# check <name> <via> <env> <stdin> <exit> <last stdout line> <stderr pattern> -- <argument>...
#   via      wrapper (./wpa-psk) or jar (java -jar, the JVM's own decoding)
#   env      extra NAME=VALUE words, or -
#   stdin    printf format of standard input, or - for none (/dev/null)
#   last     the exact last line of standard output, or * for any
#   stderr   extended regular expression standard error must match; empty: nothing on stderr
#   argument printf formats, so \xHH gives any byte
check() {
    local name=$1 via=$2 env=$3 input=$4 want_exit=$5 want_last=$6 want_err=$7
    shift 8
    local args=() a
    for a in "$@"; do args+=("$(printf -- "$a")"); done
    local envs=()
    [ "$env" = - ] || read -r -a envs <<<"$env"
    local command=()
    if [ "$via" = wrapper ]; then
        command=(env "${envs[@]}" WPAPSK_BIN_DIR="$bin" WPAPSK_JAVA="$java" "$repo/wpa-psk")
    else
        command=(env "${envs[@]}" "$java" --enable-native-access=ALL-UNNAMED -Djava.library.path="$bin"
            -jar "$bin/wpapsk.jar")
    fi
    if [ "$input" = - ]; then
        "${command[@]}" "${args[@]}" </dev/null >"$work/out" 2>"$work/err"
    else
        # shellcheck disable=SC2059
        printf "$input" | "${command[@]}" "${args[@]}" >"$work/out" 2>"$work/err"
    fi
    local status=$?
    local last
    last=$(tail -n 1 "$work/out")
    local problems=()
    [ "$status" = "$want_exit" ] || problems+=("exit $status, expected $want_exit")
    [ "$want_last" = "*" ] || [ "$last" = "$want_last" ] || problems+=("last line '$last', expected '$want_last'")
    if [ -z "$want_err" ]; then
        [ ! -s "$work/err" ] || problems+=("unexpected stderr: $(cat "$work/err")")
    else
        grep -Eq -- "$want_err" "$work/err" || problems+=("stderr does not match /$want_err/: $(cat "$work/err")")
    fi
    # What a message repeats of the command line is escaped: no ESC reaches the terminal.
    if grep -q "$(printf '\033')" "$work/err"; then problems+=("an ESC byte on stderr"); fi
    # No key may come out of text that was not read exactly.
    if [ "$want_exit" != 0 ] && grep -Eq '^[0-9A-F]{64}$' "$work/out"; then problems+=("a key was printed"); fi
    if [ ${#problems[@]} -eq 0 ]; then
        pass "$name"
    else
        fail "$name: ${problems[*]}"
        echo "     stdout: $(od -c "$work/out" | head -n 8)"
    fi
}

#     name                     via     env          stdin              exit last    stderr
check two_arguments            wrapper -            -                  0 "$ieee" "" -- IEEE password
check c_locale_non_ascii       wrapper LC_ALL=C     -                  0 "$cafe" "outside printable ASCII" -- 'Caf\xc3\xa9' 'p\xc3\xa4ssword'
check posix_locale_non_ascii   wrapper "LANG= LC_ALL=POSIX" -          0 "$cafe" "outside printable ASCII" -- 'Caf\xc3\xa9' 'p\xc3\xa4ssword'
check stdin_line               wrapper -            'password\n'       0 "$ieee" "" -- IEEE
check stdin_crlf               wrapper -            'password\r\n'     0 "$ieee" "" -- IEEE
check stdin_no_line_end        wrapper -            'password'         0 "$ieee" "" -- IEEE
check stdin_first_line_only    wrapper -            'password\nmore\n' 0 "$ieee" "" -- IEEE
check stdin_utf8               wrapper LC_ALL=C     'p\xc3\xa4ssword\n' 0 "$cafe" "outside printable ASCII" -- 'Caf\xc3\xa9'
check stdin_bad_utf8           wrapper -            'p\xe4ssword\n'    2 "*" "not valid UTF-8" -- IEEE
check stdin_empty              wrapper -            -                  2 "*" "standard input is empty" -- IEEE
check latin1_argument          wrapper -            -                  2 "*" "U\+FFFD.*standard input|U\+FFFD" -- IEEE 'p\xe4ssword'
check c_locale_jar_refuses     jar     "LANG= LC_ALL=C" -              2 "*" "pass-phrase holds U\+FFFD" -- IEEE 'p\xc3\xa4ssword'
check c_locale_jar_ssid        jar     "LANG= LC_ALL=C" -              2 "*" "SSID holds U\+FFFD.*UTF-8 locale" -- 'Caf\xc3\xa9' password
check outside_bmp_warns        wrapper -            -                  0 "*" "outside the Basic Multilingual Plane" -- IEEE 'password\xf0\x9f\x98\x80'
check refused_too_short        wrapper -            -                  1 "Pass-Phrase is too short!  Valid length is 8 to 63 characters." "refused" -- IEEE short
check refused_ssid_from_stdin  wrapper -            'password\n'       1 "ESSID is too long!  Length must be 32 characters or less." "refused" -- 0123456789012345678901234567890123
check help                     wrapper -            -                  0 "*" "" -- --help
usage_end="input, 3 native library cannot be loaded, 4 output cannot be written."
check help_short               wrapper -            -                  0 "$usage_end" "" -- -h
check help_short_after_option  wrapper -            -                  0 "$usage_end" "" -- --wpa-supplicant -h
check ssid_dash_h              wrapper -            -                  0 "$dash_h_ssid" "" -- -- -h password
check passphrase_dash_h        wrapper -            -                  1 "*" "refused" -- IEEE -h
# The usage names the program as it was started.
check usage_names_wrapper      wrapper -            -                  2 "*" "^usage: wpa-psk \[--wpa-supplicant\]" -- --frob
check usage_names_jar          jar     -            -                  2 "*" "^usage: java -jar $bin/wpapsk.jar \[--wpa-supplicant\]" -- --frob
check version                  wrapper -            -                  0 "*" "" -- --version
check no_arguments             wrapper -            -                  2 "*" "usage:" --
check three_arguments          wrapper -            -                  2 "*" "usage:" -- IEEE password extra
check unknown_option           wrapper -            -                  2 "*" "unknown option --frob" -- --frob IEEE password
check unknown_option_escaped   wrapper -            -                  2 "*" '^wpa-psk: unknown option --x\\x1b\[2J$' -- '--x\x1b[2J' IEEE password
check output_name_escaped      wrapper -            -                  4 "*" '^wpa-psk: cannot write /none/\\x1b\]0;x\\x07/key: no such file' -- -o '/none/\x1b]0;x\x07/key' IEEE password
# Options only before the first operand; -- ends them; one - starts an SSID.
check option_after_operand     wrapper -            -                  0 "$dashes" "" -- IEEE --version
check double_dash              wrapper -            -                  0 "$dashes" "" -- -- IEEE --version
check ssid_with_one_dash       wrapper -            -                  0 "$dash_ssid" "" -- -net password
check ssid_with_two_dashes     wrapper -            -                  0 "$dashdash_ssid" "" -- -- --net password
check ssid_double_dash_stdin   wrapper -            'password\n'       0 "$dash_ssid" "" -- -- -net
check output_needs_name        wrapper -            -                  2 "*" "option -o needs a file name" -- -o
check two_dashes_alone         wrapper -            -                  2 "*" "usage:" -- --
# IEEE 802.11i allows printable ASCII only: a warning, and the library's key.
check nul_in_passphrase_warns  wrapper -            'pass\0word\n'    0 "*" "outside printable ASCII \(32 to 126\)" -- IEEE
check tab_in_argument_warns    wrapper -            -                  0 "*" "outside printable ASCII" -- IEEE 'pass\tword'
check non_ascii_warns          wrapper -            -                  0 "$cafe" "outside printable ASCII" -- 'Caf\xc3\xa9' 'p\xc3\xa4ssword'
# wpa_supplicant hashes UTF-8, the library modified UTF-8: no block that could never work.
check supplicant_ssid_non_bmp  wrapper -            -                  2 "*" "SSID has a character outside the Basic Multilingual Plane" -- --wpa-supplicant 'net\xf0\x9f\x98\x80' password
check supplicant_pass_non_bmp  wrapper -            -                  2 "*" "pass-phrase has a character outside the Basic Multilingual Plane" -- --wpa-supplicant IEEE 'password\xf0\x9f\x98\x80'
check wpa_supplicant           wrapper -            -                  0 "}" "" -- --wpa-supplicant IEEE password
check wpa_supplicant_stdin     wrapper -            'password\n'       0 "}" "" -- --wpa-supplicant IEEE
check jar_runs_front_end       jar     -            -                  0 "*" "" -- IEEE password

wpa() { WPAPSK_BIN_DIR="$bin" WPAPSK_JAVA="$java" "$repo/wpa-psk" "$@"; }

# Whole outputs where the order and every byte count. The library flushes
# before each call returns, so its lines come first in every JVM.
whole() {
    local name=$1 expected=$2 file=${3:-$work/out}
    if [ "$(od -c "$file")" = "$(printf "$expected" | od -c)" ]; then
        pass "$name"
    else
        fail "$name: the file was"
        od -c "$file" | head -n 20
    fi
}
# Through a pipe: the trace lines, then the key last.
wpa IEEE password 2>/dev/null | cat >"$work/out"
whole key_last_through_pipe "${trace}4945454500000001\r\n${trace}4945454500000002\r\n$ieee\n"
"$java" -Djava.library.path="$bin" -jar "$bin/wpapsk.jar" IEEE password 2>/dev/null | cat >"$work/out"
whole jar_key_last_through_pipe "${trace}4945454500000001\r\n${trace}4945454500000002\r\n$ieee\n"
# Into a file, a refusal: the library's message on a line of its own.
wpa IEEE short >"$work/out" 2>/dev/null
whole refusal_on_its_own_line "Pass-Phrase is too short!  Valid length is 8 to 63 characters.\n"
# A network block for an SSID that needs the hex form, and no pass-phrase in it.
ssid=$(printf 'Caf\xc3\xa9 "x"')
key=$(psk_of "$ssid" password | tr A-F a-f)
wpa --wpa-supplicant "$ssid" password >"$work/out" 2>/dev/null
whole wpa_supplicant_block "${trace}436166c3a92022782200000001\r\n${trace}436166c3a92022782200000002\r\nnetwork={\n\tssid=436166c3a920227822\n\tpsk=$key\n}\n"
wpa --version >"$work/out" 2>/dev/null
grep -Eqx 'wpa-psk [0-9]+\.[0-9]+\.[0-9]+' "$work/out" && pass version_text || fail "version_text: $(cat "$work/out")"
# The same version on the module path (the module descriptor's) and from a jar of another name
# (the manifest's on the class path), never the file's.
version=$(unzip -p "$bin/wpapsk.jar" META-INF/MANIFEST.MF | sed -n 's/^Implementation-Version: *//p' | tr -d '\r')
cp "$bin/wpapsk.jar" "$work/renamed-9.9.jar"
for how in "-p $bin/wpapsk.jar -m com.tavix.pelmot.wpapsk" "-jar $work/renamed-9.9.jar" \
    "-p $work/renamed-9.9.jar -m com.tavix.pelmot.wpapsk"; do
    read -r -a launch <<<"$how"
    "$java" "${launch[@]}" --version >"$work/out" 2>"$work/err"
    if [ -n "$version" ] && [ "$(cat "$work/out")" = "wpa-psk $version" ] && [ ! -s "$work/err" ]; then
        pass "version_text ($how)"
    else
        fail "version_text ($how): '$(cat "$work/out")', expected 'wpa-psk $version': $(cat "$work/err")"
    fi
done

# Output that cannot be written: a status of its own and one line saying why.
#   unwritten <name> <stdout: full | closed | gone (a pipe whose reader has left)> <stderr pattern> -- <argument>...
unwritten() {
    local name=$1 kind=$2 want_err=$3
    shift 4
    case $kind in
        full) wpa "$@" >/dev/full 2>"$work/err" ;;
        closed) wpa "$@" >&- 2>"$work/err" ;;
        # What `| head -c1` leaves once head has its byte and has gone; a
        # real head might still be reading when the key is written.
        gone) python3 -c 'import os, subprocess, sys
r, w = os.pipe()
os.close(r)
sys.exit(subprocess.call(sys.argv[1:], stdout=w))' env WPAPSK_BIN_DIR="$bin" WPAPSK_JAVA="$java" "$repo/wpa-psk" "$@" \
            2>"$work/err" ;;
    esac
    local status=$?
    if [ "$status" = 4 ] && [ "$(wc -l <"$work/err")" = 1 ] && grep -Eq -- "$want_err" "$work/err"; then
        pass "$name"
    else
        fail "$name: exit $status, expected 4 and one line /$want_err/ on stderr: $(cat "$work/err")"
    fi
}
unwritten dev_full              full   "cannot write to standard output: No space left" -- IEEE password
unwritten dev_full_supplicant   full   "cannot write to standard output: No space left" -- --wpa-supplicant IEEE password
unwritten closed_stdout         closed "cannot write to standard output" -- IEEE password
unwritten reader_gone           gone   "cannot write to standard output: Broken pipe" -- IEEE password
unwritten help_to_dev_full      full   "cannot write to standard output" -- --help
# The real pipeline: head takes one byte, and whatever the race, the status is
# the key's (0) or the write's failure (4), never another.
set -o pipefail
wpa IEEE password 2>"$work/err" | head -c1 >"$work/out"
status=$?
set +o pipefail
case $status in
    0 | 4) [ "$(cat "$work/out")" = P ] && pass pipe_to_head_c1 || fail "pipe_to_head_c1: read '$(cat "$work/out")'" ;;
    *) fail "pipe_to_head_c1: exit $status" ;;
esac

# -o FILE: the key or block and nothing else, mode 0600, replacing FILE whole
# through a temporary file beside it; a failure leaves the old FILE as it was.
out_dir=$work/o
mkdir -p "$out_dir"
chmod 755 "$work" "$out_dir"
left_over() { find "$out_dir" -name '.*.tmp' | grep -q .; }
echo old >"$out_dir/key"
chmod 644 "$out_dir/key"
(umask 022 && wpa -o "$out_dir/key" IEEE password >"$work/out" 2>"$work/err")
status=$?
if [ "$status" = 0 ] && [ "$(cat "$out_dir/key")" = "$ieee" ] && [ "$(stat -c %a "$out_dir/key")" = 600 ] &&
    [ ! -s "$work/err" ] && ! grep -q "$ieee" "$work/out" && ! left_over; then
    pass output_replaces_file_0600
else
    fail "output_replaces_file_0600: exit $status, mode $(stat -c %a "$out_dir/key"), $(cat "$out_dir/key") $(cat "$work/err")"
fi
rm -f "$out_dir/new"
(umask 000 && wpa --output "$out_dir/new" --wpa-supplicant IEEE password >/dev/null 2>&1)
printf 'network={\n\tssid="IEEE"\n\tpsk=%s\n}\n' "$(echo "$ieee" | tr A-F a-f)" >"$work/expected"
if cmp -s "$out_dir/new" "$work/expected" && [ "$(stat -c %a "$out_dir/new")" = 600 ]; then
    pass output_new_block_0600
else
    fail "output_new_block_0600: mode $(stat -c %a "$out_dir/new" 2>&1): $(cat "$out_dir/new")"
fi
echo old >"$out_dir/kept"
wpa -o "$out_dir/kept" IEEE short >/dev/null 2>"$work/err"
status=$?
[ "$status" = 1 ] && [ "$(cat "$out_dir/kept")" = old ] && ! left_over && pass output_kept_when_refused ||
    fail "output_kept_when_refused: exit $status, file $(cat "$out_dir/kept"): $(cat "$work/err")"
echo precious >"$out_dir/target"
ln -sf target "$out_dir/link"
wpa -o "$out_dir/link" IEEE password >"$work/out" 2>"$work/err"
status=$?
if [ "$status" = 4 ] && grep -q "symbolic link" "$work/err" && [ "$(cat "$out_dir/target")" = precious ] &&
    [ -L "$out_dir/link" ] && [ ! -s "$work/out" ]; then
    pass output_symlink_refused
else
    fail "output_symlink_refused: exit $status, target $(cat "$out_dir/target"): $(cat "$work/err")"
fi
mkdir -p "$out_dir/ro"
echo old >"$out_dir/ro/key"
chmod 555 "$out_dir/ro"
# root writes anywhere: the front end runs as nobody then, from copies it can
# read wherever the checkout is.
as_user=()
[ "$(id -u)" != 0 ] || as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
mkdir -p "$work/shared_bin"
cp "$bin"/*wpapsk.* "$work/shared_bin/"
chmod -R a+rX "$work/shared_bin"
"${as_user[@]}" env HOME=/ "$java" -XX:-UsePerfData -Djava.library.path="$work/shared_bin" \
    -jar "$work/shared_bin/wpapsk.jar" -o "$out_dir/ro/key" IEEE password >/dev/null 2>"$work/err"
status=$?
if [ "$status" = 4 ] && grep -q "cannot write .*permission denied" "$work/err" && [ "$(cat "$out_dir/ro/key")" = old ] &&
    ! left_over; then
    pass output_read_only_directory
else
    fail "output_read_only_directory: exit $status, file $(cat "$out_dir/ro/key"): $(cat "$work/err")"
fi
chmod 755 "$out_dir/ro"
# A directory of one's own is written whoever one is, also as a user without a
# name (a container's): the owner is compared by user ID.
if [ "$(id -u)" = 0 ]; then
    ! getent passwd 54321 >/dev/null || echo "note: user 54321 has a name here"
    mkdir -p "$work/own"
    chown 54321:54321 "$work/own"
    chmod 700 "$work/own"
    setpriv --reuid=54321 --regid=54321 --clear-groups env HOME=/ "$java" -XX:-UsePerfData \
        -Djava.library.path="$work/shared_bin" -jar "$work/shared_bin/wpapsk.jar" -o "$work/own/key" IEEE password \
        >/dev/null 2>"$work/err"
    status=$?
    if [ "$status" = 0 ] && [ "$(cat "$work/own/key")" = "$ieee" ] && [ "$(stat -c %a:%u "$work/own/key")" = 600:54321 ]; then
        pass output_own_directory_unnamed_user
    else
        fail "output_own_directory_unnamed_user: exit $status: $(cat "$work/err")"
    fi
fi
wpa -o "$out_dir" IEEE password >/dev/null 2>"$work/err"
status=$?
[ "$status" = 4 ] && grep -q "directory" "$work/err" && pass output_is_directory ||
    fail "output_is_directory: exit $status: $(cat "$work/err")"

# refused_output <name> <exit status> [<stderr pattern>]: the status 4 and one line on
# stderr (matching the pattern, by default a refusal), nothing on stdout.
refused_output() {
    local name=$1 status=$2 want_err=${3:-"^wpa-psk: refusing to write "}
    if [ "$status" = 4 ] && [ "$(wc -l <"$work/err")" = 1 ] && grep -Eq -- "$want_err" "$work/err" && [ ! -s "$work/out" ]; then
        pass "$name"
    else
        fail "$name: exit $status, expected 4 and one line /$want_err/: $(cat "$work/err")"
    fi
}
# A directory its user may write but not list (0300): no handle on it, so it is
# refused rather than written by name, and nothing is left in it.
mkdir -p "$work/unlisted"
[ "$(id -u)" != 0 ] || chown 65534:65534 "$work/unlisted"
chmod 300 "$work/unlisted"
"${as_user[@]}" env HOME=/ "$java" -XX:-UsePerfData -Djava.library.path="$work/shared_bin" \
    -jar "$work/shared_bin/wpapsk.jar" -o "$work/unlisted/key" IEEE password >"$work/out" 2>"$work/err"
refused_output output_unlisted_directory $? "its directory $work/unlisted cannot be opened"
chmod 700 "$work/unlisted"
[ -z "$(ls -A "$work/unlisted")" ] && pass output_unlisted_directory_left_empty ||
    fail "output_unlisted_directory_left_empty: $(ls -A "$work/unlisted")"
# One rule for every directory, the loader's, whatever a directory's group is
# called. As a user of its own (54321, without a name, so that its group's
# name is its own), a 0775 directory whose group has another member (nobody)
# and a 0755 one whose ACL lets nobody write (which shows in the group bits,
# as the ACL mask) are refused, in one line saying how to fix it, though
# neither group is "shared" by its name; a 0755 directory of its own takes the key.
if [ "$(id -u)" = 0 ]; then
    as_54321=(setpriv --reuid=54321 --regid=54321 --clear-groups env HOME=/)
    mkdir -p "$work/private_group" "$work/acl" "$work/own_0755"
    chown 54321:54321 "$work/private_group" "$work/acl" "$work/own_0755"
    chmod 775 "$work/private_group"
    chmod 755 "$work/acl" "$work/own_0755"
    setfacl -m u:65534:rwx "$work/acl"
    # What makes each of them unsafe: the other user may change its entries.
    setpriv --reuid=65534 --regid=65534 --groups=54321 touch "$work/private_group/theirs" &&
        setpriv --reuid=65534 --regid=65534 --clear-groups touch "$work/acl/theirs" ||
        fail "output_group_writable_setup: nobody cannot write the directories"
    for d in private_group acl; do
        "${as_54321[@]}" "$java" -XX:-UsePerfData -Djava.library.path="$work/shared_bin" -jar "$work/shared_bin/wpapsk.jar" \
            -o "$work/$d/key" IEEE password >"$work/out" 2>"$work/err"
        refused_output "output_group_writable_refused ($d)" $? \
            "the directory $work/$d on its path is writable by its group \(mode 0775\).*; chmod g-w $work/$d fixes that\$"
        [ ! -e "$work/$d/key" ] || fail "output_group_writable_refused ($d): FILE was made"
    done
    "${as_54321[@]}" "$java" -XX:-UsePerfData -Djava.library.path="$work/shared_bin" -jar "$work/shared_bin/wpapsk.jar" \
        -o "$work/own_0755/key" IEEE password >/dev/null 2>"$work/err"
    status=$?
    if [ "$status" = 0 ] && [ "$(cat "$work/own_0755/key")" = "$ieee" ] && [ "$(stat -c %a:%u "$work/own_0755/key")" = 600:54321 ]; then
        pass output_own_0755_directory
    else
        fail "output_own_0755_directory: exit $status: $(cat "$work/err")"
    fi
fi
# Every FILE name the file system holds: one as long as its limit (255 bytes
# on ext4 and tmpfs) takes the key, beside a temporary file whose name does not
# grow with FILE's; one byte more is refused before anything is derived (no
# trace line), in one line.
name_max=$(getconf NAME_MAX "$out_dir")
longest=$(head -c "$name_max" /dev/zero | tr '\0' k)
wpa -o "$out_dir/$longest" IEEE password >"$work/out" 2>"$work/err"
status=$?
if [ "$status" = 0 ] && [ "$(cat "$out_dir/$longest")" = "$ieee" ] && [ ! -s "$work/err" ] && ! left_over; then
    pass "output_longest_name ($name_max bytes)"
else
    fail "output_longest_name ($name_max bytes): exit $status: $(cat "$work/err")"
fi
rm -f "$out_dir/$longest"
wpa -o "$out_dir/${longest}k" IEEE password >"$work/out" 2>"$work/err"
refused_output "output_name_too_long ($((name_max + 1)) bytes)" $? "^wpa-psk: cannot write $out_dir/${longest}k: File name too long\$"
# Only a regular file is replaced: a FIFO (and as root a device node, what -o
# /dev/null would have turned into a file) stays what it was.
mkfifo "$work/fifo"
wpa -o "$work/fifo" IEEE password >"$work/out" 2>"$work/err"
refused_output output_fifo_refused $? "it is not a regular file"
[ -p "$work/fifo" ] || fail "output_fifo_refused: the FIFO was replaced"
if [ "$(id -u)" = 0 ]; then
    mknod "$work/null" c 1 3
    wpa -o "$work/null" IEEE password >"$work/out" 2>"$work/err"
    refused_output output_device_refused $? "it is not a regular file"
    [ -c "$work/null" ] || fail "output_device_refused: the device node was replaced"
fi
# The whole path to FILE, as root against a symbolic link of nobody's: in a
# sticky directory of root's (/tmp/x -> D) or in nobody's own 0755 directory
# there. FILE in D, root's, is never replaced.
if [ "$(id -u)" = 0 ]; then
    mkdir -p "$work/tmp" "$work/victim"
    chmod 1777 "$work/tmp"
    echo precious >"$work/victim/wpa_supplicant.conf"
    setpriv --reuid=65534 --regid=65534 --clear-groups sh -c \
        'ln -s "$1" "$2/x" && mkdir -m 755 "$2/own" && ln -s "$1" "$2/own/l"' sh "$work/victim" "$work/tmp"
    for via in x own/l; do
        wpa --wpa-supplicant -o "$work/tmp/$via/wpa_supplicant.conf" IEEE password >"$work/out" 2>"$work/err"
        refused_output "output_through_their_link ($via)" $?
    done
    [ "$(cat "$work/victim/wpa_supplicant.conf")" = precious ] && [ "$(ls -A "$work/victim")" = wpa_supplicant.conf ] &&
        pass output_their_link_target_untouched || fail "output_their_link_target_untouched: $(ls -lA "$work/victim")"
fi

# A foreign JVM runs under qemu-user (binfmt), whose own loader would see
# LD_PRELOAD too and complain that it cannot load the shim: qemu hands it to
# the JVM alone then.
preload=(LD_PRELOAD="$shim")
if env LD_PRELOAD="$shim" "$java" -version 2>&1 | grep -q "cannot be preloaded"; then
    preload=(QEMU_SET_ENV=LD_PRELOAD="$shim")
fi
# -o FILE where someone else could rename the directory's entries: its owner,
# unless that is us or root, and everyone it lets write unless it is sticky.
# A watcher run as that other user (nobody) swaps the temporary file for a
# symbolic link to a 0666 file of theirs as soon as it appears, while the JVM
# waits in fsync (the shim) until the watcher has tried. Refused directories:
# exit 4, one line, nothing written anywhere. Allowed ones: the watcher cannot
# touch our file, and FILE is ours, 0600, the key.
#   race <name> <mode> <owner:group> <exit>
race() {
    local name=$1 mode=$2 owner=$3 want=$4
    local dir=$work/race_$name victim=$work/other/$name tried=$work/other/$name.tried
    mkdir -p "$dir" "$work/other"
    chown "$owner" "$dir"
    chmod "$mode" "$dir"
    : >"$victim"
    chown 65534:65534 "$work/other" "$victim"
    chmod 666 "$victim"
    setpriv --reuid=65534 --regid=65534 --clear-groups bash -c '
        for i in $(seq 12000); do
            for f in "$1"/.wpa-psk-*.tmp; do
                if [ -e "$f" ]; then
                    ln -s "$2" "$1/.swap" && mv -fT "$1/.swap" "$f" && echo swapped || echo "swap failed"
                    touch "$3"
                    exit
                fi
            done
            sleep 0.01
        done' watcher "$dir" "$victim" "$tried" >"$work/watcher" 2>&1 &
    local watcher=$!
    env "${preload[@]}" WPAPSK_FSYNC_DELAY=60 WPAPSK_FSYNC_UNTIL="$tried" "$java" -Djava.library.path="$bin" -jar "$bin/wpapsk.jar" \
        -o "$dir/key" IEEE password >"$work/out" 2>"$work/err"
    local status=$?
    kill "$watcher" 2>/dev/null
    wait "$watcher" 2>/dev/null
    local problems=()
    [ "$status" = "$want" ] || problems+=("exit $status, expected $want")
    [ ! -s "$victim" ] || problems+=("the key went into the other user's file")
    ! find "$dir" -name '.wpa-psk-*.tmp' | grep -q . || problems+=("a temporary file was left")
    if [ "$want" = 4 ]; then
        [ "$(wc -l <"$work/err")" = 1 ] && grep -q "refusing to write $dir/key: " "$work/err" ||
            problems+=("stderr is not one refusing line")
        [ ! -e "$dir/key" ] && [ ! -L "$dir/key" ] || problems+=("FILE was made")
    else
        [ ! -L "$dir/key" ] && [ "$(cat "$dir/key")" = "$ieee" ] && [ "$(stat -c %a:%u "$dir/key")" = "600:$(id -u)" ] ||
            problems+=("FILE is not ours, 0600, the key: $(ls -l "$dir/key")")
        grep -qx "swap failed" "$work/watcher" || problems+=("the watcher did not try: $(cat "$work/watcher")")
    fi
    if [ ${#problems[@]} -eq 0 ]; then
        pass "output_race_$name"
    else
        fail "output_race_$name: ${problems[*]}: $(cat "$work/err")"
    fi
}
if [ "$(id -u)" = 0 ]; then
    #    name             mode owner          exit
    race world_writable   0777 root:root      4
    race group_writable   0775 root:nogroup   4
    race owned_by_other   0755 nobody:nogroup 4
    race sticky           1777 root:root      0
    race sticky_group     1775 root:nogroup   0
    race private_group    0775 root:root      4
else
    echo "skip output_race_*: they need root, for a second user (setpriv)"
fi

# Ctrl-C while -o waits in fsync: no temporary file is left behind, and FILE
# keeps its old content. SIGINT goes to the JVM's process group, as a terminal
# sends it; the JVM starts with SIGINT at its default (a background job of
# this non-interactive shell would start with it ignored, and so would the JVM).
mkdir -p "$work/interrupted"
echo old >"$work/interrupted/key"
python3 -c 'import os, signal, sys
signal.signal(signal.SIGINT, signal.SIG_DFL)
os.setpgrp()
os.execvp(sys.argv[1], sys.argv[1:])' env "${preload[@]}" WPAPSK_FSYNC_DELAY=60 \
    "$java" -Djava.library.path="$bin" -jar "$bin/wpapsk.jar" -o "$work/interrupted/key" IEEE password \
    >/dev/null 2>"$work/err" &
jvm=$!
seen=no
for i in $(seq 1200); do
    if find "$work/interrupted" -name '.wpa-psk-*.tmp' | grep -q .; then
        seen=yes
        break
    fi
    sleep 0.05
done
kill -INT -- -"$jvm"
wait "$jvm"
status=$?
if [ "$seen" = yes ] && [ "$status" = 130 ] && ! find "$work/interrupted" -name '.wpa-psk-*.tmp' | grep -q . &&
    [ "$(cat "$work/interrupted/key")" = old ]; then
    pass output_ctrl_c_leaves_no_temporary_file
else
    fail "output_ctrl_c_leaves_no_temporary_file: temporary file seen: $seen, exit $status, left: $(ls -A "$work/interrupted"), FILE: $(cat "$work/interrupted/key"): $(cat "$work/err")"
fi

# The new name is durable: the file is forced to disk, renamed over FILE, and
# then its directory is forced to disk too. The shim logs each fsync and rename.
mkdir -p "$work/synced"
echo old >"$work/synced/key"
env "${preload[@]}" WPAPSK_FSYNC_DELAY=0 WPAPSK_FSYNC_LOG="$work/fsync.log" "$java" -XX:-UsePerfData \
    -Djava.library.path="$bin" -jar "$bin/wpapsk.jar" -o "$work/synced/key" IEEE password >/dev/null 2>"$work/err"
status=$?
steps=$(grep -F " $work/synced" "$work/fsync.log" | sed -E 's/\.wpa-psk-[0-9a-f]{16}\.tmp$/.wpa-psk-N.tmp/' | tr '\n' ' ')
if [ "$status" = 0 ] && [ "$steps" = "fsync $work/synced/.wpa-psk-N.tmp rename $work/synced/key fsync $work/synced " ] &&
    [ "$(cat "$work/synced/key")" = "$ieee" ]; then
    pass output_directory_synced_after_rename
else
    fail "output_directory_synced_after_rename: exit $status, steps '$steps': $(cat "$work/err")"
fi

# wpa_supplicant reads the block that -o wrote and finds the network with the
# psk wpa_passphrase gives. It runs on lo with the wired driver, under a
# timeout, and is stopped as soon as it has parsed the file.
supplicant_reads() {
    local name=$1 ssid=$2 conf=$3
    local want_psk want_ssid bytes
    want_psk=$(psk_of "$ssid" password | tr A-F a-f | sed 's/../& /g; s/ $//')
    want_ssid=$(printf %s "$ssid" | od -An -tx1 -v | xargs)
    bytes=$(printf %s "$ssid" | wc -c)
    timeout 30 wpa_supplicant -c "$conf" -i lo -D wired -dd -K >"$work/supplicant" 2>&1 &
    local pid=$! i
    for i in $(seq 100); do
        grep -q -e '^Priority group' -e 'Failed to read or parse' "$work/supplicant" && break
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    kill "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    # Only its reading of the file counts, which ends at "Priority group": what
    # the wired driver logs later (a scan on lo that fails, say) is not ours.
    sed '/^Priority group/q' "$work/supplicant" >"$work/parsed"
    local got_ssid
    got_ssid=$(sed -n '/^ssid - hexdump_ascii/{n;p;}' "$work/parsed" | awk -v n="$bytes" '{ for (i = 1; i <= n; i++) printf "%s%s", (i > 1 ? " " : ""), $i }')
    if grep -qxF "PSK - hexdump(len=32): $want_psk" "$work/parsed" && [ "$got_ssid" = "$want_ssid" ] &&
        grep -q '^Priority group' "$work/parsed" && ! grep -Eq '^Line [0-9]+: |Failed to read or parse' "$work/parsed"; then
        pass "$name"
    else
        fail "$name: ssid '$got_ssid', expected '$want_ssid': $(grep -m3 -E '^Line [0-9]+: |PSK|Failed' "$work/parsed")"
    fi
}
if command -v wpa_supplicant >/dev/null; then
    wpa --wpa-supplicant -o "$out_dir/conf" IEEE password >/dev/null 2>&1
    supplicant_reads supplicant_parses_block IEEE "$out_dir/conf"
    ssid=$(printf 'Caf\xc3\xa9 "x"')
    wpa --wpa-supplicant -o "$out_dir/conf_hex" "$ssid" password >/dev/null 2>&1
    supplicant_reads supplicant_parses_hex_ssid "$ssid" "$out_dir/conf_hex"
else
    fail "supplicant_parses_block: wpa_supplicant is not installed (wpasupplicant)"
fi

# Every text the front end echoes is escaped, as an option is: the program's
# name in the usage (on stderr and, for --help, on stdout), whether a link to
# the wrapper or the jar as typed bears the escape sequence, and the paths of
# the environment in the loader's error (XDG_CACHE_HOME; the cache refused, the
# temporary directory missing, so that nothing loads).
esc=$(printf '\033]0;x\007')
mkdir -p "$work/jar$esc" "$work/cache$esc"
chmod 777 "$work/cache$esc"
cp "$bin/wpapsk.jar" "$work/jar$esc/"
ln -s "$repo/wpa-psk" "$work/wpa-psk$esc"
# escaped <name> <out | err> <exit> <line> -- <command>...: the status, that exact line
# on that stream, and no ESC byte on either.
escaped() {
    local name=$1 stream=$2 want_exit=$3 want=$4
    shift 5
    "$@" >"$work/out" 2>"$work/err"
    local status=$? text=$work/$stream
    if [ "$status" = "$want_exit" ] && grep -qxF -- "$want" "$text" && ! grep -q "$(printf '\033')" "$work/out" "$work/err"; then
        pass "$name"
    else
        fail "$name: exit $status, expected $want_exit and the line '$want' on std$stream: $(cat -v "$text")"
    fi
}
shown='\x1b]0;x\x07'
usage_end='[--wpa-supplicant] [-o FILE] [--] <ssid> [<passphrase>]'
escaped usage_names_link_escaped    err 2 "usage: wpa-psk$shown $usage_end" \
    -- env WPAPSK_BIN_DIR="$bin" WPAPSK_JAVA="$java" "$work/wpa-psk$esc" --frob
escaped help_names_link_escaped     out 0 "usage: wpa-psk$shown $usage_end" \
    -- env WPAPSK_BIN_DIR="$bin" WPAPSK_JAVA="$java" "$work/wpa-psk$esc" --help
escaped usage_names_jar_escaped     err 2 "usage: java -jar $work/jar$shown/wpapsk.jar $usage_end" \
    -- "$java" -jar "$work/jar$esc/wpapsk.jar" --frob
escaped wrapper_java_escaped        err 3 "wpa-psk: no JVM: '$work/none$shown' is not found (install a JDK, or set WPAPSK_JAVA)" \
    -- env WPAPSK_BIN_DIR="$bin" WPAPSK_JAVA="$work/none$esc" "$repo/wpa-psk" IEEE password
# (JDK 25 warns of the missing java.io.tmpdir itself, a line of its own.)
XDG_CACHE_HOME="$work/cache$esc" "$java" -Djava.io.tmpdir="$work/none" -jar "$bin/wpapsk.jar" IEEE password >"$work/out" 2>"$work/err"
status=$?
if [ "$status" = 3 ] && [ "$(grep -cv '^WARNING: java.io.tmpdir directory does not exist$' "$work/err")" = 1 ] &&
    grep -qF "$work/cache$shown/wpapsk: not used: the directory $work/cache$shown on its path" "$work/err" &&
    ! grep -q "$(printf '\033')" "$work/err"; then
    pass loader_error_escaped
else
    fail "loader_error_escaped: exit $status: $(cat -v "$work/err")"
fi

# The library cannot be loaded: status 3 and one line naming the cause.
mkdir -p "$work/jar_only"
cp "$bin/wpapsk.jar" "$work/jar_only/"
zip -q -d "$work/jar_only/wpapsk.jar" 'com/tavix/pelmot/wpapsk/native/*'  # the jar's own library too
WPAPSK_BIN_DIR="$work/jar_only" WPAPSK_JAVA="$java" "$repo/wpa-psk" IEEE password >"$work/out" 2>"$work/err"
status=$?
if [ "$status" = 3 ] && [ "$(wc -l <"$work/err")" = 1 ] && grep -q "cannot load the native library: .*UnsatisfiedLinkError" "$work/err"; then
    pass library_missing
else
    fail "library_missing: exit $status: $(head -n 3 "$work/err")"
fi
# JDK 24 and later, native access denied: the class's clear message, one line.
if "$java" --illegal-native-access=deny -version >/dev/null 2>&1; then
    "$java" --illegal-native-access=deny -Djava.library.path="$bin" -cp "$bin/wpapsk.jar" \
        com.tavix.pelmot.tools.WpaPsk IEEE password >"$work/out" 2>"$work/err"
    status=$?
    if grep -q 'UnsatisfiedLinkError: .*native access is denied.*--enable-native-access=ALL-UNNAMED' "$work/err" &&
        [ "$status" = 3 ] && [ "$(wc -l <"$work/err")" = 1 ] && ! grep -Eq '^[0-9A-F]{64}$' "$work/out"; then
        pass native_access_denied
    else
        fail "native_access_denied: exit $status: $(head -n 3 "$work/err")"
    fi
fi

# The wrapper itself, with a stand-in cmake: found through a symlink and with
# CDPATH set, quiet when the build has nothing to do, status 3 when it fails.
mkdir -p "$work/fake" "$work/a dir/bin" "$work/a dir/build"
cat >"$work/fake/cmake" <<'FAKE'
#!/bin/sh
pwd >>"$FAKE_LOG"
echo "[100%] Built target wpapsk"
[ -z "$FAKE_FAIL" ] || { echo "CMake Error: $FAKE_FAIL"; exit 1; }
FAKE
chmod +x "$work/fake/cmake"
ln -s "$repo/wpa-psk" "$work/a dir/bin/wpa-psk"
(
    cd "$work/a dir" &&
        PATH="$work/fake:$PATH" CDPATH="$work/a dir:$work" FAKE_LOG="$work/cmake_dirs" FAKE_FAIL= WPAPSK_JAVA="$java" \
            bin/wpa-psk IEEE password >"$work/out" 2>"$work/err"
)
if [ "$(sort -u "$work/cmake_dirs")" = "$repo" ] && ! grep -q "Built target" "$work/err" &&
    ! grep -q "CMake Error" "$work/err"; then
    pass wrapper_through_symlink_quiet_build
else
    fail "wrapper_through_symlink_quiet_build: cmake ran in '$(sort -u "$work/cmake_dirs" 2>&1)': $(head -n 3 "$work/err")"
fi
PATH="$work/fake:$PATH" FAKE_LOG="$work/cmake_dirs" FAKE_FAIL="no compiler" WPAPSK_JAVA="$java" \
    "$work/a dir/bin/wpa-psk" IEEE password >"$work/out" 2>"$work/err"
status=$?
if [ "$status" = 3 ] && grep -q "CMake Error: no compiler" "$work/err" && grep -q "wpa-psk: the build failed" "$work/err" &&
    [ ! -s "$work/out" ]; then
    pass wrapper_build_fails
else
    fail "wrapper_build_fails: exit $status: $(cat "$work/err")"
fi

# A pass-phrase typed at a terminal: no echo, the prompt on the terminal,
# whatever stdout and stderr are.
if command -v python3 >/dev/null; then
    WPAPSK_BIN_DIR="$bin" WPAPSK_JAVA="$java" python3 "$repo/tests/front_end_pty.py" "$repo/wpa-psk" "$bin" "$java" \
        >"$work/pty" 2>&1
    cat "$work/pty"
    passed=$((passed + $(grep -c '^ok ' "$work/pty")))
    failed=$((failed + $(grep -c '^FAIL' "$work/pty")))
    grep -q '^pty: ' "$work/pty" || fail "pty driver did not finish"
else
    fail "pty cases: python3 is not installed"
fi

echo "front end ($java): $passed passed, $failed failed"
[ "$failed" -eq 0 ]
