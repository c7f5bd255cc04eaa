/* SPDX-License-Identifier: Apache-2.0 */
/* The Windows on Arm64 DLL under arm64 Wine, with this program in the JVM's
 * place: it loads the DLL, finds the export by its JNI name and calls it with a
 * JNI function table of its own, which serves the three functions the library
 * calls (GetStringUTFChars, ReleaseStringUTFChars, NewStringUTF) and records
 * every misuse. It runs the vector table of every test of the export (key,
 * message and exact bytes on stdout, in text mode as a JVM's stdout is, and once
 * in binary mode), threads at once, a thread attached and detached, the version
 * resource and the unload.
 *
 * There is no C++ runtime for this target here, so no GoogleTest: this is C,
 * with its own entry point and no start-up code, and links only import
 * libraries of system DLLs (the .def files beside it). Each check prints an
 * "ok" or "FAIL" line on stderr; the exit status is 1 if any failed.
 *
 * WPAPSK_EXPECT_SHA1_FEATURE=present|absent: what IsProcessorFeaturePresent
 * must say of the SHA-1 instructions here (the run's set-up makes Wine report
 * them or not; run_test.sh checks which compression ran). */
#include <jni.h>
#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "support/phrase_vectors.h"

#define EXPORT_NAME "Java_com_tavix_pelmot_internal_win32_WpaToPskConverter_phraseToValue"

typedef jstring(JNICALL* PhraseToValue)(JNIEnv*, jclass, jstring, jstring);

/* msvcrt.dll's own streams: MinGW's headers make stdout a call of
 * __acrt_iob_func, which only MinGW's runtime supplies. */
static FILE* stdoutStream(void) { return &__iob_func()[1]; }
static FILE* stderrStream(void) { return &__iob_func()[2]; }

static int failures;

/* Writes `text` with \r and \n shown as such. */
static void putEscaped(const char* text) {
    for (; *text != '\0'; ++text) {
        if (*text == '\r') {
            fputs("\\r", stderrStream());
        } else if (*text == '\n') {
            fputs("\\n", stderrStream());
        } else {
            fputc(*text, stderrStream());
        }
    }
}

static void expect(int ok, const char* what, const char* detail) {
    fputs(ok ? "ok   " : "FAIL ", stderrStream());
    fputs(what, stderrStream());
    if (!ok && detail != NULL) {
        fputs(": ", stderrStream());
        putEscaped(detail);
    }
    fputc('\n', stderrStream());
    failures += !ok;
}

static void expectText(const char* what, const char* got, const char* expected) {
    const int ok = strcmp(got, expected) == 0;
    fputs(ok ? "ok   " : "FAIL ", stderrStream());
    fputs(what, stderrStream());
    if (!ok) {
        fputs(": got \"", stderrStream());
        putEscaped(got);
        fputs("\", expected \"", stderrStream());
        putEscaped(expected);
        fputc('"', stderrStream());
    }
    fputc('\n', stderrStream());
    failures += !ok;
}

/* --- The JVM's part. A jstring is a FakeString; an environment records what
 * the library did with it. */

typedef struct {
    const char* bytes; /* modified UTF-8, as a VM hands it out */
    int handedOut;
    int released;
} FakeString;

typedef struct {
    JNIEnv env; /* first member: a callback finds its FakeJni from the JNIEnv* */
    struct JNINativeInterface_ functions;
    char made[80]; /* the text of the one string NewStringUTF made */
    int madeCount;
    int misuse; /* a release of bytes never handed out, or a second one */
} FakeJni;

static const char* JNICALL getChars(JNIEnv* env, jstring string, jboolean* isCopy) {
    FakeString* s = (FakeString*)string;
    (void)env;
    if (isCopy != NULL) *isCopy = JNI_FALSE;
    ++s->handedOut;
    return s->bytes;
}

static void JNICALL releaseChars(JNIEnv* env, jstring string, const char* chars) {
    FakeString* s = (FakeString*)string;
    FakeJni* fake = (FakeJni*)env;
    if (chars != s->bytes || s->released >= s->handedOut) ++fake->misuse;
    ++s->released;
}

