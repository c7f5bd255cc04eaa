#!/usr/bin/env bash
# The command-line front end as people run it: ./wpa-psk (and java -jar where
# the wrapper's help is the point), one row per case.
#   tests/front_end_test.sh <directory with wpapsk.jar and the library> <java>
set -u
bin=$1
java=$2
repo=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

ieee=F42C6FC52DF0EBEF9EBB4B90B38A5F902E83FE1B135A70E23AED762E9710A12E
cafe=41C07A973E5C54809AC35348D63B03A5CB79CC1CA4030D7AA88418F52B1F7FEB
trace="PBKDF2: calling matrixHmacSha1 with digest: "
passed=0
failed=0

# ./wpa-psk can unbuffer the C library's stdout only for a JVM of stdbuf's
# word size and machine; otherwise the key is checked to be there, not to be last.
# ELF class (word size) and machine: stdbuf's library loads only into a
# program alike in both (not into an arm64 JVM under qemu, say).
elf_kind() {
    local file
    file=$(readlink -f "$1") || return 0
    { od -An -j4 -N1 -tu1 "$file" && od -An -j18 -N2 -tu2 "$file"; } 2>/dev/null | tr -s ' \n' ' '
}
ordered=yes
if [ -e /usr/libexec/coreutils/libstdbuf.so ] &&
    [ "$(elf_kind "$java")" != "$(elf_kind /usr/libexec/coreutils/libstdbuf.so)" ]; then
    ordered=no
    echo "NOT TESTED: the key as the last line (stdbuf cannot preload into this JVM's word size or machine)"
