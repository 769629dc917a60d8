#include "platform/markuphighlighter.h"

#include "document/document.h"
#include "platform/textarea.h"

#include <QEvent>
#include <QPaintEvent>
#include <QTextDocument>
#include <QTimer>
#include <algorithm>

namespace qm {

namespace {

// How long a paint may look ahead for the partners of the marks it shows
// before it leaves the rest to the next one.
constexpr int kLookAheadMs = 8;
// A change over more blocks than this restyles all of them (a paste, a
// replace-all) rather than touching each one's mark.
constexpr int kManyBlocks = 256;
// A change within this many blocks is styled at once, before its layout.
constexpr int kTypedBlocks = 8;

// The ink of a block from its spans: where spans overlap, the colour, the
// background and the wave are the last ones' that have one (as formats
// merge), bold and italic those of any of them.
InkRuns inkOfSpans(const std::vector<markup::Span>& spans, qsizetype length,
                   const MarkupStyles& styles) {
  InkRuns runs;
  if (spans.empty() || length == 0)
    return runs;
  struct Source {
    const Ink* colour = nullptr;
    const Ink* background = nullptr;
    const Ink* wave = nullptr;
    bool bold = false;
    bool italic = false;
    bool operator==(const Source& other) const {
      return colour == other.colour && background == other.background && wave == other.wave &&
             bold == other.bold && italic == other.italic;
    }
  };
  std::vector<Source> at(static_cast<size_t>(length));
  for (const markup::Span& span : spans) {
    const Ink& ink = styles.ink(span.style, span.level);
    if (ink.isPlain())
      continue;
    const qsizetype end = std::min<qsizetype>(span.from + span.length, length);
    for (qsizetype k = span.from; k < end; ++k) {
      Source& source = at[size_t(k)];
      if (ink.colour.isValid())
        source.colour = &ink;
      if (ink.background.isValid())
        source.background = &ink;
      if (ink.wave.isValid())
        source.wave = &ink;
      source.bold = source.bold || ink.bold;
      source.italic = source.italic || ink.italic;
    }
  }
  for (qsizetype k = 0; k < length;) {
    const Source& source = at[size_t(k)];
    qsizetype end = k + 1;
    while (end < length && at[size_t(end)] == source)
      ++end;
    if (source.colour || source.background || source.wave || source.bold || source.italic) {
      Ink ink{source.colour ? source.colour->colour : QColor(), source.bold, source.italic,
              source.background ? source.background->background : QColor(),
              source.wave ? source.wave->wave : QColor()};
      runs.push_back({int(k), int(end - k), ink});
    }
    k = end;
  }
  return runs;
}

int packed(int index, int lowest) { return index * 256 + std::min(lowest, 255); }
int indexOf(int userState) { return userState / 256; }
int lowestOf(int userState) { return userState % 256; }

} // namespace

// What a block was styled from, on the block itself, so that it goes with
// the block wherever edits move it.
struct MarkupHighlighter::Mark : QTextBlockUserData {
  int entry = -1;
  quint64 styleGeneration = 0;
  quint64 textGeneration = 0;
  // Its styles depend on later blocks: a mark's partner was looked for.
  bool looksAhead = false;
  bool complete = true;
  InkRuns ink;
};

MarkupHighlighter::MarkupHighlighter(TextArea* area)
    : QObject(area), m_area(area), m_viewport(area->viewport()),
      m_styles(std::make_unique<MarkupStyles>(area->palette())) {
  intern(markup::State{});
  attach(area->document());
  connect(area->model(), &Document::storageReplaced, this, &MarkupHighlighter::attach);
  m_viewport->installEventFilter(this);
  area->installEventFilter(this);
  area->setBlockInk(this, this);
}

MarkupHighlighter::~MarkupHighlighter() = default;

const InkRuns* MarkupHighlighter::inkOf(const QTextBlock& block) const {
  const auto* mark = static_cast<const Mark*>(block.userData());
  return mark ? &mark->ink : nullptr;
}

// Events keep coming while the area's children go, the area itself half
// gone by then: only pointers are compared until an event is one of ours.
bool MarkupHighlighter::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Paint && watched == m_viewport)
    styleShown(static_cast<QPaintEvent*>(event)->region());
  else if (event->type() == QEvent::PaletteChange && watched == m_area)
    restartStyles();
  return QObject::eventFilter(watched, event);
}

