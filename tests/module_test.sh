#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# The jar as a named module, each case in a fresh JVM of the given JDK:
#   tests/module_test.sh <wpapsk jar> <java> <work directory>
# The jar holds the module descriptor at its root and every other class as Java
# 8 bytecode, with no versioned entries (not a multi-release jar); a modular application that
# requires com.tavix.pelmot.wpapsk compiles against it with -Xlint:all -Werror
# (no requires-automatic warning), runs on the module path silently when
# native access is granted to the module (and on JDK 24+ names the module in
# the warning when it is not), and a jlink image of it gives the key.
# A runtime without javac and jar (the foreign JVMs run under qemu-user) has
# the application compiled by the javac on PATH; one without jlink cannot be
# linked, which is reported as NOT TESTED.
set -uo pipefail
jar=$(readlink -f "$1") java=$2 work=$3
jdk=$(dirname "$(dirname "$java")")
tools=$jdk/bin
[ -x "$tools/javac" ] && [ -x "$tools/jar" ] || tools=$(dirname "$(readlink -f "$(command -v javac)")")
here=$(cd "$(dirname "$0")" && pwd)
ieee=F42C6FC52DF0EBEF9EBB4B90B38A5F902E83FE1B135A70E23AED762E9710A12E
module=com.tavix.pelmot.wpapsk
app=com.example.keys
. "$here/support/jvm_cases.sh"
# What the application prints for IEEE/password: its converter's module, the key.
keyed() { grep -qx "module $module $ieee" "$work/out"; }

# The descriptor and the bytecode: module-info.class at the root the one Java 9
# class, the rest major 52; nothing under META-INF/versions, no Multi-Release.
described=$("$tools/jar" --describe-module --file "$jar" 2>&1)
majors=$(mkdir -p "$work/classes" && cd "$work/classes" && unzip -q "$jar" '*.class' &&
    find . -name '*.class' -exec sh -c 'printf "%s %d\n" "$1" "$(od -An -j7 -N1 -tu1 "$1")"' _ {} \; | sort)
versioned=$(unzip -Z1 "$jar" | grep '^META-INF/versions/')
if grep -q "^$module@.* jar:.*!/module-info.class" <<<"$described" &&
    [ "$(grep '^exports ' <<<"$described")" = "exports com.tavix.pelmot.internal.win32" ] &&
    grep -qx "main-class com.tavix.pelmot.tools.WpaPsk" <<<"$described" &&
    [ "$(grep -c . <<<"$majors")" -gt 1 ] &&
    [ "$(grep -v ' 52$' <<<"$majors")" = "./module-info.class 53" ] && [ -z "$versioned" ] &&
    ! unzip -p "$jar" META-INF/MANIFEST.MF | grep -qi '^Multi-Release:'; then
    ok module_descriptor_at_root_only_java9_class
else
    fail module_descriptor_at_root_only_java9_class "$described / $(grep -v ' 52$' <<<"$majors") / $versioned"
fi

# A modular application (Java 9 and later) compiles against the module without a warning.
if "$tools/javac" --release 9 -Xlint:all -Werror -p "$jar" -d "$work/app" $(find "$here/modular-app" -name '*.java') >"$work/out" 2>&1; then
    ok application_compiles_without_warning
else
    fail application_compiles_without_warning "$(head -n 5 "$work/out")"
fi

# The rules the loader and the front end share are no API: neither the module
# nor the bundle exports their package.
manifest=$(unzip -p "$jar" META-INF/MANIFEST.MF | tr -d '\r' | sed -e ':a' -e 'N' -e '$!ba' -e 's/\n //g')
if grep -qx "contains com.tavix.pelmot.internal.trust" <<<"$described" && ! grep -q "exports com.tavix.pelmot.internal.trust" <<<"$described" &&
    grep -q '^Export-Package: ' <<<"$manifest" && ! grep '^Export-Package: ' <<<"$manifest" | grep -q 'internal\.trust'; then
    ok shared_rules_not_exported
