// Plain editing of the document, whichever text area has the focus: the
// selection toggle, the font and word wrap. Undo and the system clipboard
// are the document area's own commands.

#include "platform/fontdialog.h"
#include "platform/textarea.h"
#include "window/quillmark.h"

// The dialog starts on the document's own font and text colour, which only
// the dialog itself changes, so making it late changes nothing.
qm::FontDialog* TQuillmark::fontDialog() {
  if (!FontDialog1) {
    FontDialog1 = new qm::FontDialog(Memo1->font(), Memo1->palette().color(QPalette::Text), this);
    FontDialog1->setObjectName(QStringLiteral("FontDialog1"));
  }
  return FontDialog1;
}

// Everything selected: shrink to the start of the selection. Otherwise
// select everything.
void TQuillmark::toggleSelectAll() {
  if (Memo1->selectionLength() != Memo1->textLength())
    Memo1->selectAll();
  else
    Memo1->setSelectionLength(0);
}

// Only the document takes the font: the holding areas and the window keep
// theirs. The document fills the room between the holding areas, so no
// height changes.
void TQuillmark::chooseFont() {
  qm::FontDialog* dialog = fontDialog();
  if (!dialog->execute())
    return;
  Memo1->setFont(dialog->keptFont());
  QPalette palette = Memo1->palette();
  palette.setColor(QPalette::Text, dialog->keptColor());
  Memo1->setPalette(palette);
}

// The item's check mark, which the item has already inverted.
void TQuillmark::setWordWrap(bool on) {
  Memo1->setWordWrap(on);
}
