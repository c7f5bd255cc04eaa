#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# Runs Windows on Arm64 programs under Debian's arm64 Wine, unpacked in <wine>
# (fetch_wine.sh), through qemu-aarch64, in the prefix $WINEPREFIX:
#   run_test.sh <wine> prefix      make the prefix unless it is there
#   run_test.sh <wine> stop        stop the prefix's server
#   run_test.sh <wine> test <program.exe> <features> <crypto: absent|present> <compression: portable|armv8> <log folder>
# "test" runs the program with qemu's instruction log on, one file per process
# (QEMU_LOG=in_asm), and passes when the program passes (cmake/wine-run: its
# closing line printed, no exception left unhandled) and the log shows the
# compression ran: armv8, every Armv8 SHA-1 instruction; portable, none.
# Wine reports the processor's features from /proc/cpuinfo, which under
# qemu-user is the host's x86-64 one: <features> "host" runs with it as it is;
# else <features> is the Features line of an arm64 /proc/cpuinfo bound over it
# in a mount namespace of its own (root only; else NOT TESTED). <crypto> is
# what IsProcessorFeaturePresent must then say of the crypto instructions
# (PF_ARM_V8_CRYPTO_INSTRUCTIONS_AVAILABLE: SHA-1, SHA-256, AES, PMULL), which
# the program checks. WPAPSK_SHA1 comes from the test.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
wine=$(cd "$1" && pwd)
mode=$2
root=$wine/root
qemu=(env "QEMU_LD_PREFIX=$root" qemu-aarch64)
# Wine starts its server and its helper processes as programs of their own,
# which only binfmt hands to qemu (scripts/register-qemu-binfmt).
if ! QEMU_LD_PREFIX=$root "$root/usr/lib/wine/wineserver64" --version >/dev/null 2>&1; then
    echo "NOT TESTED: windows-aarch64 under arm64 Wine (no binfmt: the kernel does not start arm64 programs)"
    exit 0
fi
case $mode in
    prefix)
        [ -f "${WINEPREFIX:?}/system.reg" ] && exit 0  # made by an earlier run; each run updates it if need be
        exec "${qemu[@]}" "$root/usr/lib/wine/wine64" wineboot --init ;;
    stop) "${qemu[@]}" "$root/usr/lib/wine/wineserver64" -k; exit 0 ;;  # none may be running
    test) ;;
    *) echo "run_test.sh: unknown mode $mode" >&2; exit 2 ;;
esac
program=$3
features=$4
crypto=$5
compression=$6
logs=$7

rm -rf "$logs"
mkdir -p "$logs"
# Wine tells its processes the processor's features through memory its server
# shares out, set up from the /proc/cpuinfo of the session's first process:
# each run starts a session of its own, in its namespace.
"${qemu[@]}" "$root/usr/lib/wine/wineserver64" -k 2>/dev/null
"${qemu[@]}" "$root/usr/lib/wine/wineserver64" -w 2>/dev/null
command=("$here/../../cmake/wine-run" --closing-line '^Windows on Arm64 DLL test: passed'
    "${qemu[@]}" "$root/usr/lib/wine/wine64" "$program")
export WPAPSK_EXPECT_SHA1_FEATURE=$crypto QEMU_LOG=in_asm QEMU_LOG_FILENAME="$logs/%d.log"
if [ "$features" != host ]; then
    if [ "$(id -u)" -ne 0 ] || ! unshare -m true 2>/dev/null; then
        echo "NOT TESTED: the $compression compression with the features $features reported (needs root for a mount namespace)"
        exit 0
    fi
    cat >"$logs/cpuinfo" <<EOF
processor	: 0
BogoMIPS	: 50.00
Features	: $features
CPU implementer	: 0x41
CPU architecture: 8
CPU variant	: 0x0
CPU part	: 0xd08
CPU revision	: 3

EOF
    unshare -m --propagation private sh -c 'mount --bind "$0" /proc/cpuinfo && exec "$@"' "$logs/cpuinfo" "${command[@]}"
else
    "${command[@]}"
fi
status=$?

instructions=(sha1c sha1h sha1m sha1p sha1su0 sha1su1)
ran=$(cat "$logs"/*.log 2>/dev/null | grep -ohE '\bsha1(c|h|m|p|su0|su1)\b' | sort -u | paste -sd ' ')
echo "SHA-1 instructions qemu translated: ${ran:-none}"
if [ "$compression" = armv8 ] && [ "$ran" != "${instructions[*]}" ]; then
    echo "FAIL the armv8 compression ran: not every SHA-1 instruction was translated" >&2
    status=1
elif [ "$compression" = portable ] && [ -n "$ran" ]; then
    echo "FAIL the portable compression ran: SHA-1 instructions were translated" >&2
    status=1
fi
[ "$status" -eq 0 ] && rm -rf "$logs"  # tens of megabytes; kept when a run fails
exit "$status"
