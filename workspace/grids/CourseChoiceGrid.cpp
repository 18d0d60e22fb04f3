#include "workspace/grids/CourseChoiceGrid.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QSplitter>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include "core/base/Messages.h"
#include "core/base/TextUtils.h"
#include "core/output/ChangeProtocol.h"
#include "core/planning/CourseFillState.h"
#include "core/planning/Lookups.h"
#include "core/planning/Rights.h"
#include "core/state/KibDat.h"
#include "core/state/ProgramGlobals.h"
#include "core/store/DataModule.h"
#include "core/store/RecordMapping.h"
#include "platform/Colors.h"
#include "platform/DatasetModel.h"
#include "platform/KibGrid.h"
#include "ui/ChooserWindow.h"
#include "ui/CoursePupilList.h"
#include "ui/GridDisplaySettings.h"
#include "ui/GridWindowActions.h"
#include "ui/PickDialogs.h"
#include "ui/ProgramHelpers.h"

namespace {

// "Kursdaten werden gelesen ..." while the query opens.
const QString kInfoPanelName = QStringLiteral("InfoPanelKursWahlen");

bool IstPruefFeld(const QString& feld) { return IstKursIDFeld(feld) || feld == u"Note" || feld == u"KursArt"; }

}  // namespace

// ---------------------------------------------------------------- the model

// The query as the grid shows it: course IDs as short names, the edit
// guard, the check of every entry, and the grade and course-kind protocol
// once the row is posted.
class TKursWahlenModel : public kib::DatasetModel {
 public:
  using kib::DatasetModel::DatasetModel;

  struct Abgelehnt {
    int row = -1;
    int column = -1;
    QString text;
  };
  Abgelehnt abgelehnt;

  QVariant gespeichert(int row, const QString& feld) const {
    const int c = dataset()->fieldIndex(feld);
    return c < 0 ? QVariant() : dataset()->displayValue(row, c);
  }

  QString gezeigt(int row, const QString& feld) const {
    const QVariant v = gespeichert(row, feld);
    if (IstKursIDFeld(feld)) return GetKursKurzBezBySID(v.toString());
    return v.toString();
  }

  TKWZeile zeile(int row) const {
    TKWZeile z;
    z.W1 = gezeigt(row, QStringLiteral("W1"));
    z.W2 = gezeigt(row, QStringLiteral("W2"));
    z.W3 = gezeigt(row, QStringLiteral("W3"));
    z.ZW = gezeigt(row, QStringLiteral("ZW"));
    z.ASDJahrgang = gespeichert(row, QStringLiteral("ASDJahrgang")).toString();
    z.ZWKursArt = GetKursKursArtBySID(gespeichert(row, QStringLiteral("ZW")).toString());
    return z;
  }

  QVariant data(const QModelIndex& index, int role) const override {
    if (index.isValid() && (role == Qt::DisplayRole || role == Qt::EditRole)) {
      const QString feld = columnName(index.column());
      if (IstKursIDFeld(feld)) return gezeigt(index.row(), feld);
    }
    return kib::DatasetModel::data(index, role);
  }

  // What may be edited in place: nothing of a fixed record; otherwise the
  // wish columns, the grade for those who may change grades, and the
  // course kind where the assigned course is a differentiation course.
  Qt::ItemFlags flags(const QModelIndex& index) const override {
    Qt::ItemFlags f = kib::DatasetModel::flags(index);
    if (!index.isValid()) return f;
    const QString feld = columnName(index.column());
    if (feld == u"Fixiert") return f & ~Qt::ItemIsEditable;
    bool darf = !GetFlag(index.row()) && IstPruefFeld(feld);
    if (darf && feld == u"Note") darf = HatLDAlleAendernRechtOderAdmin();
    if (darf && feld == u"KursArt")
      darf = GetKursKursArtBySID(gespeichert(index.row(), QStringLiteral("ZW")).toString()) == u"DK";
    return darf ? (f | Qt::ItemIsEditable) : (f & ~Qt::ItemIsEditable);
  }

  bool GetFlag(int row) const { return gespeichert(row, QStringLiteral("Fixiert")).toString().trimmed() == u"+"; }

  // An entry that only the course chooser can resolve is refused here with
  // `auswahl` set: the chooser is a modal window and is opened by the
  // editor once the model and the event handling are left.
  TKWPruefung auswahl;

  bool setData(const QModelIndex& index, const QVariant& value, int role) override {
    if (!index.isValid() || role != Qt::EditRole) return kib::DatasetModel::setData(index, value, role);
    const QString feld = columnName(index.column());
    if (!IstPruefFeld(feld)) return kib::DatasetModel::setData(index, value, role);
    if (!(flags(index) & Qt::ItemIsEditable)) return false;
    const QString alt = gespeichert(index.row(), feld).toString();
    return uebernehmen(index, PruefeKursWahlEingabe(header(feld), value.toString(), zeile(index.row()), alt));
  }

