#ifndef KIBANO_ZENROLUAAPI_H
#define KIBANO_ZENROLUAAPI_H
/*
 * The C interface of the Zenrolzentral interface library "ZenrolUAzentral.dll"
 * (an ELF shared object despite its name, which Zenrolzentral folders keep).
 * Kibano loads it with dlopen by absolute path and resolves every export by
 * name with dlsym; the library includes this header so that both sides agree
 * on the signatures.
 *
 * Conventions:
 * - Texts are zero-terminated UTF-8, in both directions.
 * - Yes/no results are int32_t; only the low byte counts (non-zero = yes).
 * - Text exports copy their text into the caller's buffer, cut to size - 1
 *   bytes and always zero-terminated when size > 0 (a null buffer or size 0
 *   only asks for the length). They return the full length of the text in
 *   bytes without the terminating zero, so a caller whose buffer was too
 *   small calls again with a larger one; a negative result means failure.
 * - The library keeps its state (the signed-in user) between the calls of
 *   one sign-in; Kibano unloads it after every sign-in.
 */

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(__GNUC__)
#define ZENROLUA_EXPORT __attribute__((visibility("default")))
#else
#define ZENROLUA_EXPORT
#endif

typedef int32_t (*ZenrolUA_BoolFn)(void);
typedef int32_t (*ZenrolUA_CheckLoginFn)(const char* schulnr, const char* user, const char* password);
typedef int32_t (*ZenrolUA_IntFn)(void);
typedef int32_t (*ZenrolUA_StrFn)(char* buffer, int32_t size);

/* Initialises the library after loading. */
ZENROLUA_EXPORT int32_t ZenrolUA_Init(void);
/* Signs the user in: school number, login name, password. */
ZENROLUA_EXPORT int32_t ZenrolUA_CheckLoginParams(const char* schulnr, const char* user, const char* password);
/* The owner school number. */
ZENROLUA_EXPORT int32_t ZenrolUA_Schulnr(void);

ZENROLUA_EXPORT int32_t ZenrolUA_ZenrolVerzeichnis(char* buffer, int32_t size);
ZENROLUA_EXPORT int32_t ZenrolUA_ConnectionString(char* buffer, int32_t size);
ZENROLUA_EXPORT int32_t ZenrolUA_ConnectionStringIntern(char* buffer, int32_t size);
ZENROLUA_EXPORT int32_t ZenrolUA_GroupDir(char* buffer, int32_t size);
ZENROLUA_EXPORT int32_t ZenrolUA_PrivateDir(char* buffer, int32_t size);
ZENROLUA_EXPORT int32_t ZenrolUA_KeytabsDir(char* buffer, int32_t size);
ZENROLUA_EXPORT int32_t ZenrolUA_UserPrivileges(char* buffer, int32_t size);
ZENROLUA_EXPORT int32_t ZenrolUA_UserName(char* buffer, int32_t size);
/* Reason of a failed initialisation. */
ZENROLUA_EXPORT int32_t ZenrolUA_ErrorMessage(char* buffer, int32_t size);

#ifdef __cplusplus
}
#endif

#endif /* KIBANO_ZENROLUAAPI_H */
