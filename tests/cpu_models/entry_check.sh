#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# Shows which compression's code a test program ran on one of qemu's CPU
# models, from qemu's log of the code it translated:
#   entry_check.sh <qemu> <c++filt> <model> <compression> <log> <program> <arguments>...
# Runs the program under `<qemu> -cpu <model>` with QEMU_LOG=in_asm, which logs
# "IN: <symbol>" for each block of the program's code it translates, and finds
# the library's entry points among those symbols: functions of the global
# namespace named for a compression (...Portable, ...Ssse3, ...Avx2,
# ...ShaExtensions, ...Armv8). Passes when the program passes, the
# compression's sha1Compress<Name> and (but for the portable code, which has
# none) hmacSha1Short<Name> ran, and no other compression's function did.
# Nothing of this runs in the program: it is qemu's record of what it ran.
set -uo pipefail
qemu=$1 cxxfilt=$2 model=$3 compression=$4 log=$5
shift 5
case $compression in
    portable) name=Portable ;;
    ssse3) name=Ssse3 ;;
    avx2) name=Avx2 ;;
    sha-extensions) name=ShaExtensions ;;
    armv8) name=Armv8 ;;
    *) echo "entry_check.sh: unknown compression $compression" >&2; exit 2 ;;
esac
rm -f "$log"
QEMU_LOG=in_asm QEMU_LOG_FILENAME=$log "$qemu" -cpu "$model" "$@"
status=$?

ran=$(sed -n 's/^IN: \([^ ]*\).*/\1/p' "$log" | sort -u | "$cxxfilt" -p | sed 's/ \[clone [^]]*\]//g' |
    grep -E '^[a-z][A-Za-z0-9]*(Portable|Ssse3|Avx2|ShaExtensions|Armv8)$' | sort -u)
echo "the library's entry points qemu ran on $model: $(paste -sd ' ' <<<"$ran")"
required=("sha1Compress$name")
[ "$compression" = portable ] || required+=("hmacSha1Short$name")
for function in "${required[@]}"; do
    if ! grep -qx "$function" <<<"$ran"; then
        echo "FAIL $function did not run: the $compression compression was not reached" >&2
        status=1
    fi
done
others=$(grep -v "$name\$" <<<"$ran" | paste -sd ' ')
if [ -n "$others" ]; then
    echo "FAIL another compression's code ran where $compression was chosen: $others" >&2
    status=1
fi
[ "$status" -eq 0 ] && rm -f "$log"  # a few megabytes; kept when the run fails
exit "$status"
