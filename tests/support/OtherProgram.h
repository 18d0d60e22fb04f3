#pragma once
// Another program on the same database file: a child process that opens
// the file through its own connection, runs some SQL and ends. The caller
// waits for it, so what it wrote is committed when this returns.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QString>
#include <cstdio>
#include <exception>

#include "platform/SqlDb.h"

namespace kibtest {

// Runs `sql` (statements separated by ";") on `file`, opened with `key`
// (empty: a plain file), in a child process; a failure in the child fails
// the calling test.
inline void OtherProgramWrites(const QString& file, const QString& sql, const QString& key = {}) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    int rc = 0;
    try {
      kib::SqlDb other;
      other.open(file, key);
      other.exec(sql);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "other program: %s\n", e.what());
      rc = 1;
    }
    ::_exit(rc);
  }
  ASSERT_GT(pid, 0);
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0) << "the other program could not write";
}

}  // namespace kibtest
