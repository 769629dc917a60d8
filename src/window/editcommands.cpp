// Plain editing of Memo1, whichever text area has the focus: undo, the
// system clipboard, the selection toggle, the font and word wrap.

#include "platform/textarea.h"
#include "window/quillmark.h"

#include <QAction>

void TQuillmark::createFontDialog() {}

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
// select everything.
void TQuillmark::mnuSelectAllClick() {
  if (Memo1->selectionLength() != Memo1->textLength())
    Memo1->selectAll();
  else
    Memo1->setSelectionLength(0);
}

void TQuillmark::mnuFontClick() {}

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
