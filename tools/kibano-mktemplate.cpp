// Writes the empty planning-database template from the compiled-in schema:
//   kibano-mktemplate <target file>
#include <QString>
#include <cstdio>

#include "core/store/Schema.h"
#include "platform/SqlDb.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "Aufruf: kibano-mktemplate <Vorlagendatei>\n");
    return 2;
  }
  try {
    CreateKibDBVorlage(QString::fromLocal8Bit(argv[1]));
  } catch (const kib::SqlError& e) {
    std::fprintf(stderr, "kibano-mktemplate: %s\n", e.message().toLocal8Bit().constData());
    return 1;
  }
  return 0;
}
