#!/usr/bin/env python3
# SPDX-License-Identifier: Apache-2.0
"""scripts/central-bundle and scripts/check-central-bundle over the release in
<dist>, signed with a throwaway key made here (no passphrase, in a temporary
GNUPGHOME), with url, scm and developer values that are this test's own.

    tests/central_bundle_test.py <source directory> <dist> <work directory>

1. Without a key or a configuration, central-bundle stops with one line naming
   what is missing.
2. The bundle it makes passes the checker, holds the configuration's values,
   and all but its signatures come out byte-identical when made again.
3. The checker refuses the bundle with one fault planted at a time: a missing
   signature, checksum, sources jar or pom field, a misnamed file, a truncated
   signature, an SBOM that does not describe the jar, and the like.
"""
import hashlib
import io
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import zipfile

SOURCE, DIST, WORK = sys.argv[1:4]
BUNDLE_SCRIPT = os.path.join(SOURCE, "scripts", "central-bundle")
CHECKER = os.path.join(SOURCE, "scripts", "check-central-bundle")
CONFIG = {
    "url": "https://example.invalid/wpapsk-release-test",
    "scm.url": "https://example.invalid/wpapsk-release-test/source",
    "scm.connection": "scm:git:https://example.invalid/wpapsk-release-test/source.git",
    "developer.id": "release-test",
    "developer.name": "Release Test <&> Values",
    "developer.email": "release-test@example.invalid",
}
failures = []


def check(condition, text):
    print(("ok      " if condition else "FAILED  ") + text)
    if not condition:
        failures.append(text)


def run(command, env=None, **options):
    return subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                          env=env, **options)


shutil.rmtree(WORK, ignore_errors=True)
os.makedirs(WORK)
# The agent's socket lives in GNUPGHOME: a short path under /tmp.
home = tempfile.mkdtemp(prefix="wpapsk-gpg-")
env = dict(os.environ, GNUPGHOME=home, LC_ALL="C")
env.pop("WPAPSK_SIGNING_KEY", None)
env.pop("WPAPSK_RELEASE_CONFIG", None)


def make_key(user):
    result = run(["gpg", "--batch", "--passphrase", "", "--quick-gen-key", user, "ed25519", "sign", "never"], env)
    if result.returncode != 0:
        sys.exit(f"gpg --quick-gen-key failed: {result.stderr}")
    listing = run(["gpg", "--batch", "--with-colons", "--list-secret-keys", user], env).stdout
    return re.search(r"^fpr:+([0-9A-F]{40}):", listing, re.M).group(1)


