/*
 * A library that tells when it is loaded: its constructor writes the file
 * named by KIBANO_PROBE_MARKER. Tests point data-link files at it to show
 * that nothing in such a file makes Kibano load a library of its choosing.
 */
#include <stdio.h>
#include <stdlib.h>

__attribute__((constructor)) static void probe_loaded(void) {
  const char* marker = getenv("KIBANO_PROBE_MARKER");
  if (!marker || !*marker) return;
  FILE* f = fopen(marker, "w");
  if (!f) return;
  fputs("geladen\n", f);
  fclose(f);
}
