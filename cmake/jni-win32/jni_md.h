/*
 * Machine-dependent JNI definitions for 32-bit Windows (x86), for building the
 * DLL with MinGW on a JDK that ships no Windows headers. JNI fixes these:
 * JNICALL is the stdcall convention on 32-bit Windows, jint is 32 bits, jlong
 * 64 bits and jbyte a signed 8-bit value.
 */
#ifndef WPAPSK_JNI_MD_WIN32_H
#define WPAPSK_JNI_MD_WIN32_H

#define JNIEXPORT __declspec(dllexport)
#define JNIIMPORT __declspec(dllimport)
#define JNICALL __stdcall

typedef int jint;
typedef long long jlong;
typedef signed char jbyte;

#endif