try:
    key = make_key("wpapsk release test <release-test@example.invalid>")
    other_key = make_key("wpapsk other test key <other-test@example.invalid>")
    public_key = os.path.join(WORK, "public-key.asc")
    with open(public_key, "w") as out:
        out.write(run(["gpg", "--batch", "--armor", "--export", key], env).stdout)

    config = os.path.join(WORK, "release.properties")
    with open(config, "w") as out:
        out.write("# the test's own values\n")
        for name, value in CONFIG.items():
            out.write(f"{name} = {value}\n")
    partial = os.path.join(WORK, "partial.properties")
    with open(partial, "w") as out:
        out.write("".join(f"{name}={value}\n" for name, value in CONFIG.items() if name != "scm.connection"))

    # 1. What is missing, in one line.
    bundle = os.path.join(WORK, "central-bundle.zip")
    missing_cases = [
        ("no key", {"WPAPSK_RELEASE_CONFIG": config}, "WPAPSK_SIGNING_KEY"),
        ("no configuration", {"WPAPSK_SIGNING_KEY": key}, "WPAPSK_RELEASE_CONFIG"),
        ("a key the keyring lacks", {"WPAPSK_SIGNING_KEY": "0" * 40, "WPAPSK_RELEASE_CONFIG": config},
         "no secret key"),
        ("a configuration file that is not there",
         {"WPAPSK_SIGNING_KEY": key, "WPAPSK_RELEASE_CONFIG": os.path.join(WORK, "absent.properties")},
         "absent.properties"),
        ("a configuration without scm.connection", {"WPAPSK_SIGNING_KEY": key, "WPAPSK_RELEASE_CONFIG": partial},
         "has no scm.connection"),
    ]
    for title, settings, words in missing_cases:
        result = run([BUNDLE_SCRIPT, "--dist", DIST, "--output", bundle], dict(env, **settings))
        lines = result.stderr.strip().splitlines()
        check(result.returncode != 0 and len(lines) == 1 and words in lines[0] and not os.path.exists(bundle),
              f"central-bundle with {title}: status {result.returncode}, {lines}")

    # 2. The bundle.
    settings = dict(env, WPAPSK_SIGNING_KEY=key, WPAPSK_RELEASE_CONFIG=config)
    result = run([BUNDLE_SCRIPT, "--dist", DIST, "--output", bundle], settings)
    check(result.returncode == 0 and os.path.exists(bundle),
          f"central-bundle makes the bundle: status {result.returncode}\n{result.stdout}{result.stderr}")
    if result.returncode != 0:
        sys.exit(1)
    result = run([sys.executable, CHECKER, bundle, public_key])
    check(result.returncode == 0, f"the checker passes it:\n{result.stdout}{result.stderr}")
    with zipfile.ZipFile(bundle) as archive:
        good = {name: archive.read(name) for name in archive.namelist()}
    pom_name = next(name for name in good if name.endswith(".pom"))
    pom = good[pom_name].decode()
    folder = os.path.dirname(pom_name) + "/"
    version = folder.rstrip("/").rsplit("/", 1)[1]
    base = f"{folder}wpapsk-{version}"
    check(set(good) == {base + suffix + side
                        for suffix in (".pom", ".jar", "-sources.jar", "-javadoc.jar", "-cyclonedx.json")
                        for side in ("", ".asc", ".md5", ".sha1")},
          f"the bundle holds the five artifacts with .asc, .md5 and .sha1 in {folder}, and nothing else")
    expected_values = ["https://example.invalid/wpapsk-release-test</url>", "<id>release-test</id>",
                       "<name>Release Test &lt;&amp;&gt; Values</name>",
                       "<email>release-test@example.invalid</email>",
                       "<connection>scm:git:https://example.invalid/wpapsk-release-test/source.git</connection>"]
    check(all(value in pom for value in expected_values), "the pom holds the configuration's values, escaped")
    check("<build>" not in pom and "cmake" not in pom.lower() and "junit" not in pom,
          "the pom holds nothing of the build")
    for suffix in (".jar", "-cyclonedx.json"):
        with open(os.path.join(DIST, f"wpapsk-{version}{suffix}"), "rb") as source:
            check(good[base + suffix] == source.read(), f"the bundle's wpapsk-{version}{suffix} is the release's")

    again = os.path.join(WORK, "again.zip")
    result = run([BUNDLE_SCRIPT, "--dist", DIST, "--output", again], settings)
    with zipfile.ZipFile(again) as archive:
        second = {name: archive.read(name) for name in archive.namelist()}
    check(result.returncode == 0 and set(second) == set(good) and
          all(second[name] == good[name] for name in good if not name.endswith(".asc")),
          "made again, every file but the signatures is byte-identical")

    # 3. Planted faults, each alone in an otherwise good bundle.
    def sign(name, files, signer=key):
        path = os.path.join(WORK, "to-sign")
        with open(path, "wb") as out:
            out.write(files[name])
        run(["gpg", "--batch", "--yes", "--local-user", signer, "--armor", "--detach-sign",
             "--output", path + ".asc", path], env, check=True)
        with open(path + ".asc", "rb") as source:
            files[name + ".asc"] = source.read()

    def rehash(name, files):
        files[name + ".md5"] = hashlib.md5(files[name]).hexdigest().encode()
        files[name + ".sha1"] = hashlib.sha1(files[name]).hexdigest().encode()

    def follow_jar(files):
        # The SBOM names the jar's SHA-256: a plant that changes the jar changes that too, so
        # that the jar's own fault is the one reported.
        sbom_name = base + "-cyclonedx.json"
        sbom = json.loads(files[sbom_name])
        sbom["metadata"]["component"]["hashes"] = [{"alg": "SHA-256", "content": hashlib.sha256(files[base + ".jar"]).hexdigest()}]
        files[sbom_name] = json.dumps(sbom, indent=2).encode()
        rehash(sbom_name, files)
        sign(sbom_name, files)

    def replace_file(name, data, signer=key):
        def plant(files):
            files[name] = data(files[name]) if callable(data) else data
            rehash(name, files)
            sign(name, files, signer)
            if name == base + ".jar":
                follow_jar(files)
        return plant

    def edit_pom(pattern, replacement=""):
        def edit(data):
            text, count = re.subn(pattern, replacement, data.decode(), flags=re.S)
            assert count, pattern
            return text.encode()
        return replace_file(pom_name, edit)

    def drop(*names):
        def plant(files):
            for name in names:
                del files[name]
        return plant

    def edit_jar(name, add=None, remove=None):
        def edit(data):
            out = io.BytesIO()
            with zipfile.ZipFile(io.BytesIO(data)) as source, zipfile.ZipFile(out, "w") as target:
                for info in source.infolist():
                    if info.filename != remove:
                        target.writestr(info, source.read(info))
                if add:
                    target.writestr(add[0], add[1])
            return out.getvalue()
        return replace_file(name, edit)

    def tamper(name):
        def plant(files):
            files[name] = files[name][:-1] + bytes([files[name][-1] ^ 1])
            rehash(name, files)
            if name == base + ".jar":
                follow_jar(files)
        return plant

    def corrupt_checksum(side):
        def plant(files):
            files[side] = b"0" * len(files[side])
        return plant

    def edit_sbom(change):
        def edit(data):
            sbom = json.loads(data)
            change(sbom)
            return json.dumps(sbom, indent=2).encode()
        return replace_file(base + "-cyclonedx.json", edit)

    def set_purl(sbom):
        sbom["metadata"]["component"]["purl"] = "pkg:maven/com.tavix.pelmot/wpapsk@0.0.1"

    x86_64_library = "com/tavix/pelmot/wpapsk/native/linux-x86_64/libwpapsk.so"
    x86_dll = "com/tavix/pelmot/wpapsk/native/windows-x86/wpapsk.dll"

    def drop_library(entry):
        def change(sbom):
            with zipfile.ZipFile(io.BytesIO(good[base + ".jar"])) as jar:
                digest = hashlib.sha256(jar.read(entry)).hexdigest()
            sbom["components"] = [component for component in sbom["components"]
                                  if all(item["content"] != digest for item in component.get("hashes", []))]
        return change

    def other_jar_digest(sbom):
        sbom["metadata"]["component"]["hashes"] = [{"alg": "SHA-256", "content": "0" * 64}]

    def no_supplier(sbom):
        sbom["metadata"].pop("supplier", None)
        sbom["metadata"]["component"].pop("supplier", None)

    def copy_artifact(source, target):
        def plant(files):
            for side in ("", ".asc", ".md5", ".sha1"):
                files[target + side] = files[source + side]
        return plant

    def truncate(name):
        def plant(files):
            files[name] = files[name][:len(files[name]) // 2]
        return plant

    sources = base + "-sources.jar"
    sbom = base + "-cyclonedx.json"
    cases = [
        ("the jar's signature missing", drop(base + ".jar.asc"), "wpapsk-%s.jar.asc: missing"),
        ("the pom's signature missing", drop(pom_name + ".asc"), ".pom.asc: missing"),
        ("the javadoc jar's .md5 missing", drop(base + "-javadoc.jar.md5"), "-javadoc.jar.md5: missing"),
        ("the sources jar's .sha1 missing", drop(sources + ".sha1"), "-sources.jar.sha1: missing"),
        ("a wrong .sha1", corrupt_checksum(base + ".jar.sha1"), ".jar.sha1: does not match"),
        ("a wrong .md5", corrupt_checksum(pom_name + ".md5"), ".pom.md5: does not match"),
        ("the sources jar missing", drop(sources, sources + ".asc", sources + ".md5", sources + ".sha1"),
         "-sources.jar: missing (the sources)"),
        ("the javadoc jar missing", drop(*(base + "-javadoc.jar" + side for side in ("", ".asc", ".md5", ".sha1"))),
         "-javadoc.jar: missing (the javadoc)"),
        ("a jar changed after signing", tamper(base + ".jar"), ".jar.asc: bad signature"),
        ("a jar signed by another key", replace_file(base + ".jar", lambda data: data, other_key),
         ".jar.asc: not signed by the given key"),
        ("the pom without <url>", edit_pom(r"\n  <url>[^<]*</url>"), "no <url>"),
        ("the pom without <name>", edit_pom(r"\n  <name>[^<]*</name>"), "no <name>"),
        ("the pom without <description>", edit_pom(r"\n  <description>.*?</description>"), "no <description>"),
        ("the pom without <licenses>", edit_pom(r"\n *<licenses>.*</licenses>"), "no <licenses><license>"),
        ("the pom without <developers>", edit_pom(r"\n *<developers>.*</developers>"), "no <developers><developer>"),
        ("a developer without <email>", edit_pom(r"\n *<email>[^<]*</email>"), "a <developer> without <email>"),
        ("the pom without <scm>", edit_pom(r"\n *<scm>.*</scm>"), "no <scm>"),
        ("<scm> without <connection>", edit_pom(r"\n *<connection>[^<]*</connection>"), "<scm> without <connection>"),
        ("the pom of another version", edit_pom(r"<version>[^<]*</version>", "<version>0.0.1</version>"),
         "<version> is '0.0.1'"),
        ("the build's pom sections", edit_pom(r"</project>", "<build><directory>/work/build</directory></build></project>"),
         "holds <build>"),
        ("a test dependency", edit_pom(r"</project>", "<dependencies><dependency><groupId>org.junit.jupiter</groupId>"
                                       "<artifactId>junit-jupiter</artifactId><version>5</version>"
                                       "<scope>test</scope></dependency></dependencies></project>"),
         "test-scoped dependency"),
        ("native libraries in the sources jar",
         edit_jar(sources, add=("com/tavix/pelmot/wpapsk/native/linux-x86_64/libwpapsk.so", b"\x7fELF")),
         "holds more than Java sources: com/tavix/pelmot/wpapsk/native/linux-x86_64/libwpapsk.so"),
        ("the sources jar without the module descriptor's source", edit_jar(sources, remove="module-info.java"),
         "-sources.jar: holds no module-info.java"),
        ("the jar without META-INF/LICENSE", edit_jar(base + ".jar", remove="META-INF/LICENSE"),
         ".jar: has no META-INF/LICENSE"),
        ("the javadoc jar without META-INF/NOTICE", edit_jar(base + "-javadoc.jar", remove="META-INF/NOTICE"),
         "-javadoc.jar: has no META-INF/NOTICE"),
        ("a file outside the artifact's folder", lambda files: files.__setitem__("README.md", b"x"),
         "README.md: outside"),
        ("a signed other-2.0.jar in the version's folder", replace_file(folder + "other-2.0.jar", good[base + ".jar"]),
         "other-2.0.jar: not named wpapsk-%s[-<classifier>].<ext>"),
        ("the jar again in a subfolder", copy_artifact(base + ".jar", f"{folder}extra/wpapsk-{version}.jar"),
         "extra/wpapsk-%s.jar: in a subfolder"),
        ("a truncated .asc", truncate(base + ".jar.asc"),
         "wpapsk-%s.jar.asc: holds no complete OpenPGP signature (gpgv: "),
        ("the SBOM missing", drop(*(sbom + side for side in ("", ".asc", ".md5", ".sha1"))),
         "-cyclonedx.json: missing (the SBOM)"),
        ("an SBOM of another version", edit_sbom(set_purl),
         "-cyclonedx.json: its metadata component is 'pkg:maven/com.tavix.pelmot/wpapsk@0.0.1'"),
        ("an SBOM without the x86-64 Linux library", edit_sbom(drop_library(x86_64_library)),
         f"-cyclonedx.json: lists no component with the SHA-256 of the jar's {x86_64_library}"),
        ("an SBOM without the 32-bit Windows DLL", edit_sbom(drop_library(x86_dll)),
         f"-cyclonedx.json: lists no component with the SHA-256 of the jar's {x86_dll}"),
        ("an SBOM that names another jar's SHA-256", edit_sbom(other_jar_digest),
         f"-cyclonedx.json: its metadata component names the SHA-256 {'0' * 64}, not the jar's "
         + hashlib.sha256(good[base + ".jar"]).hexdigest()),
        ("an SBOM without a supplier", edit_sbom(no_supplier), "-cyclonedx.json: names no supplier of the jar"),
        # Names the folder's rule must refuse however it is matched: by the
        # artifact's prefix, or with any version.
        ("a signed and hashed wpapsk-<version>.jar.orig", replace_file(base + ".jar.orig", good[base + ".jar"]),
         "wpapsk-%s.jar.orig: not named wpapsk-%s[-<classifier>].<ext>"),
        ("a signed wpapsk-0.0.1.jar in the version's folder", replace_file(folder + "wpapsk-0.0.1.jar", good[base + ".jar"]),
         "wpapsk-0.0.1.jar: not named wpapsk-%s[-<classifier>].<ext>"),
    ]
    for index, (title, plant, expected) in enumerate(cases):
        files = dict(good)
        plant(files)
        path = os.path.join(WORK, f"planted-{index}.zip")
        with zipfile.ZipFile(path, "w") as archive:
            for name in sorted(files):
                archive.writestr(name, files[name])
        result = run([sys.executable, CHECKER, path, public_key])
        wanted = expected.replace("%s", version)
        # The planted fault and no other: each rule stands on its own. gpgv's
        # closing advice is never given as the cause.
        refused = result.returncode == 1 and wanted in result.stdout and "FAILED, 1 fault(s)" in result.stdout \
            and "first file given on the command line" not in result.stdout
        check(refused, f"the checker refuses {title} ('{wanted}')" +
              ("" if refused else f":\n{result.stdout}{result.stderr}"))
finally:
    subprocess.run(["gpgconf", "--kill", "all"], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    shutil.rmtree(home, ignore_errors=True)

if failures:
    print(f"{len(failures)} check(s) failed")
    sys.exit(1)
print("all checks passed")