  // The course the chooser answered for the cell, checked like a typed one.
  bool setzeGewaehlt(const QModelIndex& index, const QString& kurzBez) {
    if (!index.isValid() || !(flags(index) & Qt::ItemIsEditable)) return false;
    const QString feld = columnName(index.column());
    if (!IstKursIDFeld(feld)) return false;
    const QString alt = gespeichert(index.row(), feld).toString();
    return uebernehmen(index, PruefeGewaehltenKurs(header(feld), kurzBez, zeile(index.row()), alt));
  }

  QString jahrgang(int row) const { return gespeichert(row, QStringLiteral("ASDJahrgang")).toString(); }

 private:
  static QString header(const QString& feld) {
    for (const TKWSpalte& s : KursWahlenSpalten())
      if (s.Feld == feld) return s.Header;
    return {};
  }

  bool uebernehmen(const QModelIndex& index, const TKWPruefung& p) {
    auswahl = p.auswahl ? p : TKWPruefung();
    if (!p.gueltig) {
      abgelehnt = {index.row(), index.column(), p.editorText};
      return false;
    }
    abgelehnt = Abgelehnt();
    if (p.unveraendert) return true;
    QVariant neu;
    if (IstKursIDFeld(columnName(index.column()))) {
      if (!p.wert.isEmpty()) neu = p.wert.toInt();
    } else if (!p.wert.isEmpty()) {
      neu = p.wert;
    }
    return kib::DatasetModel::setData(index, neu, Qt::EditRole);
  }

 public:
  // The grade and course-kind lines go to the protocol only for a row that
  // was really written.
  bool submit() override {
    kib::Dataset* q = dataset();
    if (!q || (q->state() != kib::Dataset::dsEdit && q->state() != kib::Dataset::dsInsert))
      return kib::DatasetModel::submit();
    struct Aenderung {
      const char* was;
      QString alt, neu;
    };
    QList<Aenderung> aenderungen;
    QString schueler;
    if (q->state() == kib::Dataset::dsEdit) {
      for (const char* f : {"Note", "KursArt"}) {
        const QString feld = QString::fromLatin1(f);
        const QString alt = q->oldValue(feld).toString();
        const QString neu = q->value(feld).toString();
        if (alt != neu) aenderungen.append({f[0] == 'N' ? "Notenänderung" : "Kursartänderung", alt, neu});
      }
      schueler = q->value(QStringLiteral("Klasse")).toString() + QStringLiteral(", ") +
                 q->value(QStringLiteral("Nachname")).toString() + QStringLiteral(", ") +
                 q->value(QStringLiteral("Vorname")).toString();
    }
    if (!kib::DatasetModel::submit()) return false;
    for (const Aenderung& a : aenderungen)
      AddProtokollEintrag(QStringLiteral("Kurswahlen: ") + U(a.was) + QStringLiteral(": ") + schueler +
                          QStringLiteral(": ") + a.alt + QStringLiteral(" -> ") + a.neu);
    return true;
  }
};

// ---------------------------------------------------------------- editors

namespace {

QIcon PunktePunktePunkte() {
  QPixmap p(16, 16);
  p.fill(Qt::transparent);
  QPainter painter(&p);
  painter.drawText(p.rect(), Qt::AlignCenter, QStringLiteral("..."));
  return QIcon(p);
}

// A text editor with the button "..." that opens the chooser of the
// column; a refused entry opens the editor again with the text left.
//
// The course chooser is a modal window. It is never opened from inside the
// model's setData or the editor's key filter: opening it there takes the
// focus from the editor, whose focus-out commit would run the check (and a
// second chooser) again and delete the editor under the running filter.
// The chooser runs queued; meanwhile a commit of the editor does nothing,
// and the editor is held by a guarded pointer.
class TKWDelegate : public QStyledItemDelegate {
 public:
  TKWDelegate(TKursWahlenModel* model, QTableView* view) : QStyledItemDelegate(view), m_model(model), m_view(view) {}

  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const override {
    auto* e = new QLineEdit(parent);
    e->setFrame(false);
    const QModelIndex src = quelle(index);
    const QString feld = m_model->columnName(src.column());
    for (const TKWSpalte& s : KursWahlenSpalten())
      if (s.Feld == feld && s.EditLaenge > 0) e->setMaxLength(s.EditLaenge);
    QAction* knopf = e->addAction(PunktePunktePunkte(), QLineEdit::TrailingPosition);
    knopf->setToolTip(QStringLiteral("..."));
    knopf->setObjectName(QStringLiteral("auswahl"));
    const QPersistentModelIndex ort(index);
    QObject::connect(knopf, &QAction::triggered, e, [this, e, feld, ort] {
      if (m_pruefungLaeuft) return;
      // The editor may be closed while a chooser is open.
      QPointer<QLineEdit> editor(e);
      const QPersistentModelIndex index = ort;
      if (IstKursIDFeld(feld)) {
        TKWPruefung p;
        p.auswahl = true;
        p.editorText = e->text();
        // "..." chooses among all courses of the year group, the text
        // preselected.
        const_cast<TKWDelegate*>(this)->auswahlEinreihen(editor, index, p, QAbstractItemDelegate::SubmitModelCache);
        return;
      }
      QString text = e->text();
      const bool note = feld == u"Note";
      {
        const Laeuft laeuft(m_pruefungLaeuft);
        if (note) {
          if (!WaehleNote(text)) return;
        } else {
          if (!WaehleKursartEG(text)) return;
        }
      }
      if (editor) {
        editor->setText(text);
        editor->setFocus();
      } else if (index.isValid()) {
        const_cast<QAbstractItemModel*>(index.model())->setData(index, text, Qt::EditRole);
      }
    });
    return e;
  }

