// Prepares the demo base folder next to the demo school's Zenrol database:
//   kibano-demobase --base <SV folder> --zenrol <zenrol.mdb> [--size large]
#include <QCoreApplication>
#include <QStringList>
#include <cstdio>

#include "tools/demobase/DemoBase.h"

// Reads the arguments as flag/value pairs, with the size defaulting to large, then parses the
// size, generates the school and hands it to PrepareDemoBase. It exits with 2 for a usage or size
// error, 1 when preparing fails and 0 on success.
int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QString base, zenrol, size = QStringLiteral("large");
  const QStringList args = app.arguments();
  // The loop steps two at a time and stops before a last flag that has no value, so that flag is
  // ignored. Unknown flags are skipped together with the argument after them: "--base A --x B
  // --zenrol C" sets base A and zenrol C.
  for (int i = 1; i + 1 < args.size(); i += 2) {
    if (args[i] == QLatin1String("--base"))
      base = args[i + 1];
    else if (args[i] == QLatin1String("--zenrol"))
      zenrol = args[i + 1];
    else if (args[i] == QLatin1String("--size"))
      size = args[i + 1];
  }
  // Both folders are required; the size alone has a default.
  if (base.isEmpty() || zenrol.isEmpty()) {
    std::fprintf(stderr, "Aufruf: kibano-demobase --base <Ordner> --zenrol <zenrol.mdb> [--size large]\n");
    return 2;
  }
  QString error;
  const auto s = kib::demoschool::ParseSize(size, &error);
  if (!s) {
    std::fprintf(stderr, "kibano-demobase: %s\n", error.toLocal8Bit().constData());
    return 2;
  }
  if (!kib::demoschool::PrepareDemoBase(base, zenrol, kib::demoschool::Generate(*s), &error)) {
    std::fprintf(stderr, "kibano-demobase: %s\n", error.toLocal8Bit().constData());
    return 1;
  }
  return 0;
}
