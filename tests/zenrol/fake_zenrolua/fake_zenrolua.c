/*
 * A stand-in for the Zenrolzentral interface library, for the tests. Its
 * answers come from environment variables read at each call:
 *
 *   FAKE_ZENROLUA_INIT        "fail": ZenrolUA_Init refuses
 *   FAKE_ZENROLUA_INIT_ERROR  text of ZenrolUA_ErrorMessage
 *   FAKE_ZENROLUA_SCHULNR, FAKE_ZENROLUA_USER, FAKE_ZENROLUA_PASSWORD
 *                             the one sign-in that is accepted
 *   FAKE_ZENROLUA_CS, FAKE_ZENROLUA_CS_INTERN, FAKE_ZENROLUA_DIR,
 *   FAKE_ZENROLUA_GROUPDIR, FAKE_ZENROLUA_PRIVATEDIR, FAKE_ZENROLUA_KEYTABSDIR,
 *   FAKE_ZENROLUA_PRIVILEGES, FAKE_ZENROLUA_USERNAME
 *                             texts handed out after a sign-in
 *   FAKE_ZENROLUA_OWNER       owner school number (integer)
 *   FAKE_ZENROLUA_LOG         file that gets one line per call
 *
 * Like the real library it keeps state between the calls of one sign-in:
 * nothing is handed out before ZenrolUA_Init and a successful sign-in.
 */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "zenrol/ZenrolUAApi.h"

static int initialised = 0;
static int signed_in = 0;
static int init_calls = 0; /* starts at 0 again only when the library is loaded anew */

static const char* env(const char* name) {
  const char* v = getenv(name);
  return v ? v : "";
}

static void log_call(const char* what) {
  const char* file = getenv("FAKE_ZENROLUA_LOG");
  if (!file || !*file) return;
  FILE* f = fopen(file, "a");
  if (!f) return;
  fprintf(f, "%s\n", what);
  fclose(f);
}

static int32_t put(const char* text, char* buffer, int32_t size) {
  size_t len = strlen(text);
  if (buffer && size > 0) {
    size_t n = len < (size_t)(size - 1) ? len : (size_t)(size - 1);
    memcpy(buffer, text, n);
    buffer[n] = '\0';
  }
  return (int32_t)len;
}

/* A text that is only there after a sign-in. */
static int32_t after_login(const char* call, const char* var, char* buffer, int32_t size) {
  log_call(call);
  return put(signed_in ? env(var) : "", buffer, size);
}

int32_t ZenrolUA_Init(void) {
  log_call(++init_calls == 1 ? "Init" : "Init (noch geladen)");
  if (strcmp(env("FAKE_ZENROLUA_INIT"), "fail") == 0) return 0x100; /* only the low byte counts */
  initialised = 1;
  return 1;
}

int32_t ZenrolUA_CheckLoginParams(const char* schulnr, const char* user, const char* password) {
  char line[512];
  snprintf(line, sizeof line, "CheckLoginParams %s %s", schulnr ? schulnr : "(null)", user ? user : "(null)");
  log_call(line);
  signed_in = initialised && schulnr && user && password && strcmp(schulnr, env("FAKE_ZENROLUA_SCHULNR")) == 0 &&
              strcmp(user, env("FAKE_ZENROLUA_USER")) == 0 && strcmp(password, env("FAKE_ZENROLUA_PASSWORD")) == 0;
  return signed_in ? 1 : 0x200;
}

int32_t ZenrolUA_Schulnr(void) {
  log_call("Schulnr");
  return signed_in ? (int32_t)atol(env("FAKE_ZENROLUA_OWNER")) : 0;
}

int32_t ZenrolUA_ZenrolVerzeichnis(char* b, int32_t n) {
  return after_login("ZenrolVerzeichnis", "FAKE_ZENROLUA_DIR", b, n);
}
int32_t ZenrolUA_ConnectionString(char* b, int32_t n) {
  return after_login("ConnectionString", "FAKE_ZENROLUA_CS", b, n);
}
int32_t ZenrolUA_ConnectionStringIntern(char* b, int32_t n) {
  return after_login("ConnectionStringIntern", "FAKE_ZENROLUA_CS_INTERN", b, n);
}
int32_t ZenrolUA_GroupDir(char* b, int32_t n) { return after_login("GroupDir", "FAKE_ZENROLUA_GROUPDIR", b, n); }
int32_t ZenrolUA_PrivateDir(char* b, int32_t n) { return after_login("PrivateDir", "FAKE_ZENROLUA_PRIVATEDIR", b, n); }
int32_t ZenrolUA_KeytabsDir(char* b, int32_t n) { return after_login("KeytabsDir", "FAKE_ZENROLUA_KEYTABSDIR", b, n); }
int32_t ZenrolUA_UserPrivileges(char* b, int32_t n) {
  return after_login("UserPrivileges", "FAKE_ZENROLUA_PRIVILEGES", b, n);
}
int32_t ZenrolUA_UserName(char* b, int32_t n) { return after_login("UserName", "FAKE_ZENROLUA_USERNAME", b, n); }

int32_t ZenrolUA_ErrorMessage(char* b, int32_t n) {
  log_call("ErrorMessage");
  return put(env("FAKE_ZENROLUA_INIT_ERROR"), b, n);
}