  void setEditorData(QWidget* editor, const QModelIndex& index) const override {
    auto* e = static_cast<QLineEdit*>(editor);
    m_editoren.insert(editor, QPersistentModelIndex(index));
    e->setText(index.data(Qt::EditRole).toString());
  }

  // Leaving the cell by a key checks the entry first: a refused entry keeps
  // the editor open with what the check left in it (empty after a doubled
  // course).
  bool eventFilter(QObject* object, QEvent* event) override {
    auto* e = qobject_cast<QLineEdit*>(object);
    if (e && event->type() == QEvent::KeyPress) {
      const int key = static_cast<QKeyEvent*>(event)->key();
      const bool ende = key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Tab || key == Qt::Key_Backtab;
      // The chooser is on its way: the editor waits for it.
      if (m_pruefungLaeuft && (ende || key == Qt::Key_Escape)) return true;
      const QPersistentModelIndex index = m_editoren.value(e);
      if (ende && index.isValid()) {
        const QAbstractItemDelegate::EndEditHint hint = key == Qt::Key_Tab ? QAbstractItemDelegate::EditNextItem
                                                        : key == Qt::Key_Backtab
                                                            ? QAbstractItemDelegate::EditPreviousItem
                                                            : QAbstractItemDelegate::SubmitModelCache;
        m_model->abgelehnt = TKursWahlenModel::Abgelehnt();
        if (!const_cast<QAbstractItemModel*>(index.model())->setData(index, e->text(), Qt::EditRole)) {
          if (m_model->auswahl.auswahl) {
            auswahlEinreihen(QPointer<QLineEdit>(e), index, m_model->auswahl, hint);
            return true;
          }
          if (m_model->abgelehnt.row >= 0) {
            e->setText(m_model->abgelehnt.text);
            e->selectAll();
            e->setFocus();
            return true;
          }
        }
        m_editoren.remove(e);
        emit closeEditor(e, hint);
        return true;
      }
    }
    return QStyledItemDelegate::eventFilter(object, event);
  }

  void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override {
    // Already taken when the cell was left by a key; nothing while the
    // chooser decides.
    if (m_pruefungLaeuft || !m_editoren.contains(editor)) return;
    m_editoren.remove(editor);
    m_model->abgelehnt = TKursWahlenModel::Abgelehnt();
    if (!model->setData(index, static_cast<QLineEdit*>(editor)->text(), Qt::EditRole) && m_model->auswahl.auswahl)
      const_cast<TKWDelegate*>(this)->auswahlEinreihen(nullptr, index, m_model->auswahl, QAbstractItemDelegate::NoHint);
  }

  void destroyEditor(QWidget* editor, const QModelIndex& index) const override {
    m_editoren.remove(editor);
    QStyledItemDelegate::destroyEditor(editor, index);
  }

  bool pruefungLaeuft() const { return m_pruefungLaeuft; }

 private:
  struct Laeuft {
    explicit Laeuft(bool& flag) : m_flag(flag) { m_flag = true; }
    ~Laeuft() { m_flag = false; }
    bool& m_flag;
  };

  // Opens the course chooser once the current event is done. `editor` may
  // be gone by then (or be none: the entry came from a focus-out commit).
  void auswahlEinreihen(QPointer<QLineEdit> editor, const QPersistentModelIndex& index, const TKWPruefung& p,
                        QAbstractItemDelegate::EndEditHint hint) {
    if (m_pruefungLaeuft) return;
    m_pruefungLaeuft = true;
    QMetaObject::invokeMethod(
        this, [this, editor, index, p, hint] { auswahlZeigen(editor, index, p, hint); }, Qt::QueuedConnection);
  }

