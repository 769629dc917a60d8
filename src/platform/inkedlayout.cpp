#include "platform/inkedlayout.h"

#include <QGlyphRun>
#include <QPainter>
#include <QRawFont>
#include <algorithm>
#include <cmath>

namespace qm {

namespace {

// How far italic ink leans: about 11 degrees, as fonts without an italic
// face are slanted.
constexpr qreal kSlant = 0.2;

// A stretch of the layout's text, in layout positions, that the ink leaves
// alone (Qt gave it a colour) or underlines (Qt drew its line in the
// transparent pen the text was laid down with).
struct Mark {
  int from;
  int to;
  bool skip;
  QTextCharFormat::UnderlineStyle underline = QTextCharFormat::NoUnderline;
};

std::vector<Mark> marksOf(const QTextLayout& layout,
                          const QList<QTextLayout::FormatRange>& selections) {
  std::vector<Mark> marks;
  const auto add = [&](const QTextLayout::FormatRange& range, bool selection) {
    const QTextCharFormat& format = range.format;
    if (format.foreground().style() != Qt::NoBrush)
      marks.push_back({range.start, range.start + range.length, true});
    else if (!selection && format.underlineStyle() != QTextCharFormat::NoUnderline &&
             !format.underlineColor().isValid())
      marks.push_back({range.start, range.start + range.length, false, format.underlineStyle()});
  };
  for (const QTextLayout::FormatRange& range : selections)
    add(range, true);
  for (const QTextLayout::FormatRange& range : layout.formats())
    add(range, false);
  return marks;
}

// The ink in layout positions: past the composing text, which the layout
// holds in the middle of the block's, a run moves on by its length, and a
// run over it is cut in two.
InkRuns laidOut(const InkRuns& ink, const QTextLayout& layout) {
  const int at = layout.preeditAreaPosition();
  const int composing = int(layout.preeditAreaText().size());
  if (composing == 0)
    return ink;
  InkRuns moved;
  moved.reserve(ink.size() + 1);
  for (InkRun run : ink) {
    const int end = run.from + run.length;
    if (end <= at) {
      moved.push_back(run);
    } else if (run.from >= at) {
      run.from += composing;
      moved.push_back(run);
    } else {
      InkRun after = run;
      run.length = at - run.from;
      moved.push_back(run);
      after.from = at + composing;
      after.length = end - at;
      moved.push_back(after);
    }
  }
  return moved;
}

class LinePainter {
public:
  LinePainter(QPainter* painter, const QPointF& origin,
              const std::vector<Mark>& marks, const QColor& textColour)
      : m_painter(painter), m_origin(origin), m_marks(marks), m_textColour(textColour) {}

  // Inks [from, to) of `line` as `run` (null: plain text), but for what the
  // marks leave alone.
  void ink(const QTextLine& line, int from, int to, const InkRun* run) {
    if (from >= to)
      return;
    std::vector<int> cuts{from, to};
    for (const Mark& mark : m_marks) {
      if (mark.from > from && mark.from < to)
        cuts.push_back(mark.from);
      if (mark.to > from && mark.to < to)
        cuts.push_back(mark.to);
    }
    std::sort(cuts.begin(), cuts.end());
    for (size_t k = 0; k + 1 < cuts.size(); ++k) {
      const int start = cuts[k];
      const int end = cuts[k + 1];
      if (start == end)
        continue;
      bool skip = false;
      auto underline = QTextCharFormat::NoUnderline;
      for (const Mark& mark : m_marks) {
        if (mark.from <= start && mark.to > start) {
          skip = skip || mark.skip;
          if (!mark.skip)
            underline = mark.underline;
        }
      }
      if (!skip)
        draw(line, start, end, run, underline);
    }
  }

private:
  void draw(const QTextLine& line, int from, int to, const InkRun* run,
            QTextCharFormat::UnderlineStyle underline) {
    const QColor colour = run && run->ink.colour.isValid() ? run->ink.colour : m_textColour;
    const bool bold = run && run->ink.bold;
    const bool italic = run && run->ink.italic;
    m_painter->setPen(colour);
    const qreal baseline = line.y() + line.ascent();
    const QList<QGlyphRun> runs = line.glyphRuns(from, to - from);
    for (QGlyphRun glyphs : runs) {
      // Qt has drawn every line it had a colour for.
      glyphs.setUnderline(false);
      glyphs.setOverline(false);
      glyphs.setStrikeOut(false);
      QPointF at = m_origin;
      if (italic) {
        m_painter->save();
        m_painter->translate(m_origin.x(), m_origin.y() + baseline);
        m_painter->shear(-kSlant, 0);
        m_painter->translate(0, -baseline);
        at = QPointF();
      }
      m_painter->drawGlyphRun(at, glyphs);
      if (bold) {
        const qreal stroke = std::max<qreal>(1.0, glyphs.rawFont().pixelSize() / 18);
        m_painter->drawGlyphRun(at + QPointF(stroke, 0), glyphs);
      }
      if (italic)
        m_painter->restore();
    }
    if (underline != QTextCharFormat::NoUnderline && !runs.isEmpty())
      drawUnderline(line, from, to, colour, underline, runs.first().rawFont());
  }