void MarkupHighlighter::attach(QTextDocument* store) {
  if (m_store)
    disconnect(m_store, nullptr, this, nullptr);
  m_store = store;
  connect(store, &QTextDocument::contentsChange, this, &MarkupHighlighter::storeChanged);
  m_staleFrom = 0;
  m_editedTo = -1;
  m_computedTo = 0;
  m_blockCount = store->blockCount();
}

void MarkupHighlighter::restartStyles() {
  m_styles = std::make_unique<MarkupStyles>(m_area->palette());
  ++m_styleGeneration;
  m_area->viewport()->update();
}

int MarkupHighlighter::intern(const markup::State& state) {
  // Block after block ends in the same state, most often the empty one.
  if (!m_states.empty() && m_states[size_t(m_lastInterned)] == state)
    return m_lastInterned;
  QByteArray key = state.frames;
  key.append(char(state.emphasis));
  const auto found = m_stateIndex.constFind(key);
  if (found != m_stateIndex.cend())
    return m_lastInterned = found.value();
  m_states.push_back(state);
  const int index = int(m_states.size()) - 1;
  m_stateIndex.insert(key, index);
  return m_lastInterned = index;
}

markup::Bounds MarkupHighlighter::boundsOf(const QTextBlock& block) const {
  const Document* model = m_area->model();
  // Without pieces of long lines every block is whole lines; its position
  // would cost a walk of the store's tree.
  if (!model->hasSoftBreaks())
    return {true, true};
  const int start = block.position();
  const int end = start + block.length() - 1;
  return {start == 0 || !model->isSoftBreak(start - 1),
          !block.next().isValid() || !model->isSoftBreak(end)};
}

// The interned state `block` starts in: the first block's is the empty one
// (interned first), every other's the end of the block before.
int MarkupHighlighter::entryIndex(const QTextBlock& block) const {
  const QTextBlock previous = block.previous();
  if (!previous.isValid())
    return 0;
  Q_ASSERT(previous.blockNumber() < m_staleFrom && previous.userState() >= 0);
  return indexOf(previous.userState());
}

void MarkupHighlighter::readState(QTextBlock block) {
  const markup::State& entry = m_states[size_t(entryIndex(block))];
  const markup::Scan scan = markup::scan(block.text(), entry, boundsOf(block), nullptr);
  block.setUserState(packed(intern(scan.end), scan.lowest));
}

// Reads the states of the blocks up to `blockNumber` that are not known to
// be true. Once a block past the edited ones comes out as it was, all those
// read before the edit are true again.
void MarkupHighlighter::computeStatesTo(int blockNumber) {
  if (blockNumber < m_staleFrom)
    return;
  // Numbers counted along: asking a block for its own walks the store's tree.
  int number = m_staleFrom;
  QTextBlock block = m_store->findBlockByNumber(number);
  while (block.isValid() && number <= blockNumber) {
    Q_ASSERT(block.blockNumber() == number);
    const int before = block.userState();
    readState(block);
    if (number > m_editedTo && number < m_computedTo && block.userState() == before) {
      m_staleFrom = m_computedTo;
      m_editedTo = -1;
      if (m_staleFrom > blockNumber)
        return;
      number = m_staleFrom;
      block = m_store->findBlockByNumber(number);
      continue;
    }
    m_staleFrom = ++number;
    m_computedTo = std::max(m_computedTo, m_staleFrom);
    block = block.next();
  }
}

int MarkupHighlighter::closesLater(const QTextBlock& block, int depth, QDeadlineTimer deadline) {
  int steps = 0;
  for (QTextBlock later = block.next(); later.isValid(); later = later.next()) {
    if (later.blockNumber() >= m_staleFrom) {
      if (++steps % 64 == 0 && deadline.hasExpired())
        return -1;
      computeStatesTo(later.blockNumber());
    }
    if (lowestOf(later.userState()) <= depth)
      return 1;
  }
  return 0;
}

