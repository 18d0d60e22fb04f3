/*
 * Tests the bcrypt helpers: hashing with a fresh salt, checking a password against a hash,
 * recognising a well-formed hash, and the adjustable cost. The fixture saves the current cost and
 * sets 4, the smallest accepted, which means 2^4 rounds per hash; TearDown restores it.
 */
#include <gtest/gtest.h>

#include "core/settings/PasswordHashes.h"

namespace {

class Passwords : public ::testing::Test {
 protected:
  void SetUp() override {
    m_cost = PasswordHashCost();
    SetPasswordHashCost(4);
  }
  void TearDown() override { SetPasswordHashCost(m_cost); }
  // The 10 is replaced by the real cost in SetUp before any test runs.
  int m_cost = 10;
};

}  // namespace

TEST_F(Passwords, HashHasBcryptFormAndChecksOnlyTheRightPassword) {
  const QString hash = HashPassword(QStringLiteral("quarze"));
  // The prefix holds the "2a" variant and the cost as two digits, and the whole hash is 60
  // characters long.
  EXPECT_TRUE(hash.startsWith(QStringLiteral("$2a$04$")));
  EXPECT_EQ(hash.size(), 60);
  EXPECT_TRUE(IsPasswordHash(hash));
  EXPECT_TRUE(CheckPasswordHash(QStringLiteral("quarze"), hash));
  // Checks are exact: a case change, a missing character, an extra blank or an extra letter all
  // fail.
  for (const char* wrong : {"Quarze", "quarz", "quarze ", " quarze", "quarzee"})
    EXPECT_FALSE(CheckPasswordHash(QString::fromUtf8(wrong), hash)) << wrong;
  // A fresh salt every time.
  EXPECT_NE(HashPassword(QStringLiteral("quarze")), hash);
}

TEST_F(Passwords, NonAsciiPasswords) {
  const QString pw = QString::fromUtf8("Grüße-ß€");
  const QString hash = HashPassword(pw);
  EXPECT_TRUE(CheckPasswordHash(pw, hash));
  EXPECT_FALSE(CheckPasswordHash(QString::fromUtf8("Grüsse-ß€"), hash));
}

TEST_F(Passwords, EmptyPasswordIsNeverAccepted) {
  // An empty password yields an empty hash and never checks true, not even against an empty hash.
  EXPECT_TRUE(HashPassword(QString()).isEmpty());
  EXPECT_FALSE(CheckPasswordHash(QString(), QString()));
  EXPECT_FALSE(CheckPasswordHash(QString(), HashPassword(QStringLiteral("x"))));
  // A password with an inner NUL would be cut short by bcrypt.
  const QString withNul = QStringLiteral("ab") + QChar(0) + QStringLiteral("cd");
  EXPECT_TRUE(HashPassword(withNul).isEmpty());
  // The hash of "ab" must not accept "ab" followed by NUL and more text.
  EXPECT_FALSE(CheckPasswordHash(withNul, HashPassword(QStringLiteral("ab"))));
}

TEST_F(Passwords, EmptyOrMalformedHashNeverAccepts) {
  const QString good = HashPassword(QStringLiteral("quarze"));
  // Covers wrong length in both directions, a character outside the hash alphabet at index 10
  // inside the salt, a different scheme prefix, and short junk.
  const QString cases[] = {
      QString(),
      QStringLiteral("quarze"),
      QStringLiteral("$2a$"),
      good.left(59),
      good + QStringLiteral("x"),
      QString(good).replace(10, 1, QStringLiteral("!")),
      QStringLiteral("$1$abcdefgh$") + good.mid(12),
      QStringLiteral("*0"),
  };
  for (const QString& h : cases) {
    EXPECT_FALSE(IsPasswordHash(h)) << h.toStdString();
    EXPECT_FALSE(CheckPasswordHash(QStringLiteral("quarze"), h)) << h.toStdString();
  }
}

TEST_F(Passwords, CostCanBeRaised) {
  SetPasswordHashCost(5);
  EXPECT_TRUE(HashPassword(QStringLiteral("a")).startsWith(QStringLiteral("$2a$05$")));
  // A cost below 4 is raised to 4.
  SetPasswordHashCost(1);
  EXPECT_EQ(PasswordHashCost(), 4);
}
