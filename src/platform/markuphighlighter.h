#pragma once

#include "markup/wikiscan.h"
#include "platform/markupstyles.h"

#include <QDeadlineTimer>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QTextBlock>
#include <memory>
#include <vector>

class QTextDocument;

namespace qm {

class TextArea;

// Shows the wiki markup of a text area in styles (markupstyles.h), on
// screen only: the text, its copies, undo and every command see none of it.
//
// Only what is shown is styled, just before it is painted; the rest waits
// until it is scrolled to. Each stored block keeps, as its user state, the
// markup state its end leaves (markup::State, interned here), so that any
// block can be styled from the state of the one before it; an edit makes
// the states from its block on doubtful, and they are read again, as far as
// something shown needs them, until one comes out as it was. A block typed
// in is styled at once, so that the paint that follows finds its ink.
//
// An opening mark whose partner is not in its own block (a template over
// many lines, a comment never closed) is looked for further on through the
// blocks' states; when that takes longer than a paint may, it is finished in
// the next ones, and the mark gets its warning a moment later.
class MarkupHighlighter : public QObject, public BlockInk {
  Q_OBJECT
public:
  explicit MarkupHighlighter(TextArea* area);
  ~MarkupHighlighter() override;

  // The ink of a block styled; what is shown is styled before it is painted.
  const InkRuns* inkOf(const QTextBlock& block) const override;

  // Styles every block shown now, as a paint would. For tests and the
  // benchmark; a paint does the same by itself.
  void styleShown();

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  struct Mark;

  // The same, before a paint of `painting`.
  void styleShown(const QRegion& painting);
  void attach(QTextDocument* store);
  void storeChanged(int position, int removed, int added);
  void restartStyles();
  // Styles `block` unless its styles are known to be true; sets *inkChanged
  // when its ink is no longer what it was. Whether its marks' partners were
  // all looked for in time.
  bool styleBlock(QTextBlock block, QDeadlineTimer lookAhead, bool* inkChanged);
  void computeStatesTo(int blockNumber);
  void readState(QTextBlock block);
  int entryIndex(const QTextBlock& block) const;
  markup::Bounds boundsOf(const QTextBlock& block) const;
  // Whether the frame open at `depth` after `block` closes in a later
  // block; -1 when the time ran out first.
  int closesLater(const QTextBlock& block, int depth, QDeadlineTimer deadline);
  int intern(const markup::State& state);

  TextArea* m_area;
  QObject* m_viewport;
  QPointer<QTextDocument> m_store;
  std::unique_ptr<MarkupStyles> m_styles;

  // Interned states: a block's user state is index * 256 + lowest (how many
  // of its entry state's frames stayed open all through it), -1 unknown.
  std::vector<markup::State> m_states;
  QHash<QByteArray, int> m_stateIndex;
  int m_lastInterned = 0;

  // Blocks from m_staleFrom on may hold states no longer true; past
  // m_editedTo only because a block before them changed its state.
  int m_staleFrom = 0;
  int m_editedTo = -1;
  // Blocks before this one have had their states read (true or not).
  int m_computedTo = 0;
  int m_blockCount = 0;
  // Goes up with every change of the text (an opening's partner may have
  // come or gone) and of the styles (every block again).
  quint64 m_textGeneration = 0;
  quint64 m_styleGeneration = 0;
  bool m_lookAheadPending = false;
};

} // namespace qm
