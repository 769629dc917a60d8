/*
 * Reads the headings and the unbalanced markup out of the document's text and moves the caret
 * between them. Each reading is stamped with the revision it was made from and kept in m_read,
 * which the dialog's rows, the jumps and the problem keys share. A command that needs an exact
 * outline reads at once if the stamp is old. Edits made while the dialog is visible instead
 * restart a pause, after which a worker thread reads and its result is queued back.
 */
#include "window/outlinecommands.h"

#include "document/document.h"
#include "markup/wikiscan.h"
#include "platform/busyfeedback.h"
#include "platform/textarea.h"
#include "window/keyaction.h"
#include "window/outlinedialog.h"
#include "window/shortcutrouter.h"

#include <algorithm>
#include <QApplication>
#include <QScreen>

using Qt::StringLiterals::operator""_s;

namespace qm {

namespace {

// How much of a problem's line the window shows.
constexpr qsizetype kLineStartChars = 40;

} // namespace

// The outline of one revision of the text, in text positions.
struct OutlineCommands::Read {
  quint64 revision = 0;
  // Entry i belongs to headings[i], so a row index from the dialog can be looked up here. The
  // binary search in followCaret() needs these in ascending order.
  std::vector<qsizetype> headingLines; // where each heading's line starts
  std::vector<OutlineDialog::Heading> headings;
  // Filled in step with problemRows: a row's index picks its span here.
  std::vector<std::pair<qsizetype, qsizetype>> problems; // from, length
  std::vector<OutlineDialog::Problem> problemRows;
};

OutlineCommands::OutlineCommands(TextArea* document, ShortcutRouter* router, QWidget* window)
    : QObject(window), m_document(document), m_router(router), m_window(window) {
  Q_ASSERT(document && router && window);
  addWindowKeys(this, window, router,
                {
                    {"outlineKey", QKeySequence(Qt::CTRL | Qt::Key_J), [this] { openOutline(); }},
                    {"nextProblemKey", QKeySequence(Qt::Key_F8), [this] { nextProblem(); }},
                    {"previousProblemKey", QKeySequence(Qt::SHIFT | Qt::Key_F8),
                     [this] { previousProblem(); }},
                });

  // Each start() begins the interval again, so a run of quick edits leads to one reading, after
  // the last of them.
  m_pause.setSingleShot(true);
  m_pause.setInterval(kPause);
  connect(&m_pause, &QTimer::timeout, this, &OutlineCommands::readInBackground);
  // With the dialog hidden nothing is read; the changed revision alone makes the next command read
  // again.
  const auto changed = [this] {
    if (m_dialog && m_dialog->isVisible())
      m_pause.start();
  };
  connect(m_document->model(), &Document::edited, this, changed);
  connect(m_document->model(), &Document::loaded, this, changed);
  connect(m_document, &QPlainTextEdit::cursorPositionChanged, this, &OutlineCommands::followCaret);
}

// A job on the pool captures this and posts its result to it, so it must have ended before the
// members go. Results already posted are dropped by Qt along with the object.
OutlineCommands::~OutlineCommands() {
  if (m_reader)
    m_reader->waitForDone();
}

OutlineDialog* OutlineCommands::makeDialog() {
  // An existing dialog is reused, so the connections and the placement below are made once for it,
  // and reopening does not move it.
  if (m_dialog)
    return m_dialog;
  m_dialog = new OutlineDialog(m_window);
  m_dialog->setObjectName(QStringLiteral("OutlineDialog1"));
  connect(m_dialog, &OutlineDialog::headingChosen, this, &OutlineCommands::jumpToHeading);
  connect(m_dialog, &OutlineDialog::problemChosen, this, &OutlineCommands::jumpToProblem);
  // Closed, the keyboard goes back to where it was in the main window.
  connect(m_dialog, &QDialog::finished, m_window, [this] { m_window->activateWindow(); });
  // The menus' keys run their commands from the window too, and so do
  // these.
  m_router->extendTo(m_dialog);
  // Beside the main window, on its screen.
  const QRect frame = m_window->frameGeometry();
  const QRect screen = m_window->screen()->availableGeometry();
  // right() is the last pixel inside the frame, hence the + 1. With a screen ending at 1919 and a
  // dialog 400 wide, a frame ending at 999 gives 1000, while one ending at 1919 gives 1519, over
  // the main window. If the dialog is wider than the screen, the left edge wins below.
  const int x = std::min(frame.right() + 1, screen.right() - m_dialog->width());
  m_dialog->move(std::max(screen.left(), x), std::max(screen.top(), frame.top()));
  return m_dialog;
}

bool OutlineCommands::isCurrent() const {
  return m_read && m_read->revision == m_document->model()->revision();
}

// The reference points into m_read and is good only until m_read is replaced.
const OutlineCommands::Read& OutlineCommands::upToDate() {
  const Document* model = m_document->model();
  if (!isCurrent()) {
    BusyFeedback feedback(m_window, u"見出しを読んでいます"_s, false, BusyFeedback::Delays{});
    m_read = readOutline(model->text(), model->revision(), feedback.stage(0, 100));
  }
  return *m_read;
}

void OutlineCommands::openOutline() {
  // An open window already shows the outline of this text, or is given it.
  const bool shown = m_dialog && m_dialog->isVisible() && isCurrent();
  OutlineDialog* dialog = makeDialog();
  // A hidden dialog is filled even when m_read is current, since the problem keys may have renewed
  // m_read without showing it.
  if (!shown) {
    upToDate();
    show(m_read);
  }
  dialog->show();
  dialog->raise();
  dialog->activateWindow();
  dialog->focusFilter();
}

// Needs m_dialog to exist; both callers make sure of it.
void OutlineCommands::show(std::shared_ptr<const Read> read) {
  m_dialog->setHeadings(read->headings);
  m_dialog->setProblems(read->problemRows);
  followCaret();
}

// Read again on a thread of its own, from a copy of the text; shown only if
// the text is still that one (a later edit has started the pause again).
void OutlineCommands::readInBackground() {
  const Document* model = m_document->model();
  // Text and revision are taken together here, before the job starts, so they belong to each other
  // and the worker never touches the model.
  const QString text = model->text();
  const quint64 revision = model->revision();
  if (!m_reader) {
    m_reader = std::make_unique<QThreadPool>();
    // With one thread, readings run one after another in the order they were started.
    m_reader->setMaxThreadCount(1);
  }
  m_reader->start([this, text, revision] {
    std::shared_ptr<const Read> read = readOutline(text, revision, Progress{});
    // Queued to this object's thread, because the model, m_read and the dialog are used only
    // there.
    QMetaObject::invokeMethod(
        this,
        [this, read] {
          if (read->revision != m_document->model()->revision())
            return;
          // Kept even if the dialog has been closed meanwhile: upToDate() can then use it without
          // reading again.
          m_read = read;
          if (m_dialog && m_dialog->isVisible())
            show(read);
        },
        Qt::QueuedConnection);
  });
}

void OutlineCommands::followCaret() {
  if (!m_dialog || !m_dialog->isVisible() || !m_read)
    return;
  const qsizetype caret = m_document->caretPosition();
  const auto& lines = m_read->headingLines;
  // Finds the first heading that starts after the caret; the one before it is the caret's section.
  // With headings at 10, 50 and 120, a caret at 50 gives section 1, and a caret at 3, above them
  // all, gives -1.
  const auto after = std::upper_bound(lines.begin(), lines.end(), caret);
  m_dialog->setCurrentSection(int(after - lines.begin()) - 1);
}

void OutlineCommands::jumpToHeading(int index) {
  if (!m_read || index < 0 || size_t(index) >= m_read->headingLines.size())
    return;
  const Document* model = m_document->model();
  // The outline may be older than the text, so the position is held within the present length, and
  // the line found there now is the one shown.
  const qsizetype at = std::min(m_read->headingLines[size_t(index)], model->length());
  m_document->showAtTop(model->lineAround(at).first);
  m_window->activateWindow();
  m_document->setFocus(Qt::OtherFocusReason);
}

void OutlineCommands::jumpToProblem(int index) {
  if (!m_read || index < 0 || size_t(index) >= m_read->problems.size())
    return;
  const qsizetype length = m_document->model()->length();
  const auto [from, size] = m_read->problems[size_t(index)];
  // Both ends are held to the length for the same reason: in a text of 100, a problem at 98 of
  // length 4 selects 98 to 100.
  m_document->selectRange(std::min(from, length), std::min(from + size, length));
  m_window->activateWindow();
  m_document->setFocus(Qt::OtherFocusReason);
}

void OutlineCommands::nextProblem() {
  selectProblem(true);
}

void OutlineCommands::previousProblem() {
  selectProblem(false);
}

// From the caret, or from the start of the selection (a problem selected
// by the key before); past the last, the first again.
void OutlineCommands::selectProblem(bool forward) {
  // Read afresh if needed, so the positions fit the present text and are used below without
  // limiting them.
  const auto& problems = upToDate().problems;
  if (problems.empty()) {
    QApplication::beep();
    return;
  }
  const TextArea::Range selection = m_document->selectedRange();
  const bool selected = selection.to > selection.from;
  size_t chosen = 0;
  if (forward) {
    // A bare caret standing on a problem selects that one; a selection starting there moves on.
    // With problems at 10 and 30, a caret at 10 selects 10, the next press 30, and the one after
    // finds none and wraps to 10.
    const auto next = std::find_if(problems.begin(), problems.end(), [&](const auto& problem) {
      return problem.first > selection.from || (!selected && problem.first == selection.from);
    });
    chosen = next == problems.end() ? 0 : size_t(next - problems.begin());
  } else {
    // Searches from the back for the nearest problem before the selection. With problems at 10, 30
    // and 50 and a selection from 50, it stops at 30, where rend() - before is 2, so the index is
    // 1.
    const auto before = std::find_if(problems.rbegin(), problems.rend(), [&](const auto& problem) {
      return problem.first < selection.from;
    });
    chosen = before == problems.rend() ? problems.size() - 1 : size_t(problems.rend() - before) - 1;
  }
  const auto [from, length] = problems[chosen];
  m_document->selectRange(from, from + length);
}

// Works from its arguments alone, as it runs on the worker thread as well as for the commands.
std::shared_ptr<const OutlineCommands::Read>
OutlineCommands::readOutline(const QString& text, quint64 revision, const Progress& progress) {
  const markup::Outline outline = markup::outline(text, progress);
  auto read = std::make_shared<OutlineCommands::Read>();
  read->revision = revision;
  for (const markup::Heading& heading : outline.headings) {
    read->headingLines.push_back(heading.lineFrom);
    read->headings.push_back(
        {heading.level, markup::shownText(QStringView(text).mid(
                            heading.textFrom, heading.textTo - heading.textFrom))});
  }
  // Counts line breaks only from the previous mark to this one, so the text is not recounted for
  // each problem. This relies on the marks coming in ascending order.
  qsizetype line = 1;
  qsizetype counted = 0;
  for (const markup::Span& mark : outline.unbalanced) {
    line += QStringView(text).mid(counted, mark.from - counted).count(u'\n');
    counted = mark.from;
    // A start of -1 would make lastIndexOf() search from the end of the text, so a mark at 0 is
    // handled apart. On the first line nothing is found, and -1 + 1 gives 0.
    const qsizetype lineStart = mark.from == 0 ? 0 : text.lastIndexOf(u'\n', mark.from - 1) + 1;
    qsizetype lineEnd = text.indexOf(u'\n', lineStart);
    if (lineEnd < 0)
      lineEnd = text.size();
    // A line of exactly 40 characters is shown whole; one of 41 is cut to 40 and gets the
    // ellipsis.
    QString start = text.mid(lineStart, std::min(lineEnd - lineStart, kLineStartChars));
    if (lineEnd - lineStart > kLineStartChars)
      start += QChar(u'…');
    read->problems.emplace_back(mark.from, mark.length);
    read->problemRows.push_back({line, text.mid(mark.from, mark.length), start});
  }
  return read;
}

} // namespace qm