static jstring JNICALL newString(JNIEnv* env, const char* text) {
    FakeJni* fake = (FakeJni*)env;
    if (strlen(text) >= sizeof fake->made) {
        ++fake->misuse;
        return NULL;
    }
    strcpy(fake->made, text);
    ++fake->madeCount;
    return (jstring)fake->made;
}

static void initFakeJni(FakeJni* fake) {
    memset(fake, 0, sizeof *fake);
    fake->functions.GetStringUTFChars = getChars;
    fake->functions.ReleaseStringUTFChars = releaseChars;
    fake->functions.NewStringUTF = newString;
    fake->env = &fake->functions;
}

static PhraseToValue phraseToValue;

/* The call of one vector: its result (or "(null)") and whether the library
 * used the fake as a JVM allows (each string's bytes released once, one string
 * made and returned). */
typedef struct {
    char result[80];
    int wellBehaved;
} CallResult;

static CallResult callVector(const struct PhraseVector* v) {
    FakeJni fake;
    FakeString ssid = {v->ssid, 0, 0};
    FakeString passphrase = {v->passphrase, 0, 0};
    CallResult r;
    jstring result;
    initFakeJni(&fake);
    result = phraseToValue(&fake.env, NULL, v->ssid != NULL ? (jstring)&ssid : NULL,
                           v->passphrase != NULL ? (jstring)&passphrase : NULL);
    strcpy(r.result, result == NULL ? "(null)" : (const char*)result);
    r.wellBehaved = fake.misuse == 0 && fake.madeCount == 1 && result == (jstring)fake.made &&
                    ssid.released == ssid.handedOut && passphrase.released == passphrase.handedOut &&
                    ssid.handedOut == (v->ssid != NULL && v->passphrase != NULL) &&
                    passphrase.handedOut == (v->ssid != NULL && v->passphrase != NULL);
    return r;
}

/* --- stdout: fd 1 sent to a temporary file while the library writes. */

typedef struct {
    FILE* file;
    int saved;
} Capture;

static void beginCapture(Capture* c, int mode) {
    char folder[MAX_PATH];
    char name[MAX_PATH];
    fflush(stdoutStream());
    c->file = NULL;
    if (GetTempPathA(sizeof folder, folder) != 0 && GetTempFileNameA(folder, "wpk", 0, name) != 0) {
        c->file = fopen(name, "w+bD"); /* deleted when closed */
    }
    if (c->file == NULL) {
        expect(0, "a temporary file for stdout", NULL);
        exit(1);
    }
    c->saved = _dup(1);
    _dup2(_fileno(c->file), 1);
    _setmode(1, mode);
}

/* How many bytes have reached the file, without a flush of this side's. */
static long long capturedSoFar(const Capture* c) { return _filelengthi64(_fileno(c->file)); }

static void endCapture(Capture* c, char* text, size_t size) {
    size_t n;
    fflush(stdoutStream());
    _dup2(c->saved, 1);
    _close(c->saved);
    rewind(c->file);
    n = fread(text, 1, size - 1, c->file);
    text[n] = '\0';
    fclose(c->file);
}

/* What a vector's call writes, as the stream's `lineEnd` renders "\n". */
static void expectedOutput(const struct PhraseVector* v, const char* lineEnd, char* text) {
    static const char digits[] = "0123456789abcdef";
    int block;
    text[0] = '\0';
    if (v->refusal != NULL) {
        strcpy(text, v->refusal);
        return;
    }
    if (v->ssid == NULL || v->passphrase == NULL) return;
    for (block = 1; block <= 2; ++block) {
        const unsigned char* byte = (const unsigned char*)v->ssid;
        char* end;
        strcat(text, WPAPSK_TRACE_PREFIX);
        end = text + strlen(text);
        for (; *byte != '\0'; ++byte) {
            *end++ = digits[*byte >> 4];
            *end++ = digits[*byte & 15];
        }
        strcpy(end, block == 1 ? "00000001\r" : "00000002\r");
        strcat(text, lineEnd);
    }
}