  void auswahlZeigen(QPointer<QLineEdit> editor, const QPersistentModelIndex& index, const TKWPruefung& p,
                     QAbstractItemDelegate::EndEditHint hint) {
    QString gewaehlt;
    if (index.isValid()) {
      const Laeuft laeuft(m_pruefungLaeuft);
      gewaehlt = WaehleKursOderKeinen(p.editorText, m_model->jahrgang(quelle(index).row()), p.auswahlPassende);
    }
    m_pruefungLaeuft = false;
    // Cancelled: the cell keeps its value, an open editor its text.
    if (gewaehlt.isEmpty() || !index.isValid()) {
      if (editor) {
        editor->setText(p.editorText);
        editor->selectAll();
        editor->setFocus();
      }
      return;
    }
    m_model->abgelehnt = TKursWahlenModel::Abgelehnt();
    if (!m_model->setzeGewaehlt(quelle(index), gewaehlt)) {
      if (editor && m_model->abgelehnt.row >= 0) {
        editor->setText(m_model->abgelehnt.text);
        editor->selectAll();
        editor->setFocus();
      }
      return;
    }
    if (editor) {
      m_editoren.remove(editor);
      emit closeEditor(editor, hint);
    }
  }

  QModelIndex quelle(const QModelIndex& index) const {
    QModelIndex i = index;
    while (auto* p = qobject_cast<const QAbstractProxyModel*>(i.model())) i = p->mapToSource(i);
    return i;
  }

  TKursWahlenModel* m_model;
  QTableView* m_view;
  mutable QHash<QWidget*, QPersistentModelIndex> m_editoren;
  mutable bool m_pruefungLaeuft = false;
};

}  // namespace

// ---------------------------------------------------------------- the grid

TKursWahlenGrid::TKursWahlenGrid(TDMKib& dm, QWidget* parent) : QWidget(parent), m_dm(dm) {
  setObjectName(QStringLiteral("adgKursWahlenPanel"));
  m_sortierung = KWSortierungStart();
  // The start order is by class, but no click made it: the first click on
  // "Kl." sorts ascending.
  Aufbauen();

  // The main window runs these behind the actions of its table, which
  // alone hold the keys.
  auto action = [this](const QString& text, void (TKursWahlenGrid::*slot)()) {
    auto* a = new QAction(text, this);
    connect(a, &QAction::triggered, this, slot);
    addAction(a);
    return a;
  };
  m_actFilter = action(QStringLiteral("Kurswahlen"), &TKursWahlenGrid::KursWahlenFiltern);
  m_actFilterLoeschen = action(U("Filter löschen"), &TKursWahlenGrid::FilterLoeschen);
  m_actSpalten = action(QStringLiteral("Kurswahlen"), &TKursWahlenGrid::SpaltenWaehlen);
  m_actSuchen = action(QStringLiteral("Suchen"), &TKursWahlenGrid::Suchen);
}

TKursWahlenGrid::~TKursWahlenGrid() {
  // The query outlives the grid; it must not keep the grid's model.
  m_grid->setSourceModel(nullptr);
  delete m_model;
}

