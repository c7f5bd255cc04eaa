/* SPDX-License-Identifier: Apache-2.0 */
/* The library's own texts and the table of calls that every test of the
 * exported method makes, for the C++ tests and the C programs that play the
 * JVM's part where no C++ runtime or JVM is at hand. C and C++ alike. */
#ifndef WPAPSK_TESTS_PHRASE_VECTORS_H
#define WPAPSK_TESTS_PHRASE_VECTORS_H

#define WPAPSK_TRACE_PREFIX "PBKDF2: calling matrixHmacSha1 with digest: "
#define WPAPSK_TOO_LONG "Pass-Phrase is too long!  Valid length is 8 to 63 characters."
#define WPAPSK_TOO_SHORT "Pass-Phrase is too short!  Valid length is 8 to 63 characters."
#define WPAPSK_SSID_TOO_LONG "ESSID is too long!  Length must be 32 characters or less."

/* One call of phraseToValue(ssid, passphrase) and what it must give. An
 * accepted call writes the two trace lines of its SSID; a refused one its
 * message and nothing else; one with a null argument nothing at all. */
struct PhraseVector {
    const char* name;
    const char* ssid;       /* NULL: a null jstring */
    const char* passphrase; /* NULL: a null jstring */
    const char* key;        /* the string returned: the key, or "" */
    const char* refusal;    /* the message written, or NULL */
};

static const struct PhraseVector kPhraseVectors[] = {
    /* IEEE 802.11i vectors. */
    {"ieee_1", "IEEE", "password", "F42C6FC52DF0EBEF9EBB4B90B38A5F902E83FE1B135A70E23AED762E9710A12E", NULL},
    {"ieee_2", "ThisIsASSID", "ThisIsAPassword", "0DC0D6EB90555ED6419756B9A15EC3E3209B63DF707DD508D14581F8982721AF",
     NULL},
    {"ieee_3", "ZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZ", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", /* 32 bytes each */
     "BECB93866BB8C3832CB777C2F559807C8C59AFCB6EAE734885001300A981CC62", NULL},
    /* PBKDF2-HMAC-SHA1 of "password" with the empty salt. */
    {"empty_ssid", "", "password", "546878F250C3BAF85D44FBF77435A03828811DFB84CB1D129AE3567795158ECF", NULL},
    /* The first argument is the SSID: swapped, the 40-byte pass-phrase is a
     * too long SSID. */
    {"order_ssid_first", "home-net", "forty bytes of pass-phrase for the order",
     "371A87ABEA7E276C12DD02C4467EA21F9EB35332604D921D39A2B0B636465B6D", NULL},
    {"order_swapped", "forty bytes of pass-phrase for the order", "home-net", "", WPAPSK_SSID_TOO_LONG},
    /* Refusals still make a string, the empty one. */
    {"passphrase_too_short", "IEEE", "passwor", "", WPAPSK_TOO_SHORT},
    {"passphrase_too_long", "IEEE", "0123456789012345678901234567890123456789012345678901234567890123", "",
     WPAPSK_TOO_LONG},
    /* Null arguments: no bytes requested, no derivation, no message. */
    {"null_ssid", NULL, "password", "", NULL},
    {"null_passphrase", "IEEE", NULL, "", NULL},
    {"both_null", NULL, NULL, "", NULL},
};

#endif
