// The markup commands: each replaces the document's selection (whichever
// area has the focus) by the selection wrapped in, or followed by, wiki
// markup; which markup each menu item puts is in the menu table.

#include "platform/datesep.h"
#include "platform/textarea.h"
#include "window/quillmark.h"

#include <QDate>

// The selection keeps its marks inside the markup.
void TQuillmark::wrapSelection(const QString& prefix, const QString& suffix) {
  qm::MarkedText text{prefix, {}};
  text.append(m_documentArea->markedSelection());
  text.append({suffix, {}});
  m_documentArea->replaceSelection(text);
}

// Level n: a line break, n equals signs and a space in front; a space, n
// equals signs and a line break behind, so the heading gets a line of its own.
void TQuillmark::insertHeading(int level) {
  Q_ASSERT(level >= 1 && level <= 6);
  const QString marks(level, QLatin1Char('='));
  wrapSelection(QLatin1Char('\n') + marks + QLatin1Char(' '),
                QLatin1Char(' ') + marks + QLatin1Char('\n'));
}

void TQuillmark::insertDate() {
  m_documentArea->replaceSelection(qm::formatDate(QDate::currentDate(), m_dateSeparator));
}
