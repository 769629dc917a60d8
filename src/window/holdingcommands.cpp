// The two holding areas at the top and the bottom of the window: named
// clipboards that take the document's selection and give their whole text
// back. They never touch the system clipboard or move the focus.

#include "document/document.h"
#include "platform/textarea.h"
#include "window/quillmark.h"

#include <QAction>
#include <QLayout>

// Qt would hand the focus of a hidden area on to the next text area (its
// focusNextPrevChild() on hide; checked on Qt 6.4.2, and tst_qtassumptions
// fails should that change); here the window itself keeps it until the user
// clicks an area or presses Tab. The layout is redone at once, so the
// document has the room as soon as the command ends.
void TQuillmark::showHoldingArea(qm::TextArea* area, bool shown) {
  Q_ASSERT(area == m_topHoldingArea || area == m_bottomHoldingArea);
  if (!shown && focusWidget() == area)
    setFocus(Qt::OtherFocusReason);
  area->setVisible(shown);
  area->parentWidget()->layout()->activate();
}

// The holding areas hold marked text as the document area does: raw bytes and
// other-code characters of a file keep their codes through them.
void TQuillmark::copyToArea(qm::TextArea* area) {
  Q_ASSERT(area == m_topHoldingArea || area == m_bottomHoldingArea);
  area->clearText();
  area->replaceSelection(m_documentArea->markedSelection());
}

void TQuillmark::cutToArea(qm::TextArea* area) {
  copyToArea(area);
  m_documentArea->replaceSelection(QString());
}

// The area's whole text, selected: taken in one piece rather than through
// its selection, which gathers it line by line.
void TQuillmark::pasteFromArea(qm::TextArea* area) {
  Q_ASSERT(area == m_topHoldingArea || area == m_bottomHoldingArea);
  area->selectAll();
  m_documentArea->replaceSelection(area->model()->markedText());
}