bool MarkupHighlighter::styleBlock(QTextBlock block, QDeadlineTimer lookAhead, bool* inkChanged) {
  computeStatesTo(block.blockNumber());
  const int entry = entryIndex(block);
  auto* mark = static_cast<Mark*>(block.userData());
  if (mark && mark->entry == entry && mark->styleGeneration == m_styleGeneration &&
      (!mark->looksAhead || (mark->complete && mark->textGeneration == m_textGeneration)))
    return true;

  std::vector<markup::Span> spans;
  const QString text = block.text();
  const markup::Scan scan = markup::scan(text, m_states[size_t(entry)], boundsOf(block), &spans);
  bool complete = true;
  for (const markup::Opening& opening : scan.open) {
    const int closes = closesLater(block, opening.depth, lookAhead);
    if (closes == 0)
      spans.push_back({opening.from, opening.length, markup::Style::Unbalanced, 0});
    complete = complete && closes >= 0;
  }
  InkRuns ink = inkOfSpans(spans, text.size(), *m_styles);

  if (!mark) {
    mark = new Mark;
    block.setUserData(mark);
  }
  mark->entry = entry;
  mark->styleGeneration = m_styleGeneration;
  mark->textGeneration = m_textGeneration;
  mark->looksAhead = !scan.open.empty();
  mark->complete = complete;
  if (mark->ink != ink) {
    mark->ink = std::move(ink);
    if (inkChanged)
      *inkChanged = true;
  }
  return complete;
}

void MarkupHighlighter::styleShown() {
  styleShown(QRegion());
}

void MarkupHighlighter::styleShown(const QRegion& painting) {
  if (!m_store || m_area->document() != m_store)
    return;
  const QDeadlineTimer lookAhead(kLookAheadMs);
  bool complete = true;
  QTextBlock block = m_area->firstVisibleBlock();
  QWidget* viewport = m_area->viewport();
  const qreal bottom = viewport->height();
  qreal top = m_area->blockBoundingGeometry(block).translated(m_area->contentOffset()).top();
  while (block.isValid() && top <= bottom) {
    bool inkChanged = false;
    complete = styleBlock(block, lookAhead, &inkChanged) && complete;
    const qreal height = m_area->blockBoundingGeometry(block).height();
    // What the paint about to come leaves out (the caret's blink paints a
    // little of what is shown) is painted again.
    if (inkChanged) {
      const QRegion rest =
          QRegion(QRectF(0, top, viewport->width(), height).toAlignedRect()) - painting;
      if (!rest.isEmpty())
        viewport->update(rest);
    }
    top += height;
    block = block.next();
  }
  if (!complete && !m_lookAheadPending) {
    m_lookAheadPending = true;
    QTimer::singleShot(0, this, [this] {
      m_lookAheadPending = false;
      m_area->viewport()->update();
    });
  }
}

void MarkupHighlighter::storeChanged(int position, int removed, int added) {
  Q_UNUSED(removed);
  const int count = m_store->blockCount();
  const int moved = count - m_blockCount;
  m_blockCount = count;
  const QTextBlock first = m_store->findBlock(position);
  QTextBlock last = m_store->findBlock(position + added);
  if (!last.isValid())
    last = m_store->lastBlock();
  const int from = first.blockNumber();
  const int to = last.blockNumber();
  if (m_computedTo > from)
    m_computedTo = std::max(m_computedTo + moved, to + 1);
  if (m_editedTo >= from)
    m_editedTo += moved;
  m_editedTo = std::max(m_editedTo, to);
  m_staleFrom = std::min(m_staleFrom, from);
  if (to - from > kManyBlocks) {
    ++m_textGeneration;
    ++m_styleGeneration;
    return;
  }
  // Typed text is styled now, inside the store's report of the change, so
  // that the paint that follows finds its ink. Not for blocks far from any
  // state known, which a paint reads when it needs them.
  const bool styleNow = to - from <= kTypedBlocks && from - m_staleFrom <= kTypedBlocks;
  // An opening's partner may have come or gone only where a block's state
  // (and how far into it its entry frames stay open) has changed: a key
  // typed within one block that leaves its state as it was leaves the
  // partners of every other block's marks where they were.
  const bool withinOneBlock = from == to && moved == 0 && styleNow;
  const int stateBefore = last.userState();
  for (QTextBlock block = first; block.isValid(); block = block.next()) {
    if (auto* mark = static_cast<Mark*>(block.userData()))
      mark->entry = -1;
    if (styleNow)
      styleBlock(block, QDeadlineTimer(0), nullptr);
    if (block == last)
      break;
  }
  if (!withinOneBlock || last.userState() != stateBefore)
    ++m_textGeneration;
}

} // namespace qm