void TKursWahlenGrid::Aufbauen() {
  auto* lay = new QVBoxLayout(this);
  lay->setContentsMargins(0, 0, 0, 0);
  m_lFilter = new QLabel(this);
  m_lFilter->setObjectName(QStringLiteral("LFilter"));
  // The filter names pupils and courses: data, never markup.
  m_lFilter->setTextFormat(Qt::PlainText);
  m_lFilter->setToolTip(U("Filter für Kurswahlen - Löschen: Doppelklicken"));
  m_lFilter->hide();
  m_lFilter->installEventFilter(this);
  lay->addWidget(m_lFilter);

  m_splitter = new QSplitter(Qt::Vertical, this);
  m_grid = new kib::KibGrid(m_splitter);
  m_grid->setObjectName(QStringLiteral("adgKursWahlen"));
  m_hinweise = new QPlainTextEdit(m_splitter);
  m_hinweise->setObjectName(QStringLiteral("Hinweise"));
  m_hinweise->setToolTip(QStringLiteral("Kurswahl: Memo"));
  m_hinweise->setPlaceholderText(QStringLiteral("Hinweise"));
  m_hinweise->installEventFilter(this);
  m_splitter->addWidget(m_grid);
  m_splitter->addWidget(m_hinweise);
  m_splitter->setStretchFactor(0, 1);
  lay->addWidget(m_splitter);

  m_model = new TKursWahlenModel(&m_dm.qryKursWahlen);
  QStringList felder, keys;
  for (const TKWSpalte& s : KursWahlenSpalten()) {
    felder << s.Feld;
    keys << s.Key;
    m_model->setCaption(s.Feld, s.Header);
  }
  m_model->setColumns(felder);
  m_grid->setSourceModel(m_model, keys);
  m_grid->setEditable(true);
  m_grid->setAutoSort(false);
  // The columns exist once the query is open; the editors follow them.
  auto* delegate = new TKWDelegate(m_model, m_grid->view());
  auto editoren = [this, delegate] {
    kib::GridColumnOptions fix = m_grid->columnOptions(QStringLiteral("Fx"));
    if (!fix.checkBox) {
      fix.checkBox = true;
      m_grid->setColumnOptions(QStringLiteral("Fx"), fix);
    }
    // The change time is stored as ISO text and shown as a German one.
    kib::GridColumnOptions geaendert = m_grid->columnOptions(U("lÄ"));
    if (geaendert.sortKind != kib::GridSortKind::Date) {
      geaendert.sortKind = kib::GridSortKind::Date;
      m_grid->setColumnOptions(U("lÄ"), geaendert);
    }
    for (const char* k : {"W1", "W2", "W3", "ZW", "No", "KA"}) {
      const int c = m_grid->columnIndex(QString::fromLatin1(k));
      if (c >= 0) m_grid->view()->setItemDelegateForColumn(c, delegate);
    }
  };
  connect(m_model, &QAbstractItemModel::modelReset, this, editoren);
  editoren();

  m_grid->setStyleCallback([this](int row, const QString& key, kib::GridCellStyle& s) { Stil(row, key, s); });
  m_grid->setHintCallback([this](int row, const QString& key) { return GridHint(row, key); });
  connect(m_grid, &kib::KibGrid::sortRequested, this,
          [this](const QString& key, Qt::SortOrder) { SortiereNach(m_grid->headerText(key)); });
  connect(m_grid, &kib::KibGrid::checkToggled, this, [this](int row, const QString&, bool) { FixiereKursWahl(row); });
  connect(m_grid, &kib::KibGrid::cellRightClicked, this, [this](int row, const QString& key, const QPoint& pos) {
    if (!ZeigeSchuelerListe(row, m_grid->headerText(key)) && m_popup) m_popup->popup(pos);
  });
  connect(m_grid, &kib::KibGrid::headerRightClicked, this, [this](const QString&, const QPoint&) { SpaltenWaehlen(); });
  connect(m_grid, &kib::KibGrid::cellDoubleClicked, this, [this](int row, const QString& key) {
    if (KibDat.Parameter.DoppelKlickFilter) FilterNachZelle(row, m_grid->headerText(key));
  });
  // A click on the top-left cell fits the columns to their contents.
  if (auto* ecke = m_grid->view()->findChild<QAbstractButton*>(QString(), Qt::FindDirectChildrenOnly))
    connect(ecke, &QAbstractButton::clicked, this, [this] { m_grid->autoSizeColumns(4); });
  // The search may have moved the grid while the query stayed behind: the
  // record actions after the search work on the row that was found.
  connect(m_grid, &kib::KibGrid::searchFooterClosed, this, [this] {
    kib::Dataset& q = m_dm.qryKursWahlen;
    const int row = m_grid->currentSourceRow();
    if (row >= 0 && row < q.recordCount() && q.state() == kib::Dataset::dsBrowse && q.currentRow() != row)
      q.setRecNo(row + 1);
    m_grid->view()->setFocus();
  });
  // The record actions work on the query's current record: it follows the
  // grid's row once the row the user left is posted.
  connect(m_grid, &kib::KibGrid::currentCellChanged, this, [this](int row, const QString&) {
    kib::Dataset& q = m_dm.qryKursWahlen;
    if (row >= 0 && row < q.recordCount() && q.state() == kib::Dataset::dsBrowse && q.currentRow() != row &&
        !q.removingRow())
      q.setRecNo(row + 1);
  });
  connect(m_model, &kib::DatasetModel::currentRowChanged, this, [this](int) {
    ShowKurswahlHinweise();
    if (NachZeilenwechsel) NachZeilenwechsel();
  });
  connect(m_model, &QAbstractItemModel::modelReset, this, [this] { ShowKurswahlHinweise(); });
  ShowKurswahlHinweise();
}

QString TKursWahlenGrid::Key(const QString& header) const {
  for (const QString& k : m_grid->columnKeys())
    if (m_grid->headerText(k) == header) return k;
  return {};
}

int TKursWahlenGrid::CbH_1(const QString& h, bool toDisplay) const {
  const QString k = Key(KursWahlenHeader(h));
  if (k.isEmpty()) return -1;
  return toDisplay ? m_grid->visualIndex(k) : m_grid->columnIndex(k);
}

