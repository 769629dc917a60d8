// Opening and saving the document, and the unsaved-changes question.

#include "window/quillmark.h"

#include <QCloseEvent>

void TQuillmark::createFileDialogs() {}

void TQuillmark::mnuOpen1Click() {}
void TQuillmark::mnuSave1Click() {}
void TQuillmark::mnuSaveAs1Click() {}
void TQuillmark::mnuClose1Click() {}

void TQuillmark::FormClose(QCloseEvent* event) {
  event->accept();
}

// The window takes no drops, so these never run.
void TQuillmark::FormDragDrop() {}
void TQuillmark::Memo1DragDrop() {}
