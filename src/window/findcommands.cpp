#include "window/findcommands.h"

#include "document/document.h"
#include "platform/textarea.h"
#include "search/haystack.h"
#include "search/replacement.h"
#include "search/searcher.h"
#include "window/finddialog.h"
#include "window/keyaction.h"
#include "window/shortcutrouter.h"

#include <algorithm>
#include <QAction>
#include <QApplication>
#include <QToolTip>

namespace qm {

namespace {

// The most time a regular expression may take before the search gives up
// on it and says so.
constexpr int kSearchBudgetMs = 2000;

QString s(const char* utf8) {
  return QString::fromUtf8(utf8);
}

// The busy cursor, for as long as it lives.
class BusyCursor {
public:
  BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~BusyCursor() { QApplication::restoreOverrideCursor(); }
  BusyCursor(const BusyCursor&) = delete;
  BusyCursor& operator=(const BusyCursor&) = delete;
};

} // namespace

FindCommands::FindCommands(TextArea* document, ShortcutRouter* router, QWidget* window)
    : QObject(window), m_document(document), m_router(router), m_window(window) {
  Q_ASSERT(document && router && window);
  addWindowKeys(
      this, window, router,
      {
          {"findKey", QKeySequence(Qt::CTRL | Qt::Key_F), [this] { openFind(); }},
          {"replaceKey", QKeySequence(Qt::CTRL | Qt::Key_H), [this] { openReplace(); }},
          {"findNextKey", QKeySequence(Qt::Key_F3), [this] { findNext(); }},
          {"findPreviousKey", QKeySequence(Qt::SHIFT | Qt::Key_F3), [this] { findPrevious(); }},
      });
  // A search looks at a copy of the text. Edits mark where the copy is out
  // of date, and the next search mends just that stretch: a few keys typed
  // in a long text then cost no new copy of all of it.
  connect(m_document->model(), &Document::edited, this, &FindCommands::textEdited);
  connect(m_document->model(), &Document::loaded, this, [this] {
    m_haystack.reset();
    m_stale.reset();
  });
}

FindCommands::~FindCommands() = default;

FindDialog* FindCommands::makeDialog() {
  if (m_dialog)
    return m_dialog;
  m_dialog = new FindDialog(m_window);
  m_dialog->setObjectName(QStringLiteral("FindDialog1"));
  connect(m_dialog, &FindDialog::findNextRequested, this, &FindCommands::findNext);
  connect(m_dialog, &FindDialog::findPreviousRequested, this, &FindCommands::findPrevious);
  connect(m_dialog, &FindDialog::replaceRequested, this, &FindCommands::replace);
  connect(m_dialog, &FindDialog::replaceAllRequested, this, &FindCommands::replaceAll);
  connect(m_dialog, &FindDialog::queryChanged, this, [this] {
    // An error in the pattern shows as it is typed; any older note goes.
    const search::Searcher searcher(
        m_dialog->findText(),
        {m_dialog->caseSensitive(), m_dialog->ignoreWidth(), m_dialog->regex()});
    m_dialog->setNote(searcher.error());
  });
  connect(m_dialog, &QDialog::finished, this, &FindCommands::dialogClosed);
  // The menus' keys run their commands from the dialog too, and so do
  // these.
  m_router->extendTo(m_dialog);
  return m_dialog;
}

void FindCommands::openFind() {
  open(false);
}

void FindCommands::openReplace() {
  open(true);
}

// The dialog opens with the document's selection to look for, when it is
// one line and not already a match of what the dialog looks for.
void FindCommands::open(bool replaceBox) {
  const bool opening = !m_dialog || !m_dialog->isVisible();
  FindDialog* dialog = makeDialog();
  if (!dialog->isActiveWindow()) {
    const QString selected = m_document->selectedText();
    if (!selected.isEmpty() && !selected.contains(QLatin1Char('\n')) &&
        (!hasQuery() || selectedMatch(dialogSearcher()).outcome != search::Outcome::Found))
      dialog->setFindText(selected);
  }
  if (opening) {
    m_found = false;
    dialog->setNote(QString());
    // Matches are selected in the document while the dialog has the focus.
    m_document->setSelectionAlwaysShown(true);
  }
  dialog->show();
  dialog->raise();
  dialog->activateWindow();
  if (replaceBox)
    dialog->focusReplaceBox();
  else
    dialog->focusFindBox();
}

void FindCommands::dialogClosed() {
  m_document->setSelectionAlwaysShown(false);
  // Back to the match the dialog found, where typing replaces it.
  if (m_found) {
    m_window->activateWindow();
    m_document->setFocus(Qt::OtherFocusReason);
  }
}

bool FindCommands::hasQuery() const {
  return m_dialog && !m_dialog->findText().isEmpty();
}

search::Searcher FindCommands::dialogSearcher() const {
  return search::Searcher(
      m_dialog->findText(),
      search::Options{m_dialog->caseSensitive(), m_dialog->ignoreWidth(), m_dialog->regex()});
}

std::optional<search::Searcher> FindCommands::usableSearcher() {
  search::Searcher searcher = dialogSearcher();
  if (!searcher.error().isEmpty()) {
    note(searcher.error());
    return std::nullopt;
  }
  return searcher;
}

std::optional<FindCommands::Replacing> FindCommands::replacing() {
  if (!hasQuery()) {
    openReplace();
    return std::nullopt;
  }
  std::optional<search::Searcher> searcher = usableSearcher();
  if (!searcher)
    return std::nullopt;
  search::Replacement replacement(m_dialog->replaceText(), searcher->options().regex);
  if (replacement.highestGroup() > searcher->captureCount()) {
    note(s("置換後の文字列の \\%1 に当たるグループがありません。").arg(replacement.highestGroup()));
    return std::nullopt;
  }
  return Replacing{std::move(*searcher), std::move(replacement)};
}

void FindCommands::textEdited(qsizetype from, qsizetype removed, qsizetype added) {
  if (!m_haystack)
    return;
  if (!m_stale) {
    m_stale = Stale{from, from + removed, from + added};
    return;
  }
  // One stretch that covers both: what lies between them is the same text
  // in the copy and now, only moved.
  Stale& stale = *m_stale;
  const qsizetype end = std::max(stale.newEnd, from + removed);
  stale.oldEnd += end - stale.newEnd;
  stale.newEnd = end - removed + added;
  stale.from = std::min(stale.from, from);
}

const search::Haystack& FindCommands::haystack() {
  if (m_haystack && m_stale) {
    QString text = m_haystack->takeText();
    text.replace(m_stale->from, m_stale->oldEnd - m_stale->from,
                 m_document->model()->markedRange(m_stale->from, m_stale->newEnd).text);
    m_haystack = std::make_unique<search::Haystack>(std::move(text));
  }
  m_stale.reset();
  if (!m_haystack)
    m_haystack = std::make_unique<search::Haystack>(m_document->model()->text());
  return *m_haystack;
}

search::Result FindCommands::selectedMatch(const search::Searcher& searcher) {
  const TextArea::Range selection = m_document->selectedRange();
  search::Result r = searcher.findNext(haystack(), selection.from, QDeadlineTimer(kSearchBudgetMs),
                                       selection.from + 1);
  if (r.outcome == search::Outcome::Found && r.match.to() != selection.to)
    r = {};
  return r;
}

void FindCommands::findNext() {
  find(true);
}

void FindCommands::findPrevious() {
  find(false);
}

// From the selection on (or back), and once around the end of the text to
// the caret.
void FindCommands::find(bool forward) {
  if (!hasQuery()) {
    openFind();
    return;
  }
  const std::optional<search::Searcher> searcher = usableSearcher();
  if (!searcher)
    return;
  BusyCursor busy;
  const search::Haystack& text = haystack();
  const QDeadlineTimer deadline(kSearchBudgetMs);
  const TextArea::Range selection = m_document->selectedRange();
  search::Result r;
  QString wrapped;
  if (forward) {
    r = searcher->findNext(text, selection.to, deadline);
    // An empty match at the caret is where the last search stopped.
    if (r.outcome == search::Outcome::Found && r.match.length() == 0 &&
        r.match.from() == selection.to && selection.from == selection.to)
      r = selection.to < text.text().size() ? searcher->findNext(text, selection.to + 1, deadline)
                                            : search::Result{};
    if (r.outcome == search::Outcome::NotFound) {
      r = searcher->findNext(text, 0, deadline);
      wrapped = s("末尾まで検索したので、先頭から検索しました。");
    }
  } else {
    r = searcher->findPrevious(text, selection.from, deadline);
    if (r.outcome == search::Outcome::NotFound) {
      r = searcher->findPrevious(text, text.text().size(), deadline);
      wrapped = s("先頭まで検索したので、末尾から検索しました。");
    }
  }
  show(r, wrapped);
}

void FindCommands::show(const search::Result& result, const QString& wrappedNote) {
  switch (result.outcome) {
  case search::Outcome::Found:
    m_document->selectRange(result.match.from(), result.match.to());
    m_found = true;
    note(wrappedNote);
    break;
  case search::Outcome::NotFound:
    note(s("「%1」は見つかりませんでした。").arg(m_dialog->findText()));
    break;
  case search::Outcome::TooCostly:
    note(s("正規表現の処理に時間がかかりすぎるため、検索を中止しました。"));
    break;
  }
}

// The dialog's note line; with the dialog closed, a tip at the caret, which
// says the same without a sound.
void FindCommands::note(const QString& text) {
  if (!m_dialog)
    return;
  m_dialog->setNote(text);
  if (!m_dialog->isVisible() && !text.isEmpty())
    QToolTip::showText(m_document->mapToGlobal(m_document->cursorRect().bottomLeft()), text,
                       m_document);
}

// The selection, when it is a match, gives way to its replacement; then the
// next match is found.
void FindCommands::replace() {
  const std::optional<Replacing> job = replacing();
  if (!job)
    return;
  const search::Result current = selectedMatch(job->searcher);
  if (current.outcome == search::Outcome::Found) {
    const QString text = job->replacement.expand(current.match, haystack().text());
    m_document->model()->applyEdits({{current.match.from(), current.match.to(), text}});
    const qsizetype end = current.match.from() + text.size();
    m_document->selectRange(end, end);
  }
  findNext();
}

// Every match at once, as one change that one undo takes back.
void FindCommands::replaceAll() {
  const std::optional<Replacing> job = replacing();
  if (!job)
    return;
  BusyCursor busy;
  const search::Haystack& text = haystack();
  const search::AllResult all = job->searcher.findAll(text, QDeadlineTimer(kSearchBudgetMs));
  if (all.outcome != search::Outcome::Found) {
    show({all.outcome, {}}, QString());
    return;
  }
  std::vector<Document::Edit> edits;
  edits.reserve(all.matches.size());
  for (const search::Match& m : all.matches)
    edits.push_back({m.from(), m.to(), job->replacement.expand(m, text.text())});
  m_document->model()->applyEdits(edits);
  note(s("%1 件置換しました。").arg(edits.size()));
}

} // namespace qm