static void runVectors(void) {
    size_t i;
    for (i = 0; i < sizeof kPhraseVectors / sizeof kPhraseVectors[0]; ++i) {
        const struct PhraseVector* v = &kPhraseVectors[i];
        char printed[512];
        char expected[512];
        char what[128];
        Capture capture;
        CallResult r;
        long long atReturn;
        beginCapture(&capture, _O_TEXT);
        r = callVector(v);
        atReturn = capturedSoFar(&capture);
        endCapture(&capture, printed, sizeof printed);
        expectedOutput(v, "\r\n", expected); /* text mode: "\r\n" becomes "\r\r\n" */
        strcpy(what, v->name);
        strcat(what, ": key");
        expectText(what, r.result, v->key);
        strcpy(what, v->name);
        strcat(what, ": stdout (text mode)");
        expectText(what, printed, expected);
        strcpy(what, v->name);
        strcat(what, ": JNI calls, one string made, each one released");
        expect(r.wellBehaved, what, NULL);
        strcpy(what, v->name);
        strcat(what, ": the text has left the stream when the call returns");
        expect(atReturn == (long long)strlen(printed), what, NULL);
    }
    {
        /* The library's own bytes: "\r\n" unchanged in binary mode. */
        char printed[512];
        char expected[512];
        Capture capture;
        beginCapture(&capture, _O_BINARY);
        callVector(&kPhraseVectors[0]);
        endCapture(&capture, printed, sizeof printed);
        expectedOutput(&kPhraseVectors[0], "\n", expected);
        expectText("ieee_1: stdout (binary mode)", printed, expected);
    }
}

/* --- Threads. */

enum { kThreads = 8, kCallsPerThread = 2, kAccepted = 4 };
static CallResult threadResults[kThreads][kCallsPerThread];

static DWORD WINAPI callFromThread(LPVOID parameter) {
    const int index = (int)(INT_PTR)parameter;
    int call;
    for (call = 0; call < kCallsPerThread; ++call) {
        threadResults[index][call] = callVector(&kPhraseVectors[(index + call) % kAccepted]);
    }
    return 0;
}

static DWORD WINAPI idle(LPVOID parameter) {
    (void)parameter;
    return 0;
}

/* Overlapping calls from threads started after the load (each attached to the
 * DLL and detached again), each with its own JNIEnv, each get their key, and
 * the derivations' trace lines come in pairs, one derivation at a time. */
static void runThreads(void) {
    HANDLE threads[kThreads];
    static char printed[8192]; /* not on the stack: a frame over a page would need __chkstk */
    Capture capture;
    int i;
    int started = 1;
    int right = 1;
    int pairs = 1;
    const char* line = printed;
    HANDLE attached = CreateThread(NULL, 0, idle, NULL, 0, NULL);
    expect(attached != NULL && WaitForSingleObject(attached, INFINITE) == WAIT_OBJECT_0,
           "a thread attached to the DLL and detached", NULL);
    if (attached != NULL) CloseHandle(attached);

    beginCapture(&capture, _O_BINARY);
    for (i = 0; i < kThreads; ++i) {
        threads[i] = CreateThread(NULL, 0, callFromThread, (LPVOID)(INT_PTR)i, 0, NULL);
        started &= threads[i] != NULL;
    }
    for (i = 0; i < kThreads; ++i) {
        if (threads[i] != NULL) {
            WaitForSingleObject(threads[i], INFINITE);
            CloseHandle(threads[i]);
        }
    }
    endCapture(&capture, printed, sizeof printed);
    expect(started, "8 threads started", NULL);
    for (i = 0; i < kThreads; ++i) {
        int call;
        for (call = 0; call < kCallsPerThread; ++call) {
            const struct PhraseVector* v = &kPhraseVectors[(i + call) % kAccepted];
            right &= strcmp(threadResults[i][call].result, v->key) == 0 && threadResults[i][call].wellBehaved;
        }
    }
    expect(right, "16 calls from 8 threads at once: each its key, its JNI calls as a JVM allows", NULL);
    for (i = 0; i < kThreads * kCallsPerThread; ++i) {
        const char* first = strstr(line, "00000001\r\n");
        const char* second = first == NULL ? NULL : strstr(first, "00000002\r\n");
        const size_t length = first == NULL ? 0 : (size_t)(first - line);
        pairs &= first != NULL && second != NULL &&
                 strncmp(line, WPAPSK_TRACE_PREFIX, strlen(WPAPSK_TRACE_PREFIX)) == 0 &&
                 strncmp(first + 10, line, length) == 0 && second == first + 10 + length;
        if (second == NULL) break;
        line = second + 10;
    }
    expect(pairs && *line == '\0', "each derivation's two trace lines together, 16 derivations", printed);
}

