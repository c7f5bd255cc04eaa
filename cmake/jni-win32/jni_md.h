// SPDX-License-Identifier: Apache-2.0
/*
 * Machine-dependent JNI definitions for Windows, 32-bit (x86) and 64-bit
 * (x64, arm64), for building the DLL with MinGW or clang on a JDK that ships
 * no Windows headers. JNI fixes these: JNICALL is the stdcall convention on
 * 32-bit Windows and the one calling convention of 64-bit Windows there
 * (where __stdcall means nothing, so it is left out); jint is 32 bits on all,
 * jlong 64 bits and jbyte a signed 8-bit value.
 */
#ifndef WPAPSK_JNI_MD_WIN32_H
#define WPAPSK_JNI_MD_WIN32_H

#define JNIEXPORT __declspec(dllexport)
#define JNIIMPORT __declspec(dllimport)
#if defined(_WIN64)
#define JNICALL
#else
#define JNICALL __stdcall
#endif

typedef int jint;
typedef long long jlong;
typedef signed char jbyte;

#endif
