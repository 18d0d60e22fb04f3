#pragma once
// Working sets for the optimisation tests and a plain, slow second
// implementation of the run written straight from its rules (full recount,
// re-sort and scan of all choices after every move), against which the
// indexed run is checked.

#include <QList>
#include <QMap>
#include <QString>
#include <QTemporaryDir>

#include <functional>

#include "core/state/KibRecords.h"

namespace opttest {

// Sets up KibDat for one test: empty containers, protocol and Ini folders
// in a temporary folder (with a small page frame), both settings on, wish
// mode on, sort keys 'K' and 'A', a frozen clock. Undone on destruction.
class Umgebung {
 public:
  Umgebung();
  ~Umgebung();
  Umgebung(const Umgebung&) = delete;
  Umgebung& operator=(const Umgebung&) = delete;

  QString ProtDatei() const;            // the optimisation protocol
  QString AenderungsProtokoll() const;  // the change protocol

  void Kurs(int id, const QString& kurzBez, int min, int max, bool sichtbar = true);
  // Appends a choice; the pupil's class and names follow from the pupil ID.
  int Wahl(int schuelerID, int w1, int w2, int w3, int zw = 0, bool fixiert = false);

 private:
  QTemporaryDir m_dir;
  int m_naechsteID = 1;
};

QString LeseDatei(const QString& datei);

struct RefUmwahl {
  int Modus = 0;
  int Rang = 0;
  int Index = -1;
  int KursID = 0;
  int KursZW = 0;
  int KursDifferenz = 0;
  int Alt = 0;
  int Neu = 0;
};

struct RefErgebnis {
  QList<TKursWahl> Wahlen;
  QList<RefUmwahl> Umwahlen;
  int Erstwuensche = 0;
  int Fixiert = 0;
  int Einzelwuensche = 0;
};

// Runs the rules on copies of KibDat's working set; KibDat stays unchanged.
RefErgebnis ReferenzLauf(const std::function<bool(int)>& sichtbar);

// A random working set (fixed seed): courses with hidden ones and
// ones wished too rarely, pupils with several choices, gaps and repeats in
// the wishes, kept and fixed assignments.
void ZufallsSchule(Umgebung& u, unsigned seed, int kurse, int wahlen);

}  // namespace opttest