/* --- The version resource. */

static const char* versionString(const char* info, const char* name) {
    char path[64] = "\\StringFileInfo\\040904B0\\";
    char* value = NULL;
    UINT length = 0;
    strcat(path, name);
    if (!VerQueryValueA(info, path, (void**)&value, &length) || length == 0) return "(missing)";
    return value;
}

static void runVersionResource(void) {
    static char info[8192];
    DWORD ignored = 0;
    VS_FIXEDFILEINFO* fixed = NULL;
    UINT length = 0;
    const DWORD size = GetFileVersionInfoSizeA(WPAPSK_LIBRARY_FILE, &ignored);
    if (size == 0 || size > sizeof info || !GetFileVersionInfoA(WPAPSK_LIBRARY_FILE, 0, size, info)) {
        expect(0, "the DLL has a version resource", NULL);
        return;
    }
    expectText("FileVersion", versionString(info, "FileVersion"), WPAPSK_VERSION);
    expectText("ProductVersion", versionString(info, "ProductVersion"), WPAPSK_VERSION);
    expectText("OriginalFilename", versionString(info, "OriginalFilename"), "wpapsk.dll");
    expectText("ProductName", versionString(info, "ProductName"), "wpapsk");
    expect(strstr(versionString(info, "FileDescription"), "(arm64)") != NULL, "FileDescription names arm64",
           versionString(info, "FileDescription"));
    expect(VerQueryValueA(info, "\\", (void**)&fixed, &length) && fixed != NULL &&
               fixed->dwFileVersionMS == ((WPAPSK_VERSION_MAJOR << 16u) | WPAPSK_VERSION_MINOR) &&
               fixed->dwFileVersionLS == (WPAPSK_VERSION_PATCH << 16u) && fixed->dwFileType == VFT_DLL,
           "fixed file version and type DLL", NULL);
}

/* --- The entry point: no C runtime start-up runs before it. */

void start(void) {
    const char* feature = getenv("WPAPSK_EXPECT_SHA1_FEATURE");
    const int present = IsProcessorFeaturePresent(PF_ARM_V8_CRYPTO_INSTRUCTIONS_AVAILABLE) != FALSE;
    HMODULE module;
    FARPROC symbol;
    if (feature != NULL) {
        expect(strcmp(feature, present ? "present" : "absent") == 0,
               "the processor's SHA-1 instructions reported as the run expects",
               present ? "reported present" : "reported absent");
    }

    module = LoadLibraryA(WPAPSK_LIBRARY_FILE); /* fails if DllMain refuses the process */
    expect(module != NULL, "LoadLibrary(" WPAPSK_LIBRARY_FILE ")", NULL);
    if (module == NULL) exit(1);
    symbol = GetProcAddress(module, EXPORT_NAME);
    expect(symbol != NULL, "GetProcAddress(" EXPORT_NAME ")", NULL);
    if (symbol == NULL) exit(1);
    memcpy(&phraseToValue, &symbol, sizeof phraseToValue);

    runVectors();
    runThreads();
    runVersionResource();

    expect(FreeLibrary(module) && GetModuleHandleA(WPAPSK_LIBRARY_FILE) == NULL, "FreeLibrary unloads the DLL", NULL);
    fputs(failures == 0 ? "Windows on Arm64 DLL test: passed\n" : "Windows on Arm64 DLL test: FAILED\n",
          stderrStream());
    exit(failures == 0 ? 0 : 1);
}
