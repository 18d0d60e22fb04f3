#include "core/base/CodeCompletion.h"

#include "core/base/TextUtils.h"

QString VervollstaendigeKrz(const QString& text, const QStringList& codes) {
  const QString muster = UpperStr(text.trimmed());
  if (muster.isEmpty()) return {};
  // An exact code must not lose to a longer one that merely starts with it
  // ("E" before "EK").
  for (const QString& c : codes)
    if (UpperStr(c) == muster) return c;
  for (const QString& c : codes)
    if (UpperStr(c).startsWith(muster)) return c;
  return {};
}
