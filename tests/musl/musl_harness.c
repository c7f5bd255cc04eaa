// SPDX-License-Identifier: Apache-2.0
/* Loads the x86-64 Linux library through musl's dynamic loader (this program
 * is built with musl-gcc) and calls its export with a JNIEnv of its own, as
 * an Alpine JVM would: a key, a refusal's message on stdout, a null argument.
 * Debian has no musl JVM; this harness is what tests the library on musl.
 *   musl_harness <path of libwpapsk.so>
 */
#define _POSIX_C_SOURCE 200809L
#include <jni.h>

#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

typedef jstring(JNICALL *PhraseToValue)(JNIEnv *, jclass, jstring, jstring);

/* A jstring here points at its modified UTF-8 bytes; the one made string is
 * the text the library hands to NewStringUTF. */
static char made[128];
static int released;

static const char *JNICALL getChars(JNIEnv *env, jstring s, jboolean *isCopy) {
    (void)env;
    if (isCopy != NULL) *isCopy = JNI_FALSE;
    return (const char *)s;
}
static void JNICALL releaseChars(JNIEnv *env, jstring s, const char *chars) {
    (void)env;
    (void)s;
    (void)chars;
    ++released;
}
static jstring JNICALL newString(JNIEnv *env, const char *text) {
    (void)env;
    snprintf(made, sizeof made, "%s", text);
    return (jstring)made;
}

static int failures;
static void expect(int ok, const char *what, const char *got) {
    printf("%s %s: got \"%s\"\n", ok ? "ok  " : "FAIL", what, got);
    failures += !ok;
}

/* Calls the export with stdout sent to a temporary file; returns the returned
 * text (or "(null)") and leaves what the library wrote in `output`. */
static const char *call(PhraseToValue phraseToValue, JNIEnv *env, const char *ssid, const char *passphrase,
                        char *output, size_t outputSize) {
    FILE *capture = tmpfile();
    if (capture == NULL) {
        perror("tmpfile");
        exit(2);
    }
    fflush(stdout);
    const int saved = dup(1);
    dup2(fileno(capture), 1);
    made[0] = '\0';
    jstring result = phraseToValue(env, NULL, (jstring)ssid, (jstring)passphrase);
    fflush(stdout); /* the library's text is in this C library's stdout buffer */
    dup2(saved, 1);
    close(saved);
    rewind(capture);
    const size_t n = fread(output, 1, outputSize - 1, capture);
    output[n] = '\0';
    fclose(capture);
    return result == NULL ? "(null)" : (const char *)result;
}

int main(int argc, char **argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: %s <libwpapsk.so>\n", argv[0]);
        return 2;
    }
    void *module = dlopen(argv[1], RTLD_LAZY | RTLD_LOCAL);
    if (module == NULL) {
        printf("FAIL musl's loader cannot load %s: %s\n", argv[1], dlerror());
        return 1;
    }
    void *symbol = dlsym(module, "Java_com_tavix_pelmot_internal_win32_WpaToPskConverter_phraseToValue");
    if (symbol == NULL) {
        printf("FAIL no export: %s\n", dlerror());
        return 1;
    }
    PhraseToValue phraseToValue;
    memcpy(&phraseToValue, &symbol, sizeof phraseToValue); /* ISO C has no object-to-function cast */

    struct JNINativeInterface_ functions;
    memset(&functions, 0, sizeof functions);
    functions.GetStringUTFChars = getChars;
    functions.ReleaseStringUTFChars = releaseChars;
    functions.NewStringUTF = newString;
    JNIEnv env = &functions;

    char output[512];
    const char *key = call(phraseToValue, &env, "IEEE", "password", output, sizeof output);
    expect(strcmp(key, "F42C6FC52DF0EBEF9EBB4B90B38A5F902E83FE1B135A70E23AED762E9710A12E") == 0, "IEEE/password key",
           key);
    expect(strcmp(output,
                  "PBKDF2: calling matrixHmacSha1 with digest: 4945454500000001\r\n"
                  "PBKDF2: calling matrixHmacSha1 with digest: 4945454500000002\r\n") == 0,
           "its two trace lines", output);
    expect(released == 2, "both strings released", released == 2 ? "2" : "not 2");

    const char *refused = call(phraseToValue, &env, "IEEE", "short", output, sizeof output);
    expect(strcmp(refused, "") == 0, "short pass-phrase returns", refused);
    expect(strcmp(output, "Pass-Phrase is too short!  Valid length is 8 to 63 characters.") == 0,
           "short pass-phrase message", output);

    const char *null = call(phraseToValue, &env, NULL, "password", output, sizeof output);
    expect(strcmp(null, "") == 0, "null SSID returns", null);
    expect(strcmp(output, "") == 0, "null SSID writes", output);

    printf("musl harness: %s\n", failures == 0 ? "passed" : "FAILED");
    return failures == 0 ? 0 : 1;
}