else
    fail shared_rules_not_exported "$(grep -e trust <<<"$described") / $(grep '^Export-Package' <<<"$manifest")"
fi

# On the module path, native access granted to the module: the key, nothing on stderr.
"$java" --enable-native-access=$module -p "$jar:$work/app" -m $app/$app.Main IEEE password >"$work/out" 2>"$work/err"
keyed && [ ! -s "$work/err" ] && ok module_path_granted_silent || fail module_path_granted_silent "$(head -n 4 "$work/out" "$work/err")"

if [ "${feature%%.*}" -ge 24 ]; then
    # Not granted, or granted to the unnamed module only: the key, and the
    # JDK's warning names the module to grant.
    for grant in none ALL-UNNAMED; do
        options=()
        [ $grant = none ] || options=(--enable-native-access=$grant)
        "$java" "${options[@]}" -p "$jar:$work/app" -m $app/$app.Main IEEE password >"$work/out" 2>"$work/err"
        if keyed && grep -qx "WARNING: java.lang.System::load has been called by com\.tavix\.pelmot\.internal\.win32\.[A-Za-z\$]* in module $module (file:$jar)" "$work/err" &&
            grep -qx "WARNING: Use --enable-native-access=$module to avoid a warning for callers in this module" "$work/err"; then
            ok "module_path_warning_names_module (granted: $grant)"
        else
            fail "module_path_warning_names_module (granted: $grant)" "$(head -n 4 "$work/err")"
        fi
    done
    # Granted to the application's module only: not enough, the loader's module is the one.
    "$java" --illegal-native-access=deny --enable-native-access=$app -p "$jar:$work/app" -m $app/$app.Main IEEE password \
        >"$work/out" 2>"$work/err"
    ! keyed && grep -q "native access is denied" "$work/err" && ok grant_to_application_module_not_enough ||
        fail grant_to_application_module_not_enough "$(head -n 4 "$work/err")"
fi

# A jlink image of the application and the module: the key, nothing on stderr.
# From JDK 24 on the image carries the grant (jlink's --add-options); JDK 17's
# jlink takes no option value that starts with --, and its JVM needs no grant.
grant=()
[ "${feature%%.*}" -ge 24 ] && grant=(--add-options=--enable-native-access=$module)
if [ ! -x "$jdk/bin/jlink" ]; then
    echo "NOT TESTED: jlink image (no jlink in $jdk)"
elif "$jdk/bin/jlink" -p "$jar:$work/app" --add-modules $app --launcher keys=$app/$app.Main --output "$work/image" \
    --strip-debug --no-header-files --no-man-pages "${grant[@]}" >"$work/out" 2>&1; then
    (cd "$work" && "$work/image/bin/keys" IEEE password >"$work/out" 2>"$work/err")
    keyed && [ ! -s "$work/err" ] && [ "$("$work/image/bin/java" --list-modules | sed 's/@.*//' | sort | tr '\n' ' ')" = "$app $module java.base " ] &&
        ok jlink_image_gives_key || fail jlink_image_gives_key "$(head -n 4 "$work/out" "$work/err")"
    # The image has no class path: an index in the working directory is not
    # the library's, and is never read.
    mkdir -p "$work/planted/com/tavix/pelmot/wpapsk/native"
    printf 'planted\n' >"$work/planted/com/tavix/pelmot/wpapsk/native/index.properties"
    (cd "$work/planted" && "$work/image/bin/keys" IEEE password >"$work/out" 2>"$work/err")
    keyed && [ ! -s "$work/err" ] && ok jlink_image_ignores_working_directory ||
        fail jlink_image_ignores_working_directory "$(head -n 4 "$work/out" "$work/err")"
else
    fail jlink_image_gives_key "jlink: $(head -n 5 "$work/out")"
fi

echo "module ($java): $passed passed, $failed failed"
[ "$failed" -eq 0 ]
