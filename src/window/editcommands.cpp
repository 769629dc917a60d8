// Plain editing of the document, whichever text area has the focus: the
// selection toggle, the font and word wrap. Undo and the system clipboard
// are the document area's own commands.

#include "platform/fontdialog.h"
#include "document/document.h"
#include "platform/textarea.h"
#include "window/quillmark.h"

// The dialog starts on the document's own font and text colour, which only
// the dialog itself changes, so making it late changes nothing.
qm::FontDialog* TQuillmark::fontDialog() {
  if (!m_fontDialog) {
    m_fontDialog = new qm::FontDialog(m_documentArea->font(),
                                      m_documentArea->palette().color(QPalette::Text), this);
    m_fontDialog->setObjectName(QStringLiteral("FontDialog1"));
  }
  return m_fontDialog;
}

// Everything selected: shrink to the start of the selection. Otherwise
// select everything. The selection is all of the text exactly when it is as
// long, in any unit in which every character counts.
void TQuillmark::toggleSelectAll() {
  const qm::TextArea::Range selection = m_documentArea->selectedRange();
  if (selection.to - selection.from != m_documentArea->model()->length())
    m_documentArea->selectAll();
  else
    m_documentArea->collapseSelection();
}

// Only the document takes the font: the holding areas and the window keep
// theirs. The document fills the room between the holding areas, so no
// height changes.
void TQuillmark::chooseFont() {
  qm::FontDialog* dialog = fontDialog();
  if (!dialog->execute())
    return;
  m_documentArea->setFont(dialog->keptFont());
  QPalette palette = m_documentArea->palette();
  palette.setColor(QPalette::Text, dialog->keptColor());
  m_documentArea->setPalette(palette);
}

// The item's check mark, which the item has already inverted.
void TQuillmark::setWordWrap(bool on) {
  m_documentArea->setWordWrap(on);
}
