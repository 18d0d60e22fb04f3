#pragma once
// Saves the program's run-time state (KibDat, the current pupil and the
// program-wide values) and puts it back when the scope ends, so that what a
// test changes there never reaches the next test. test_main wraps every test
// in one; a test that needs the state back in the middle opens its own.

#include <memory>

namespace kibtest {

class KibDatScope {
 public:
  KibDatScope();
  ~KibDatScope();
  KibDatScope(const KibDatScope&) = delete;
  KibDatScope& operator=(const KibDatScope&) = delete;

 private:
  struct Saved;
  std::unique_ptr<Saved> m_saved;
};

// Installs a listener that runs every test of the program inside a scope.
void InstallKibDatScopePerTest();

}  // namespace kibtest
