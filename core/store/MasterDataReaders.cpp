/*
 * Turns the rows of the master-data tables (teachers, subjects, classes, year groups, course
 * kinds) into records in ID-keyed dictionaries. Each reader hands ReadRows the rows, its table's
 * error text and a lambda that builds one record per row. Teachers and course kinds are stored for
 * every row. Subjects, classes and year groups are stored only when visible. FillDicKlassen reads
 * the year-group dictionary to set each class's ASD year group, so that dictionary must be filled
 * first. FillDicFaecher, unlike the other readers, leaves clearing to its caller.
 */
#include "core/store/MasterDataReaders.h"

#include "core/base/NumberDateUtils.h"
#include "core/base/TextUtils.h"
#include "core/store/DBErrorReport.h"
#include "core/store/RowReaders.h"

bool FillDicLehrer(const kib::SqlRows& rows, TDicLehrer& dic) {
  dic.clear();
  return ReadRows(rows, QStringLiteral("Fehler beim Zugriff auf die Tabelle Lehrer"), [&dic](const TZenrolRow& r) {
    tLehrer l;
    // Short helpers so that each text and number column below is read by its Latin-1 name in one
    // call.
    const auto s = [&r](const char* col) { return r.asString(QString::fromLatin1(col)); };
    const auto f = [&r](const char* col) { return r.asFloat(QString::fromLatin1(col)); };
    l.ID = r.asIntOrMinus1(QStringLiteral("ID"));
    l.Sortierung = r.asIntOrMinus1(QStringLiteral("Sortierung"));
    l.Kuerzel = s("Kuerzel");
    l.LIDKrz = s("LIDKrz");
    l.Nachname = s("Nachname");
    l.Vorname = s("Vorname");
    l.Anrede = s("Anrede");
    l.Titel = s("Titel");
    l.Geburtsdatum = s("Geburtsdatum");
    l.Geschlecht = s("Geschlecht");
    l.Rechtsverhaeltnis = s("Rechtsverhaeltnis");
    l.Beschaeftigungsart = s("Beschaeftigungsart");
    l.Einsatzstatus = s("Einsatzstatus");
    l.Strasse = s("Strasse");
    l.PLZ = s("PLZ");
    l.Tel = s("Tel");
    l.Handy = s("Handy");
    l.Statistik = s("Statistik");
    l.SchulFunktion = s("SchulFunktion");
    l.Amtsbezeichnung = s("Amtsbezeichnung");
    l.GU_ID = s("GU_ID");
    l.Faecher = s("Faecher");
    l.PersonTyp = s("PersonTyp");
    l.EMailDienstlich = s("EMailDienstlich");
    l.PflichtstdSoll = f("PflichtstdSoll");
    l.UnterrichtsStd = f("UnterrichtsStd");
    l.MehrleistungStd = f("MehrleistungStd");
    l.EntlastungStd = f("EntlastungStd");
    l.AnrechnungStd = f("AnrechnungStd");
    l.RestStd = f("RestStd");
    // The work address wins and the EMail column is read only when it is empty. For example,
    // EMailDienstlich "" and EMail "a@b" give Email "a@b".
    l.Email = l.EMailDienstlich.isEmpty() ? s("EMail") : l.EMailDienstlich;
    // Zenrol's credential columns are carried as stored; Kibano never
    // deciphers them.
    if (r.hasField(QStringLiteral("XNMPassword"))) l.XNMPassword = s("XNMPassword");
    // Each optional column is read only when the row has it. A missing column counts as a failure
    // that ends the whole read, so an unguarded read would end the read of every table lacking it.
    if (r.hasField(QStringLiteral("XNMPassword2"))) l.SYMPassphrase = s("XNMPassword2");
    if (r.hasField(QStringLiteral("PANr"))) l.PANr = s("PANr");
    if (r.hasField(QStringLiteral("LBVNr"))) l.LBVNummer = s("LBVNr");
    if (r.hasField(QStringLiteral("VSchluessel"))) l.VSchluessel = s("VSchluessel");
    l.Sichtbar = r.isPlus(QStringLiteral("Sichtbar"));
    dic.insert(l.ID, l);
  });
}