fi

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
    if [ "$ordered" = no ] && [ "$via" = wrapper ] && [ "$want_last" != "*" ]; then
        grep -qxF -- "$want_last" "$work/out" || problems+=("no line '$want_last'")
    else
        [ "$want_last" = "*" ] || [ "$last" = "$want_last" ] || problems+=("last line '$last', expected '$want_last'")
    fi
    if [ -z "$want_err" ]; then
        [ ! -s "$work/err" ] || problems+=("unexpected stderr: $(cat "$work/err")")
    else
        grep -Eq -- "$want_err" "$work/err" || problems+=("stderr does not match /$want_err/: $(cat "$work/err")")
    fi
    # No key may come out of text that was not read exactly.
    if [ "$want_exit" != 0 ] && grep -Eq '^[0-9A-F]{64}$' "$work/out"; then problems+=("a key was printed"); fi
    if [ ${#problems[@]} -eq 0 ]; then
        passed=$((passed + 1))
        echo "ok   $name"
    else
        failed=$((failed + 1))
        echo "FAIL $name: ${problems[*]}"
        echo "     stdout: $(od -c "$work/out" | head -n 8)"
    fi
}

#     name                     via     env          stdin              exit last    stderr
check two_arguments            wrapper -            -                  0 "$ieee" "" -- IEEE password
check c_locale_non_ascii       wrapper LC_ALL=C     -                  0 "$cafe" "" -- 'Caf\xc3\xa9' 'p\xc3\xa4ssword'
check posix_locale_non_ascii   wrapper "LANG= LC_ALL=POSIX" -          0 "$cafe" "" -- 'Caf\xc3\xa9' 'p\xc3\xa4ssword'
check stdin_line               wrapper -            'password\n'       0 "$ieee" "" -- IEEE
check stdin_crlf               wrapper -            'password\r\n'     0 "$ieee" "" -- IEEE
check stdin_no_line_end        wrapper -            'password'         0 "$ieee" "" -- IEEE
check stdin_first_line_only    wrapper -            'password\nmore\n' 0 "$ieee" "" -- IEEE
check stdin_utf8               wrapper LC_ALL=C     'p\xc3\xa4ssword\n' 0 "$cafe" "" -- 'Caf\xc3\xa9'
check stdin_bad_utf8           wrapper -            'p\xe4ssword\n'    2 "*" "not valid UTF-8" -- IEEE
check stdin_empty              wrapper -            -                  2 "*" "standard input is empty" -- IEEE
check latin1_argument          wrapper -            -                  2 "*" "U\+FFFD.*standard input|U\+FFFD" -- IEEE 'p\xe4ssword'
check c_locale_jar_refuses     jar     "LANG= LC_ALL=C" -              2 "*" "pass-phrase holds U\+FFFD" -- IEEE 'p\xc3\xa4ssword'
check c_locale_jar_ssid        jar     "LANG= LC_ALL=C" -              2 "*" "SSID holds U\+FFFD.*UTF-8 locale" -- 'Caf\xc3\xa9' password
check outside_bmp_warns        wrapper -            -                  0 "*" "outside the Basic Multilingual Plane" -- IEEE 'password\xf0\x9f\x98\x80'
check refused_too_short        wrapper -            -                  1 "Pass-Phrase is too short!  Valid length is 8 to 63 characters." "refused" -- IEEE short
check refused_ssid_from_stdin  wrapper -            'password\n'       1 "ESSID is too long!  Length must be 32 characters or less." "refused" -- 0123456789012345678901234567890123
check help                     wrapper -            -                  0 "*" "" -- --help
check version                  wrapper -            -                  0 "*" "" -- --version
check no_arguments             wrapper -            -                  2 "*" "usage:" --
check three_arguments          wrapper -            -                  2 "*" "usage:" -- IEEE password extra
check unknown_option           wrapper -            -                  2 "*" "unknown option --frob" -- --frob IEEE password
check wpa_supplicant           wrapper -            -                  0 "}" "" -- --wpa-supplicant IEEE password
check wpa_supplicant_stdin     wrapper -            'password\n'       0 "}" "" -- --wpa-supplicant IEEE
check jar_runs_front_end       jar     -            -                  0 "*" "" -- IEEE password

# Whole outputs where the order and every byte count.
whole() {
    local name=$1 expected=$2
    if [ "$ordered" = no ]; then
        echo "skip $name (NOT TESTED: order)"
        return
    fi
    if [ "$(od -c "$work/out")" = "$(printf "$expected" | od -c)" ]; then
        passed=$((passed + 1))
        echo "ok   $name"
    else
        failed=$((failed + 1))
        echo "FAIL $name: stdout was"
        od -c "$work/out" | head -n 20
    fi
}
# Through a pipe: the trace lines, then the key last.
WPAPSK_BIN_DIR="$bin" WPAPSK_JAVA="$java" "$repo/wpa-psk" IEEE password 2>/dev/null | cat >"$work/out"
whole key_last_through_pipe "${trace}4945454500000001\r\n${trace}4945454500000002\r\n$ieee\n"
# Into a file, a refusal: the library's message on a line of its own.
WPAPSK_BIN_DIR="$bin" WPAPSK_JAVA="$java" "$repo/wpa-psk" IEEE short >"$work/out" 2>/dev/null
whole refusal_on_its_own_line "Pass-Phrase is too short!  Valid length is 8 to 63 characters.\n"
# A network block for an SSID that needs the hex form, and no pass-phrase in it.
ssid=$(printf 'Caf\xc3\xa9 "x"')
key=$(WPAPSK_BIN_DIR="$bin" WPAPSK_JAVA="$java" "$repo/wpa-psk" "$ssid" password 2>/dev/null | tail -n 1 | tr A-F a-f)
WPAPSK_BIN_DIR="$bin" WPAPSK_JAVA="$java" "$repo/wpa-psk" --wpa-supplicant "$ssid" password >"$work/out" 2>/dev/null
whole wpa_supplicant_block "${trace}436166c3a92022782200000001\r\n${trace}436166c3a92022782200000002\r\nnetwork={\n\tssid=436166c3a920227822\n\tpsk=$key\n}\n"
WPAPSK_BIN_DIR="$bin" WPAPSK_JAVA="$java" "$repo/wpa-psk" --version >"$work/out" 2>/dev/null
grep -Eqx 'wpa-psk [0-9]+\.[0-9]+\.[0-9]+' "$work/out" && { passed=$((passed + 1)); echo "ok   version_text"; } ||
    { failed=$((failed + 1)); echo "FAIL version_text: $(cat "$work/out")"; }

# JDK 24 and later, native access denied: the class's clear UnsatisfiedLinkError.
if "$java" --illegal-native-access=deny -version >/dev/null 2>&1; then
    "$java" --illegal-native-access=deny -Djava.library.path="$bin" -cp "$bin/wpapsk.jar" \
        com.tavix.pelmot.tools.WpaPsk IEEE password >"$work/out" 2>"$work/err"
    if grep -q 'UnsatisfiedLinkError: .*native access is denied.*--enable-native-access=ALL-UNNAMED' "$work/err" &&
        ! grep -Eq '^[0-9A-F]{64}$' "$work/out"; then
        passed=$((passed + 1))
        echo "ok   native_access_denied"
    else
        failed=$((failed + 1))
        echo "FAIL native_access_denied: $(head -n 3 "$work/err")"
    fi
fi

echo "front end ($java): $passed passed, $failed failed"
[ "$failed" -eq 0 ]
