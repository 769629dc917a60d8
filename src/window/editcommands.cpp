// Plain editing of Memo1, whichever text area has the focus: undo, the
// system clipboard, the selection toggle, the font and word wrap.

#include "document/document.h"
#include "platform/fontdialog.h"
#include "platform/textarea.h"
#include "window/quillmark.h"

#include <QAction>

// The dialog starts on Memo1's own font and text colour, which only the
// dialog itself changes, so making it late changes nothing.
qm::FontDialog* TQuillmark::fontDialog() {
  if (!FontDialog1) {
    FontDialog1 = new qm::FontDialog(Memo1->font(), Memo1->palette().color(QPalette::Text), this);
    FontDialog1->setObjectName(QStringLiteral("FontDialog1"));
  }
  return FontDialog1;
}

void TQuillmark::mnuUndoClick() {
  Memo1->undo();
}
void TQuillmark::mnuCutClick() {
  Memo1->cut();
}
void TQuillmark::mnuCopyClick() {
  Memo1->copy();
}
void TQuillmark::mnuPasteClick() {
  Memo1->paste();
}

// Everything selected: shrink to the start of the selection. Otherwise
// select everything. The selection is all of the text exactly when it is as
// long, in any unit in which every character counts.
void TQuillmark::mnuSelectAllClick() {
  const qm::TextArea::Range selection = Memo1->selectedRange();
  if (selection.to - selection.from != Memo1->model()->length())
    Memo1->selectAll();
  else
    Memo1->collapseSelection();
}

// Only Memo1 takes the font: the holding areas and the window keep theirs.
// Memo1 fills the room between the holding areas, so no height changes.
void TQuillmark::mnuFontClick() {
  qm::FontDialog* dialog = fontDialog();
  if (!dialog->execute())
    return;
  Memo1->setFont(dialog->keptFont());
  QPalette palette = Memo1->palette();
  palette.setColor(QPalette::Text, dialog->keptColor());
  Memo1->setPalette(palette);
}

// The item has already inverted its own check mark; Memo1 follows it.
void TQuillmark::mnuWordWrapClick() {
  Memo1->setWordWrap(mnuWordWrap->isChecked());
}

void TQuillmark::conUndoClick() {
  mnuUndoClick();
}
void TQuillmark::conCut1Click() {
  mnuCutClick();
}
void TQuillmark::conCopy1Click() {
  mnuCopyClick();
}
void TQuillmark::conPaste1Click() {
  mnuPasteClick();
}
void TQuillmark::conSelectAllClick() {
  mnuSelectAllClick();
}
