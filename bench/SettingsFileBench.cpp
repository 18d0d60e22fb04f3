// Opening and saving a sealed settings file: the key derivation (PBKDF2)
// must keep a settings-file open well within a tenth of a second.
#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include "platform/KibIniFile.h"

namespace {

QString SettingsFile(const QTemporaryDir& dir) {
  const QString fn = dir.filePath("Kibano.INI");
  kib::KibIniFile ini(fn, QStringLiteral("Kib-Ini-Bench"));
  for (int s = 0; s < 20; ++s)
    for (int k = 0; k < 20; ++k)
      ini.WriteString(QStringLiteral("Fenster%1").arg(s), QStringLiteral("Wert%1").arg(k), QStringLiteral("1234"));
  if (!ini.UpdateFile()) std::abort();
  return fn;
}

void BM_OpenSettingsFile(benchmark::State& state) {
  QTemporaryDir dir;
  const QString fn = SettingsFile(dir);
  for (auto _ : state) {
    kib::KibIniFile ini(fn, QStringLiteral("Kib-Ini-Bench"));
    benchmark::DoNotOptimize(ini.ReadString(QStringLiteral("Fenster3"), QStringLiteral("Wert7"), QString()));
  }
}
BENCHMARK(BM_OpenSettingsFile)->Unit(benchmark::kMillisecond);

void BM_OpenAndSaveSettingsFile(benchmark::State& state) {
  QTemporaryDir dir;
  const QString fn = SettingsFile(dir);
  for (auto _ : state) {
    kib::KibIniFile ini(fn, QStringLiteral("Kib-Ini-Bench"));
    ini.WriteString(QStringLiteral("Fenster3"), QStringLiteral("Wert7"), QStringLiteral("5678"));
    if (!ini.UpdateFile()) state.SkipWithError("not written");
  }
}
BENCHMARK(BM_OpenAndSaveSettingsFile)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
