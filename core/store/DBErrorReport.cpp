/*
 * Sends database errors either to a warning dialog plus one change-protocol row or, while a
 * DbErrorCollector lives, into the innermost collector's list. Collectors stack through gSammler
 * and each one's m_vorher.
 */
#include "core/store/DBErrorReport.h"

#include <QStringList>
#include <utility>

#include "core/base/Messages.h"
#include "core/output/ChangeProtocol.h"
#include "platform/SqlDb.h"

QString DBErrorMessage(const std::exception& error) {
  if (const auto* sql = dynamic_cast<const kib::SqlError*>(&error)) return sql->message();
  return QString::fromLocal8Bit(error.what());
}

void ShowDBError(const QString& text, const std::exception& error) { ShowDBError(text, DBErrorMessage(error)); }

namespace {
DbErrorCollector* gSammler = nullptr;
}

DbErrorCollector::DbErrorCollector() : m_vorher(gSammler) { gSammler = this; }

DbErrorCollector::~DbErrorCollector() {
  gSammler = m_vorher;
  // The collector unlinks itself first, so what it kept goes to the enclosing collector, or to the
  // user when none remains; an empty message marks a refusal kept by DBFehlerGesammelt and is
  // shown as its text alone.
  for (const auto& [text, message] : std::exchange(m_fehler, {})) {
    if (!message.isEmpty())
      ShowDBError(text, message);
    else if (!DBFehlerGesammelt(text))
      ShowTaskMessage(text, mtError, mbOK);
  }
}

// Example: kept ("A", "x") and ("B", "") give "A:\nx\n\nB".
QString DbErrorCollector::Abholen() {
  QStringList teile;
  for (const auto& [text, message] : std::exchange(m_fehler, {}))
    teile << (message.isEmpty() ? text : text + QStringLiteral(":\n") + message);
  return teile.join(QStringLiteral("\n\n"));
}

bool DBFehlerGesammelt(const QString& text) {
  if (!gSammler) return false;
  gSammler->m_fehler.append({text, QString()});
  return true;
}

void ShowDBError(const QString& text, const QString& message) {
  // A kept error is neither shown nor protocolled here; the collector reports it later unless
  // Abholen takes it.
  if (gSammler) {
    gSammler->m_fehler.append({text, message});
    return;
  }
  // The message is shown whole: a "~" in it must not open a details part.
  kib::TaskDialogSpec spec;
  SetupTaskDialog(spec, QString(), text, mtWarning, QString());
  spec.content = QStringLiteral("Fehlermeldung:\n\n") + message;
  spec.buttons = MapDialogButtons(mbOK);
  kib::ExecTaskDialog(spec);
  ProtokolliereDBFehler(text + QStringLiteral(" - Fehlermeldung: ") + message);
}

void ProtokolliereDBFehler(const QString& text) { AddProtokollEintrag(text); }