QList<int> TKursWahlenGrid::GetKursWahlenZWSpalten() const {
  return {CbH_1("W1"), CbH_1("W2"), CbH_1("W3"), CbH_1("ZW")};
}

QString TKursWahlenGrid::ZellText(int row, const QString& header) const {
  const QString k = Key(header);
  return k.isEmpty() ? QString() : m_grid->cellText(row, k);
}

bool TKursWahlenGrid::OpenDBKursWahlen() {
  // Reading a large year takes a moment: the panel says why nothing moves.
  ShowWindowInfoPanel(window(), kInfoPanelName, QStringLiteral("Kursdaten werden gelesen ..."));
  QVariantList params;
  const QString where = KWBedingungSql(m_filter, params);
  const bool ok =
      m_dm.OpenQryKib(QStringLiteral("SELECT * FROM KursWahlen"), where, m_sortierung, m_dm.qryKursWahlen, params);
  // Measuring every cell is most of a reopen: the columns are fitted on the
  // first fill with rows and when the user asks (the top-left cell), and
  // keep their widths on every reopen after.
  if (!m_spaltenAngepasst && m_dm.qryKursWahlen.recordCount() > 0) {
    m_grid->autoSizeColumns(4);
    m_spaltenAngepasst = true;
  }
  adgKursWahlenZeigeSichtbareWunschSpalten();
  if (NachOeffnen) NachOeffnen();
  ShowWindowInfoPanel(window(), kInfoPanelName, QString());
  return ok;
}

void TKursWahlenGrid::adgKursWahlenSetUp() {
  m_grid->setSelectionColor(kib::ColorFromBgr(KibDat.Parameter.MarkierungsbalkenFarbe));
  m_grid->setZoom(KibDat.ZoomFaktor);
  ApplyBildschirmFont(m_grid);
  m_grid->resetColumnOrder();
}

void TKursWahlenGrid::adgKursWahlenZeigeSichtbareWunschSpalten() {
  // A column the user dragged elsewhere goes back: the column choice and
  // the code address columns by their first place.
  m_grid->resetColumnOrder();
  for (const char* k : {"W1", "W2", "W3"})
    m_grid->setColumnHidden(QString::fromLatin1(k), !KibDat.KursProfil.WunschModus);
}

void TKursWahlenGrid::ShowSichtbareKursWahlenSpalten() {
  m_grid->showAllColumns();
  adgKursWahlenZeigeSichtbareWunschSpalten();
  const QString liste = KibDat.sSichtbareKursWahlenSpalten;
  if (!liste.isEmpty()) {
    const QStringList sichtbar = liste.split(u';', Qt::SkipEmptyParts);
    for (const QString& k : m_grid->columnKeys()) {
      const QString h = m_grid->headerText(k);
      if (h == u"Nachname" || h == u"Vorname" || h == u"Kl.") continue;
      m_grid->setColumnHidden(k, !sichtbar.contains(h));
    }
  }
  // Grades are for administrators and users with the see-right only,
  // whatever the column choice says.
  m_grid->setColumnHidden(QStringLiteral("No"), !HatLDSehenRechtOderAdmin());
}

void TKursWahlenGrid::adgKursWahlenRefresh(bool goToLast) {
  kib::Dataset& q = m_dm.qryKursWahlen;
  if (!q.isActive()) return;
  const QVariant id = goToLast && !q.isEmpty() ? q.value(QStringLiteral("ID")) : QVariant();
  {
    TGruppenProzess still;
    try {
      q.refresh();
    } catch (const std::exception& e) {
      ShowTaskMessage(QString::fromUtf8(e.what()), mtError, mbOK);
    }
  }
  if (id.isValid()) adgKursWahlenMovetoID(id.toLongLong());
}

bool TKursWahlenGrid::adgKursWahlenMovetoID(qint64 id) {
  for (int r = 0; r < m_grid->rowCount(); ++r)
    if (m_grid->cellText(r, QStringLiteral("ID")) == QString::number(id)) {
      m_grid->setCurrentCell(r, m_grid->currentKey());
      return true;
    }
  return false;
}

// ---------------------------------------------------------------- edit state

bool TKursWahlenGrid::IsEditMode(bool msg) {
  return RowEditStopsAction(
      m_grid, m_dm.qryKursWahlen, msg, [this] { CancelEdit(); }, [this] { return SaveEdit(); });
}

void TKursWahlenGrid::HideInplaceEditor() {
  // Closed without taking its text: the row keeps what was entered before.
  CloseCellEditor(m_grid);
}

void TKursWahlenGrid::CancelEdit() {
  HideInplaceEditor();
  if (IsEditMode(false)) m_model->revert();
}

