#pragma once
// The main() of a benchmark program that needs a Qt application object:
// QCoreApplication for logic, QApplication (offscreen) for widgets.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCoreApplication>
#include <QtGlobal>
#include <type_traits>

template <class App>
int RunKibBenchmarks(int argc, char** argv) {
  if constexpr (std::is_same_v<App, QApplication>) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
  }
  App app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
