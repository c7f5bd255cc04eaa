#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# A user's Maven project (java/consumer/) against the jar in the build's local
# repository, its tests forked into the given JVM:
#   tests/consumer_test.sh <mvn> <local repository> <version> <build directory> <java> <cache home>
#                          [quick] [--remote <repository>]
# Surefire runs the tests on the module path and on the class path, both over
# its TCP channel, and (unless quick: an emulated JVM is slow to fork) once
# more over its default channel, the forked JVM's standard output. Passes when
# the build does, the library's trace lines reach Maven's console, the default
# channel alone is reported corrupted (with its .dumpstream file holding a
# trace line), and nothing else warns.
# With --remote, as a user takes a release: the local repository starts empty,
# the project asks for <version> (a range such as [1.0,2.0)) from <repository>
# as a file: repository (the release's maven-repository/), and must get its
# jar from there; what else the build needs comes from the user's own local
# repository, read as a repository too (it keeps no checksums: not checked),
# or else from Maven Central.
set -uo pipefail
mvn=$1 repository=$2 version=$3 build=$4 java=$5 cache=$6
shift 6
quick= remote=
while [ $# -gt 0 ]; do
    case $1 in
        quick) quick=quick ;;
        --remote) remote=$(cd "$2" && pwd); shift ;;
        *) echo "consumer_test.sh: unknown argument $1" >&2; exit 2 ;;
    esac
    shift
done
pom=$(cd "$(dirname "$0")/../java/consumer" && pwd)/pom.xml
log=$build.log
rm -rf "$build"
mkdir -p "$(dirname "$build")"
settings=()
if [ -n "$remote" ]; then
    rm -rf "$repository"
    mkdir -p "$build"
    user_repository=$HOME/.m2/repository
    cat >"$build/settings.xml" <<EOF
<settings>
  <profiles>
    <profile>
      <id>release</id>
      <repositories>
        <repository><id>wpapsk-release</id><url>file://$remote</url></repository>
        <repository>
          <id>user-local</id><url>file://$user_repository</url>
          <releases><checksumPolicy>ignore</checksumPolicy></releases>
        </repository>
      </repositories>
      <pluginRepositories>
        <pluginRepository>
          <id>user-local</id><url>file://$user_repository</url>
          <releases><checksumPolicy>ignore</checksumPolicy></releases>
        </pluginRepository>
      </pluginRepositories>
    </profile>
  </profiles>
  <activeProfiles><activeProfile>release</activeProfile></activeProfiles>
</settings>
EOF
    settings=(-s "$build/settings.xml")
fi
"$mvn" "${settings[@]}" -B --no-transfer-progress -Dstyle.color=never -f "$pom" -Dmaven.repo.local="$repository" -Dwpapsk.version="$version" \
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
if [ -n "$remote" ]; then
    # The jar Maven chose, and where it took it from.
    got=$(ls "$repository"/com/tavix/pelmot/wpapsk/*/wpapsk-*.jar 2>/dev/null)
    released=$(ls "$remote"/com/tavix/pelmot/wpapsk/*/wpapsk-*[0-9].jar)
    if [ -z "$got" ] || ! cmp -s "$got" "$released" ||
        ! grep -q "^$(basename "$released")>wpapsk-release=$" "$(dirname "$got")/_remote.repositories"; then
        problems+=("the jar for $version is not the release's $released (got: ${got:-none})")
    fi
fi
if [ ${#problems[@]} -ne 0 ]; then
    printf 'FAIL %s\n' "${problems[@]}"
    grep -v '^\[INFO\] *$' "$log" | tail -n 60
    exit 1
fi
grep -E '^\[INFO\] (--- maven-surefire|Tests run:)' "$log"
echo "consumer ($java${remote:+, $version from $remote}): passed"
