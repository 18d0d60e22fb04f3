/*
 * Gives line-edit cell editors a trailing "..." button that calls a chooser function with the
 * cell's index and current text. The chosen text goes back into the editor while the editor is
 * still shown, and otherwise straight into the model. m_running blocks a second chooser call and
 * suppresses setModelData while the chooser runs, so a closing editor cannot commit stale text.
 */
#include "ui/ChooserCellDelegate.h"

#include <QAction>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPointer>

using namespace Qt::Literals::StringLiterals;

ChooserCellDelegate::ChooserCellDelegate(Chooser chooser, const QString& buttonName, const QString& buttonHint,
                                         QObject* parent)
    : QStyledItemDelegate(parent), m_chooser(std::move(chooser)), m_name(buttonName), m_hint(buttonHint) {}

QWidget* ChooserCellDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                           const QModelIndex& index) const {
  QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
  auto* zeile = qobject_cast<QLineEdit*>(editor);
  // Editors other than line edits are returned unchanged, without a button.
  if (!zeile) return editor;
  QPixmap bild(16, 16);
  bild.fill(Qt::transparent);
  {
    // The painter is scoped so it finishes drawing before the pixmap becomes the icon.
    QPainter maler(&bild);
    maler.drawText(bild.rect(), Qt::AlignCenter, u"..."_s);
  }
  QAction* knopf = zeile->addAction(QIcon(bild), QLineEdit::TrailingPosition);
  knopf->setObjectName(m_name);
  knopf->setToolTip(m_hint);
  // A persistent index keeps following the cell if rows move while the chooser is open.
  const QPersistentModelIndex ort(index);
  QObject::connect(knopf, &QAction::triggered, zeile, [this, zeile, ort] {
    if (m_running) return;
    // The chooser takes the focus: the editor may be closed meanwhile,
    // and its commit then waits for the chooser's answer. A closed editor
    // lingers hidden until it is deleted; text put into it would be lost.
    QPointer<QLineEdit> editor(zeile);
    const QPersistentModelIndex index = ort;
    const QString text = zeile->text();
    m_running = true;
    const QString gewaehlt = m_chooser(index, text);
    m_running = false;
    if (editor && editor->isVisible()) {
      editor->setText(gewaehlt);
      editor->setFocus();
    } else if (index.isValid() && gewaehlt != index.data(Qt::EditRole).toString()) {
      const_cast<QAbstractItemModel*>(index.model())->setData(index, gewaehlt, Qt::EditRole);
    }
  });
  return editor;
}

void ChooserCellDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const {
  // While the chooser runs, commits are skipped; the chooser's answer is applied afterwards by the
  // button's handler.
  if (m_running) return;
  QStyledItemDelegate::setModelData(editor, model, index);
}