bool FillDicFaecher(const kib::SqlRows& rows, TDicFaecher& dic, bool fill) {
  return ReadRows(rows, QStringLiteral("Fehler beim Zugriff auf die Tabelle EigeneSchule_Faecher"),
                  [&](const TZenrolRow& r) {
                    // Invisible rows and rows without an ID are skipped before `fill` is tested.
                    // With `fill` false no row is stored, and the call only reports whether the
                    // rows could be walked.
                    if (!r.isPlus(QStringLiteral("Sichtbar")) || r.isNull(QStringLiteral("ID"))) return;
                    if (!fill) return;
                    tFach f;
                    f.ID = r.asIntOrMinus1(QStringLiteral("ID"));
                    f.Sortierung = r.asIntOrMinus1(QStringLiteral("Sortierung"));
                    f.SortierungS2 = r.asIntOrMinus1(QStringLiteral("SortierungS2"));
                    f.Fachgruppe_ID = r.asIntOrMinus1(QStringLiteral("Fachgruppe_ID"));
                    f.FachKrz = r.asString(QStringLiteral("FachKrz"));
                    f.StatistikKrz = r.asString(QStringLiteral("StatistikKrz"));
                    f.Bezeichnung = r.asString(QStringLiteral("Bezeichnung"));
                    f.AufZeugnis = r.asString(QStringLiteral("AufZeugnis"));
                    // The S2 flag comes from the BasisFach column.
                    f.IstS2Fach = r.isPlus(QStringLiteral("BasisFach"));
                    // Always true here, because invisible rows returned above.
                    f.Sichtbar = true;
                    // Not taken from the row: every subject read here is stored as no foreign
                    // language.
                    f.IstFremdSprache = false;
                    dic.insert(f.ID, f);
                  });
}

bool FillDicKlassen(const kib::SqlRows& rows, TDicKlassen& dic, const TDicJahrgaenge* jahrgaenge) {
  dic.clear();
  return ReadRows(rows, QStringLiteral("Fehler beim Zugriff auf die Tabelle Versetzung"), [&](const TZenrolRow& r) {
    tKlasse k;
    k.ID = r.asIntOrMinus1(QStringLiteral("ID"));
    k.Bezeichnung = r.asString(QStringLiteral("Bezeichnung"));
    k.Kuerzel = r.asString(QStringLiteral("Klasse"));
    k.ASDKuerzel = r.asString(QStringLiteral("ASDKlasse"));
    k.KlassenlehrerKrz = r.asString(QStringLiteral("KlassenlehrerKrz"));
    k.StvKlassenlehrerKrz = r.asString(QStringLiteral("StvKlassenlehrerKrz"));
    k.FKlasse = r.asString(QStringLiteral("FKlasse"));
    k.VKlasse = r.asString(QStringLiteral("VKlasse"));
    // The year group is read as trimmed text. An empty value, or no year-group dictionary, leaves
    // the class with ID -1 and an empty ASD year group.
    const QString jahrgang = TrimText(r.asString(QStringLiteral("Jahrgang_ID")));
    if (!jahrgang.isEmpty() && jahrgaenge) {
      k.Jahrgang_ID = SettingInt(jahrgang);
      // Looked up in the given dictionary, so a class whose year group is invisible or absent
      // there cannot find it.
      k.ASDJahrgang = ASDJahrgangFromDic(k.Jahrgang_ID, jahrgaenge);
    } else {
      k.Jahrgang_ID = -1;
      k.ASDJahrgang.clear();
    }
    k.Sichtbar = r.isPlus(QStringLiteral("Sichtbar"));
    // Invisible classes are read in full but not stored.
    if (k.Sichtbar) dic.insert(k.ID, k);
  });
}

bool FillDicJahrgaenge(const kib::SqlRows& rows, TDicJahrgaenge& dic) {
  dic.clear();
  return ReadRows(rows, QStringLiteral("Fehler beim Zugriff auf die Tabelle Jahrgaenge"), [&dic](const TZenrolRow& r) {
    tJahrgang j;
    j.ID = r.asIntOrMinus1(QStringLiteral("ID"));
    j.InternKrz = r.asString(QStringLiteral("InternKrz"));
    j.ASDJahrgang = r.asString(QStringLiteral("ASDJahrgang"));
    j.ASDBezeichnung = r.asString(QStringLiteral("ASDBezeichnung"));
    j.SekStufe = r.asString(QStringLiteral("SekStufe"));
    j.Sichtbar = r.isPlus(QStringLiteral("Sichtbar"));
    // When the column is absent, Folgejahrgang_ID keeps the default of tJahrgang.
    if (r.hasField(QStringLiteral("Folgejahrgang_ID")))
      j.Folgejahrgang_ID = r.asIntOrMinus1(QStringLiteral("Folgejahrgang_ID"), -1);
    if (j.Sichtbar) dic.insert(j.ID, j);
  });
}

bool FillDicKursarten(const kib::SqlRows& rows, TDicKursarten& dic) {
  dic.clear();
  return ReadRows(rows, QStringLiteral("Fehler beim Zugriff auf die Tabelle Kursart"), [&dic](const TZenrolRow& r) {
    tKursArt k;
    k.ID = r.asIntOrMinus1(QStringLiteral("ID"));
    k.Sortierung = r.asIntOrMinus1(QStringLiteral("Sortierung"));
    k.InternBez = r.asString(QStringLiteral("InternBez"));
    k.Bezeichnung = r.asString(QStringLiteral("Bezeichnung"));
    k.Kursart = r.asString(QStringLiteral("Kursart"));
    k.KursartAllg = r.asString(QStringLiteral("KursartAllg"));
    dic.insert(k.ID, k);
  });
}
