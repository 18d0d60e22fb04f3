#pragma once
// The course profile dialog "Kursprofil festlegen": course kinds, ASD year
// groups, the users the profile is meant for and the wish columns; saving
// the values to a profile file (*.kpp) and reading one back.

#include <QDialog>
#include <functional>

#include "core/state/KibRecords.h"

class QAction;
class QCheckBox;
class QToolButton;
namespace kib {
class ListEditor;
}

class TfKursProfilDef : public QDialog {
  Q_OBJECT
 public:
  explicit TfKursProfilDef(const TKursProfil& profil, QWidget* parent = nullptr);

  kib::ListEditor* aleKursArten() const { return m_kursArten; }
  kib::ListEditor* aleASDJahrgaenge() const { return m_jahrgaenge; }
  kib::ListEditor* aleBenutzerliste() const { return m_benutzer; }
  QCheckBox* cbWunschModus() const { return m_wunschModus; }
  QAction* ActionWaehlen() const { return m_waehlen; }
  QAction* ActionAbbruch() const { return m_abbruch; }
  QAction* ActionSpeichern() const { return m_speichern; }
  QAction* ActionEinlesen() const { return m_einlesen; }
  QToolButton* agb_KursartenWaehlen() const { return m_kursartenWaehlen; }
  QToolButton* agb_JahrgaengeWaehlen() const { return m_jahrgaengeWaehlen; }

  // The editors' values as comma lists.
  QString KursArtenText() const;
  QString JahrgaengeText() const;
  QString BenutzerText() const;
  void SetzeWerte(const TKursProfil& profil);
  // The values shown, as a profile (without name).
  TKursProfil Werte() const;

 public slots:
  void WaehlenClick();
  void SpeichernClick();
  void EinlesenClick();
  void KursartenWaehlen();
  void JahrgaengeWaehlen();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Puts a typed value into its normal form (or drops it).
  void Normalisiere(kib::ListEditor* editor, bool kursarten);
  bool KursartGesetzt();

  kib::ListEditor* m_kursArten = nullptr;
  kib::ListEditor* m_jahrgaenge = nullptr;
  kib::ListEditor* m_benutzer = nullptr;
  QCheckBox* m_wunschModus = nullptr;
  QAction* m_waehlen = nullptr;
  QAction* m_abbruch = nullptr;
  QAction* m_speichern = nullptr;
  QAction* m_einlesen = nullptr;
  QToolButton* m_kursartenWaehlen = nullptr;
  QToolButton* m_jahrgaengeWaehlen = nullptr;
  bool m_normalisiert = false;
};

// Fills a list editor from a comma list, one value per item.
void SetzeListe(kib::ListEditor* editor, const QString& liste);
// The values of a list editor as a comma list.
QString ListeText(const kib::ListEditor* editor);

// Shows the dialog for the profile. True when confirmed with "Wählen" and at
// least one of course kinds, year groups, user list and wish switch
// changed; the profile then holds the new values and an empty name.
bool ShowKursProfilDef(TKursProfil& profil);