bool TKursWahlenGrid::SaveEdit() {
  if (!IsEditMode(false)) return true;
  const bool ok = m_model->submit();
  if (ok) HideInplaceEditor();
  return ok && !IsEditMode(false);
}

// ---------------------------------------------------------------- filter, sort

void TKursWahlenGrid::SetFilter(const TKWBedingung& filter) {
  m_filter = filter;
  m_lFilter->setText(filter.label);
  m_lFilter->setVisible(!filter.leer());
  OpenDBKursWahlen();
}

bool TKursWahlenGrid::FilterNachZelle(int row, const QString& header) {
  if (row < 0 || row >= m_grid->rowCount() || IsEditMode(true)) return false;
  const QString feld = KursWahlenFeldByHeader(header);
  const QVariant wert = feld.isEmpty() ? QVariant() : m_model->gespeichert(row, feld);
  const TKWBedingung b = KWFilterNachZelle(header, ZellText(row, header), wert);
  if (b.leer()) return false;
  SetFilter(b);
  return true;
}

void TKursWahlenGrid::KursWahlenFiltern() {
  FilterNachZelle(m_grid->currentSourceRow(), m_grid->headerText(m_grid->currentKey()));
}

void TKursWahlenGrid::FilterLoeschen() {
  if (IsEditMode(true)) return;
  SetFilter(TKWBedingung());
}

bool TKursWahlenGrid::SortiereNach(const QString& header) {
  if (IsEditMode(true)) return false;
  const bool absteigend = header == m_sortHeader ? !m_sortAbsteigend : false;
  const QString s = KWSortierung(header, absteigend);
  if (s.isEmpty()) return false;
  m_sortHeader = header;
  m_sortAbsteigend = absteigend;
  m_sortierung = s;
  OpenDBKursWahlen();
  m_grid->showSortIndicator(Key(header), absteigend ? Qt::DescendingOrder : Qt::AscendingOrder);
  return true;
}

bool TKursWahlenGrid::FixiereKursWahl(int row) {
  kib::Dataset& q = m_dm.qryKursWahlen;
  if (row < 0 || row >= q.recordCount() || IsEditMode(true)) return false;
  q.setRecNo(row + 1);
  const bool fixiert = GetKibFeldFlag(q, QStringLiteral("Fixiert"));
  // The fixing itself is the one change a fixed record accepts.
  const bool vorher = KibDat.IgnoreFix;
  KibDat.IgnoreFix = true;
  bool ok = false;
  try {
    q.edit();
    SetKibFeldFlag(q, QStringLiteral("Fixiert"), !fixiert);
    q.post();
    ok = true;
  } catch (const kib::DatasetAbort&) {
  } catch (const std::exception& e) {
    ShowTaskMessage(QString::fromUtf8(e.what()), mtError, mbOK);
  }
  if (!ok && q.state() != kib::Dataset::dsBrowse) q.cancel();
  KibDat.IgnoreFix = vorher;
  if (ok) AddProtokollEintrag(QStringLiteral("Kurswahl fixieren/defixieren: ") + GetKursWahlTextFromQuery(q));
  return ok;
}

// ---------------------------------------------------------------- look

void TKursWahlenGrid::Stil(int row, const QString& key, kib::GridCellStyle& s) const {
  if (row < 0 || GruppenProzessAktiv() || !m_dm.qryKursWahlen.isActive()) return;
  auto farbe = [&s](int bgr) {
    if (bgr != kFarbeWeiss) {
      const QColor c = kib::ColorFromBgr(bgr);
      if (c.isValid()) s.background = c;
    }
  };
  if (key == u"KF" && KibDat.Parameter.ZenrolFarbenBenutzen)
    farbe(GetFachGruppenFarbeByKrz(m_model->gespeichert(row, QStringLiteral("KursFach")).toString()));
  const QString feld = KursWahlenFeldByHeader(m_grid->headerText(key));
  if (!IstKursIDFeld(feld)) return;
  const QString sid = m_model->gespeichert(row, feld).toString();
  const int modus = KibDat.Parameter.KursWahlenFarbModus;
  if (modus == 0) farbe(GetKursFuellFarbeBySID(sid, 2, kFarbeWeiss));
  if (modus == 1) farbe(GetKursFarbeBySID(sid, kFarbeWeiss));
}

