#pragma once
// Another program on the same database file: a child process that runs
// statements through a connection of its own while the test holds its
// connection open.

#include <gtest/gtest.h>

#include <QString>

#include <sys/wait.h>
#include <unistd.h>

#include "platform/SqlDb.h"

namespace kibtest {

// Runs `sql` (one or more statements) on `file` in a child process and
// waits for it; the test fails when the child could not store it.
inline void StoreFromOtherProcess(const QString& file, const QString& sql) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    int rc = 0;
    try {
      kib::SqlDb other;
      other.open(file);
      other.exec(sql);
    } catch (...) {
      rc = 1;
    }
    ::_exit(rc);
  }
  ASSERT_GT(pid, 0);
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0) << sql.toStdString();
}

}  // namespace kibtest
