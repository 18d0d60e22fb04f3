// The settings and sign-in part of a start as an internal user: read the
// global settings file, check the typed password (bcrypt at the work factor
// of stored hashes), write the global file as the start-up does after the
// sign-in, and read and write the user's own file. One bcrypt per attempt
// whether or not the name exists, and one key derivation per settings file.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QTemporaryDir>
#include <memory>

#include "bench/BenchMain.h"
#include "core/base/Messages.h"
#include "core/settings/PasswordHashes.h"
#include "core/settings/SettingsFiles.h"
#include "core/state/KibDat.h"
#include "zenrol/SignIn.h"

namespace {

const QString kPasswort = QStringLiteral("Sekretariat#26");

// A base folder with the global file holding three set-up internal users
// and a per-user file for the first of them.
struct Basis {
  QTemporaryDir dir;
  std::unique_ptr<tKibDat> dat = std::make_unique<tKibDat>();

  Basis() {
    dat->SVPath = dir.path() + u'/';
    dat->IniPath = dat->SVPath + QStringLiteral("Ini/");
    QDir().mkpath(dat->IniPath);
    dat->OhneZenrolZugriff = true;
    bool isNew = false;
    ReadKibanoIni(*dat, isNew);
    const char* names[] = {"Sekretariat", "Planung", "Leitung"};
    for (int i = 0; i < 3; ++i)
      dat->AdminDaten.IntBenutzer[size_t(i)] = {QString::fromLatin1(names[i]), HashPassword(kPasswort), false};
    dat->AdminDaten.AdminPasswort = HashPassword(QStringLiteral("Admin#2026a"));
    WriteKibanoIni(*dat);
    dat->BenutzerDaten.B_LoginName = QStringLiteral("Sekretariat");
    WriteBenutzerIni(*dat);
  }
};

void SignIn(benchmark::State& state, const QString& login, bool angemeldet) {
  Basis b;
  int ergebnis = -1;
  for (auto _ : state) ergebnis = CheckAnmeldung(*b.dat, login, kPasswort, false, false);
  if ((ergebnis == 0) != angemeldet) state.SkipWithError(angemeldet ? "not signed in" : "signed in");
}

// An internal user, right password: one bcrypt.
void BM_SignInInternalUser(benchmark::State& state) { SignIn(state, QStringLiteral("planung"), true); }
BENCHMARK(BM_SignInInternalUser)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// A name no slot has: the dummy hash, so it takes as long.
void BM_SignInUnknownName(benchmark::State& state) { SignIn(state, QStringLiteral("niemand"), false); }
BENCHMARK(BM_SignInUnknownName)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The settings files of a start as that user: read the global file, sign in,
// write the global file, read the user's file.
void BM_StartSettingsAndSignIn(benchmark::State& state) {
  Basis b;
  for (auto _ : state) {
    auto dat = std::make_unique<tKibDat>();
    dat->SVPath = b.dat->SVPath;
    dat->IniPath = b.dat->IniPath;
    dat->OhneZenrolZugriff = true;
    bool isNew = false;
    ReadKibanoIni(*dat, isNew);
    ReadBenutzerIniDefaults(*dat);
    if (CheckAnmeldung(*dat, QStringLiteral("sekretariat"), kPasswort, false, false) != 0)
      state.SkipWithError("not signed in");
    WriteKibanoIni(*dat);
    ReadBenutzerIni(*dat);
  }
}
BENCHMARK(BM_StartSettingsAndSignIn)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) { return RunKibBenchmarks<QCoreApplication>(argc, argv); }
