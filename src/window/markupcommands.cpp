// The markup commands: each replaces the selection of Memo1 (whichever area
// has the focus) by the selection wrapped in, or followed by, fixed wiki
// markup. A command's twin in the context menu does the same thing.

#include "platform/datesep.h"
#include "platform/textarea.h"
#include "window/quillmark.h"

#include <QDate>

namespace {

QString s(const char* utf8) {
  return QString::fromUtf8(utf8);
}

} // namespace

// The selection keeps its marks inside the markup.
void TQuillmark::wrapSelection(const QString& prefix, const QString& suffix) {
  qm::MarkedText text{prefix, {}};
  text.append(Memo1->markedSelection());
  text.append({suffix, {}});
  Memo1->replaceSelection(text);
}

// Level n: a line break, n equals signs and a space in front; a space, n
// equals signs and a line break behind, so the heading gets a line of its own.
void TQuillmark::insertHeading(int level) {
  Q_ASSERT(level >= 1 && level <= 6);
  const QString marks(level, QLatin1Char('='));
  wrapSelection(QLatin1Char('\n') + marks + QLatin1Char(' '),
                QLatin1Char(' ') + marks + QLatin1Char('\n'));
}

void TQuillmark::mnuTagLinkClick() {
  wrapSelection(s("[["), s("]]"));
}
void TQuillmark::mnuTagBoldClick() {
  wrapSelection(s("'''"), s("'''"));
}
void TQuillmark::mnuTagItalicClick() {
  wrapSelection(s("''"), s("''"));
}
void TQuillmark::mnuTagCommentClick() {
  wrapSelection(s("<!--"), s("-->"));
}
void TQuillmark::mnuNowikiClick() {
  wrapSelection(s("<nowiki>"), s("</nowiki>"));
}
void TQuillmark::mnuTagExlink1Click() {
  wrapSelection(s("["), s("]"));
}
void TQuillmark::mnuRedirectClick() {
  wrapSelection(s("#REDIRECT [["), s("]]"));
}
void TQuillmark::mnuImageLinkClick() {
  wrapSelection(s("[[画像:"), s("]]"));
}

void TQuillmark::mnuMsgStubClick() {
  wrapSelection(QString(), s("{{stub}}"));
}
void TQuillmark::mnuMsgAimaiClick() {
  wrapSelection(QString(), s("{{aimai}}"));
}
void TQuillmark::mnuInsSign1Click() {
  wrapSelection(QString(), s(" ~~~~"));
}

void TQuillmark::mnuGetDayClick() {
  Memo1->replaceSelection(qm::formatDate(QDate::currentDate(), m_dateSeparator));
}

void TQuillmark::mnuHeading1Click() {
  insertHeading(1);
}
void TQuillmark::mnuHeading2Click() {
  insertHeading(2);
}
void TQuillmark::mnuHeading3Click() {
  insertHeading(3);
}
void TQuillmark::mnuHeading4Click() {
  insertHeading(4);
}
void TQuillmark::mnuHeading5Click() {
  insertHeading(5);
}
void TQuillmark::mnuHeading6Click() {
  insertHeading(6);
}

void TQuillmark::conTagLinkClick() {
  mnuTagLinkClick();
}
void TQuillmark::conTagBoldClick() {
  mnuTagBoldClick();
}
void TQuillmark::conTagItalicClick() {
  mnuTagItalicClick();
}
void TQuillmark::conCommentOutClick() {
  mnuTagCommentClick();
}
void TQuillmark::conTagNowikiClick() {
  mnuNowikiClick();
}
void TQuillmark::conTagExlink1Click() {
  mnuTagExlink1Click();
}
void TQuillmark::conRedirectClick() {
  mnuRedirectClick();
}
