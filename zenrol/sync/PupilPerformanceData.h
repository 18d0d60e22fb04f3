#pragma once
// A pupil's performance history from Zenrol (sections, report grades,
// assignments, remarks), the pupil's photo and the school logo.
//
// Reading stops at the first database error (reported once as "Fehler bei
// Datenbankabfrage"); what was read before stays in the record.

#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

#include "core/state/KibRecords.h"

// Fills `ld` (by default KibDat.SchuelerLeistungsdaten) with the pupil's
// sections, oldest first, at most tSchuelerLeistungsdaten::MaxLA; with
// NurAktuellenLA only the section of the planning period. The record is
// reset first, so nothing of the previous pupil survives.
void GetSchuelerLeistungsdaten(int SchuelerID, bool NurAktuellenLA, tSchuelerLeistungsdaten& ld);
void GetSchuelerLeistungsdaten(int SchuelerID, bool NurAktuellenLA);

// The report grades of one section (AufZeugnis "+", at most MaxNoten, in
// subject-teacher order); `noten` is cleared to MaxNoten empty entries first.
// Schools with E/G differentiation also get each grade's assignment.
bool GetLernAbschnittSchuelerLeistungsdaten(int laID, QList<taNote>& noten);
// One entry per assignment of the section: Fach_ID + SpaltenTrenner + Kursart.
bool GetLernAbschnittZuweisungen(int laID, QStringList& slZuweisungen);
// The course kind of the assignment for the subject (whole subject ID, not a
// part of it); empty when there is none.
QString ZuweisungFuerFach(const QStringList& slZuweisungen, int fachID);
// The two remarks of a section as plain text (first row only).
bool GetLernAbschnittASVAUEBem(int laID, QString& ASVBem, QString& AUEBem);

// Appends code + "|" unless the list holds that code as a whole item.
void AddFachZuListe(QString& liste, const QString& code);

// The pupil's photo, only when the planning pupil's photo flag is set.
bool GetSchuelerFoto(int SchuelerID, QImage& foto);
// The school logo of EigeneSchule, saved as a JPEG file / loaded as image.
bool SaveSchulLogo(const QString& file);
bool GetSchulLogo(QImage& logo);
