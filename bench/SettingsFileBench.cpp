// Opening and saving a sealed settings file: the key derivation (PBKDF2)
// must keep a settings-file open well within a tenth of a second. A file
// read and saved again in one run derives its key once; the open and save
// benchmarks therefore time the known-key path after their first pass, and
// BM_DeriveSealKeyNew / BM_DeriveSealKeyKnown time one derivation and one
// that was done before.
#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include "platform/KibCrypto.h"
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

// A fresh salt each pass: PBKDF2 at the work factor of new files.
void BM_DeriveSealKeyNew(benchmark::State& state) {
  for (auto _ : state) {
    const kib::crypto::SealKey k = kib::crypto::NewSealKey(QStringLiteral("Kib-Ini-Bench"));
    if (!k.isValid()) state.SkipWithError("no key");
  }
}
BENCHMARK(BM_DeriveSealKeyNew)->Unit(benchmark::kMillisecond);

// The salt of a file read before in this run.
void BM_DeriveSealKeyKnown(benchmark::State& state) {
  const QByteArray salt = kib::crypto::RandomBytes(16);
  kib::crypto::DeriveSealKey(QStringLiteral("Kib-Ini-Bench"), salt, kib::crypto::kSealIterations);
  for (auto _ : state) {
    const kib::crypto::SealKey k =
        kib::crypto::DeriveSealKey(QStringLiteral("Kib-Ini-Bench"), salt, kib::crypto::kSealIterations);
    if (!k.isValid()) state.SkipWithError("no key");
  }
}
BENCHMARK(BM_DeriveSealKeyKnown)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