  // The line Qt would have drawn under text of `font`, in the style the
  // format asks for (a wave drawn straight).
  void drawUnderline(const QTextLine& line, int from, int to, const QColor& colour,
                     QTextCharFormat::UnderlineStyle style, const QRawFont& font) {
    const qreal offset = font.underlinePosition();
    qreal below = std::ceil(offset) + 0.5;
    if (offset <= font.descent())
      below = std::min(below, font.descent() - 0.5);
    const qreal y = m_origin.y() + line.y() + line.ascent() + below;
    QPen pen(colour, font.lineThickness());
    pen.setCapStyle(Qt::FlatCap);
    pen.setStyle(style >= QTextCharFormat::SingleUnderline && style <= QTextCharFormat::DashDotDotLine
                     ? Qt::PenStyle(style)
                     : Qt::SolidLine);
    const QPen old = m_painter->pen();
    m_painter->setPen(pen);
    m_painter->drawLine(QLineF(std::floor(m_origin.x() + line.cursorToX(from)), y,
                               std::floor(m_origin.x() + line.cursorToX(to)), y));
    m_painter->setPen(old);
  }

  QPainter* m_painter;
  QPointF m_origin;
  const std::vector<Mark>& m_marks;
  QColor m_textColour;
};

} // namespace

void drawInked(QPainter* painter, const QTextLayout& layout, const QPointF& position,
               const QList<QTextLayout::FormatRange>& selections, const QRectF& clip,
               const InkRuns& ink, const QColor& textColour) {
  const QPen pen = painter->pen();
  // Backgrounds, selections and coloured lines as Qt draws them; the text
  // itself in a pen that leaves nothing (Qt's raster engine blends nothing
  // for it). Without formats or selections there is nothing of that kind.
  if (!selections.isEmpty() || !layout.formats().isEmpty()) {
    painter->setPen(QColor(Qt::transparent));
    layout.draw(painter, position, selections, clip);
  }

  const std::vector<Mark> marks = marksOf(layout, selections);
  const InkRuns runs = laidOut(ink, layout);
  const QPointF origin = position + layout.position();
  LinePainter lines(painter, origin, marks, textColour);
  auto next = runs.begin();
  for (int k = 0; k < layout.lineCount(); ++k) {
    const QTextLine line = layout.lineAt(k);
    const qreal top = origin.y() + line.y();
    if (clip.isValid() && top + line.height() < clip.top())
      continue;
    if (clip.isValid() && top > clip.bottom())
      break;
    int start = line.textStart();
    int end = start + line.textLength();
    // A row wider than the clip (a long line without word wrap) is inked
    // where it is shown, and a character either side for glyphs that reach
    // over their cell.
    if (clip.isValid() && line.naturalTextWidth() > clip.width()) {
      const int left = line.xToCursor(clip.left() - origin.x(), QTextLine::CursorOnCharacter);
      const int right = line.xToCursor(clip.right() - origin.x(), QTextLine::CursorOnCharacter);
      start = std::max(start, std::min(left, right) - 1);
      end = std::min(end, std::max(left, right) + 2);
    }
    next = std::lower_bound(next, runs.end(), start, [](const InkRun& run, int at) {
      return run.from + run.length <= at;
    });
    int at = start;
    for (auto run = next; run != runs.end() && run->from < end; ++run) {
      lines.ink(line, at, std::min(run->from, end), nullptr);
      at = std::max(at, run->from);
      const int runEnd = std::min(run->from + run->length, end);
      lines.ink(line, at, runEnd, &*run);
      at = std::max(at, runEnd);
    }
    lines.ink(line, at, end, nullptr);
  }
  painter->setPen(pen);
}

} // namespace qm