QString TKursWahlenGrid::GridHint(int row, const QString& key) const {
  if (row < 0) return U("Klicken Sie hier, um die Spaltenbreiten anzupassen");
  const QString zelle = m_grid->cellText(row, key);
  const QString standard = U("Liste aller Schüler mit Kurswünschen bzw. einer Kurszuweisung");
  if (zelle.isEmpty()) return standard;
  const QString titel = m_model->gespeichert(row, QStringLiteral("Nachname")).toString() + QStringLiteral(", ") +
                        m_model->gespeichert(row, QStringLiteral("Vorname")).toString();
  QString text = U("Kurswünsche bzw. Kurszuweisung");
  const QString feld = KursWahlenFeldByHeader(m_grid->headerText(key));
  if (feld == u"Klasse") text = QStringLiteral("Klasse\n") + GetKlasseHintByKrz(zelle);
  if (IstKursIDFeld(feld)) {
    const QString was = feld == u"ZW"   ? QStringLiteral("Zuweisung")
                        : feld == u"W1" ? QStringLiteral("1. Wunsch")
                        : feld == u"W2" ? QStringLiteral("2. Wunsch")
                                        : QStringLiteral("3. Wunsch");
    text = was + QLatin1Char('\n') + GetKursHintBySID(m_model->gespeichert(row, feld).toString()) +
           U("\n\nRechtsklick zeigt SchülerListe");
  }
  if (feld == u"KursArt")
    text = QStringLiteral("Kursart: ") + zelle + QStringLiteral(": ") +
           (zelle == u"alle" ? QStringLiteral("alle Kursarten") : GetKursartBezByKrz(zelle));
  if (feld == u"KursFach") text = QStringLiteral("Kursfach: ") + zelle + QStringLiteral(": ") + GetFachBezByKrz(zelle);
  return titel + QLatin1Char('\n') + text;
}

bool TKursWahlenGrid::ZeigeSchuelerListe(int row, const QString& header) {
  const QString feld = KursWahlenFeldByHeader(header);
  if (row < 0 || !IstKursIDFeld(feld)) return false;
  const QString zelle = ZellText(row, header);
  const int kursID = m_model->gespeichert(row, feld).toInt();
  if (zelle.isEmpty() || kursID <= 0) return false;
  return ShowCoursePupilList(m_dm, kursID, feld, zelle);
}

void TKursWahlenGrid::SpaltenWaehlen() {
  QStringList alle;
  QString sichtbar;
  for (const QString& k : m_grid->columnKeys()) {
    const QString h = m_grid->headerText(k);
    if (h == u"Nachname" || h == u"Vorname" || h == u"Kl.") continue;
    alle << h;
    if (!m_grid->isColumnHidden(k)) sichtbar += h + QLatin1Char(';');
  }
  QString ergebnis = sichtbar;
  QStringList gewaehlt;
  if (!AuswahlDialogListe(alle, U("Spalte(n) wählen"), ergebnis, QStringLiteral(";"), gewaehlt, 1, false, 0, 0, {}, {},
                          {}, {}, 1, true, QStringLiteral("Spalte")))
    return;
  KibDat.sSichtbareKursWahlenSpalten = ergebnis;
  ShowSichtbareKursWahlenSpalten();
}

void TKursWahlenGrid::Suchen() {
  if (SuchenAnderswo && SuchenAnderswo()) return;
  if (IsEditMode(true)) return;
  m_grid->showSearchFooter();
  if (auto* e = qobject_cast<QLineEdit*>(QApplication::focusWidget()))
    e->setPlaceholderText(QStringLiteral("Suchen in den Kurswahlen"));
}

void TKursWahlenGrid::ShowKurswahlHinweise() {
  const bool zeigen = KibDat.Parameter.KurswahlhinweiseAnzeigen;
  m_hinweise->setVisible(zeigen);
  if (!zeigen) return;
  const kib::Dataset& q = m_dm.qryKursWahlen;
  const QString text = q.isActive() && !q.isEmpty() ? q.value(QStringLiteral("Hinweise")).toString() : QString();
  if (m_hinweise->toPlainText() != text) m_hinweise->setPlainText(text);
}

bool TKursWahlenGrid::eventFilter(QObject* watched, QEvent* event) {
  if (watched == m_lFilter && event->type() == QEvent::MouseButtonDblClick) {
    FilterLoeschen();
    return true;
  }
  if (watched == m_hinweise && event->type() == QEvent::FocusOut) {
    // The remarks of the current record are written when the box is left.
    kib::Dataset& q = m_dm.qryKursWahlen;
    if (q.isActive() && !q.isEmpty() && q.value(QStringLiteral("Hinweise")).toString() != m_hinweise->toPlainText()) {
      try {
        if (q.state() == kib::Dataset::dsBrowse) q.edit();
        q.setValue(QStringLiteral("Hinweise"), m_hinweise->toPlainText());
        m_model->submit();
      } catch (const kib::DatasetAbort&) {
        ShowKurswahlHinweise();
      } catch (const std::exception& e) {
        ShowTaskMessage(QString::fromUtf8(e.what()), mtError, mbOK);
      }
    }
  }
  return QWidget::eventFilter(watched, event);
}
