#include "platform/inkedlayout.h"

#include <QGlyphRun>
#include <QPainter>
#include <QPainterPath>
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

// The ink in layout positions, in `moved` if they are not the block's: past
// the composing text, which the layout holds in the middle of the block's,
// a run moves on by its length, and a run over it is cut in two.
const InkRuns& laidOut(const InkRuns& ink, const QTextLayout& layout, InkRuns& moved) {
  const int at = layout.preeditAreaPosition();
  const int composing = int(layout.preeditAreaText().size());
  if (composing == 0)
    return ink;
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

// A row's text is fetched as glyphs once and cut where its ink changes, up
// to this many characters; longer rows (a long line without word wrap) are
// fetched a stretch of one ink at a time.
constexpr int kRowAtOnce = 1024;

// Whether `line` shows any of the clip's rows.
bool shown(const QTextLine& line, const QPointF& origin, const QRectF& clip) {
  const qreal top = origin.y() + line.y();
  return !clip.isValid() || (top + line.height() >= clip.top() && top <= clip.bottom());
}

// Calls draw(run, line, from, to) for each stretch [from, to) of a row,
// shown in the clip, that a run covers of which `inked(run.ink)` holds.
template <typename Inked, typename Draw>
void forShownStretches(const QTextLayout& layout, const QPointF& origin, const InkRuns& runs,
                       const QRectF& clip, Inked inked, Draw draw) {
  for (const InkRun& run : runs) {
    if (!inked(run.ink))
      continue;
    for (int k = 0; k < layout.lineCount(); ++k) {
      const QTextLine line = layout.lineAt(k);
      const int from = std::max(run.from, line.textStart());
      const int to = std::min(run.from + run.length, line.textStart() + line.textLength());
      if (from < to && shown(line, origin, clip))
        draw(run, line, from, to);
    }
  }
}

// The runs' backgrounds, behind the stretch of each row they cover, as Qt
// fills a format's background behind a stretch of text.
void drawBackgrounds(QPainter* painter, const QTextLayout& layout, const QPointF& origin,
                     const InkRuns& runs, const QRectF& clip) {
  forShownStretches(
      layout, origin, runs, clip, [](const Ink& ink) { return ink.background.isValid(); },
      [&](const InkRun& run, const QTextLine& line, int from, int to) {
        const qreal left = origin.x() + line.cursorToX(from);
        const qreal right = origin.x() + line.cursorToX(to);
        painter->fillRect(QRectF(std::floor(left), std::floor(origin.y() + line.y()),
                                 right - left, line.height()),
                          run.ink.background);
      });
}

// The wavy line under the runs that have one, as Qt draws a wave under
// text (checked against Qt 6.4.2): a wave as high as the font's underline
// lies below the baseline, as far as the row's descent has room for it, each
// half of it about 1.6 times as long, from just below the baseline.
void drawWaves(QPainter* painter, const QTextLayout& layout, const QPointF& origin,
               const InkRuns& runs, const QRectF& clip) {
  forShownStretches(
      layout, origin, runs, clip, [](const Ink& ink) { return ink.wave.isValid(); },
      [&](const InkRun& run, const QTextLine& line, int from, int to) {
        const QList<QGlyphRun> glyphs = line.glyphRuns(from, to - from);
        if (glyphs.isEmpty())
          return;
        const QRawFont font = glyphs.front().rawFont();
        const qreal room = line.descent() - 1;
        const qreal height = std::max<qreal>(
            1, std::min(std::max(font.underlinePosition(), font.lineThickness()), room / 2));
        const qreal halfWave = std::max<qreal>(2, height * 1.61803399);
        const qreal radius = std::floor(height * 2) / 2;
        const qreal left = origin.x() + line.cursorToX(from);
        const qreal right = origin.x() + line.cursorToX(to);
        const qreal middle = origin.y() + line.y() + line.ascent() + 1 + radius;
        QPainterPath wave(QPointF(left, middle));
        qreal sign = 1;
        for (qreal x = left; x < right; x += halfWave, sign = -sign)
          wave.quadTo(x + halfWave / 2, middle - sign * radius, x + halfWave, middle);
        QPen pen(run.ink.wave, std::min(font.lineThickness(), 0.8 * radius));
        pen.setCapStyle(Qt::SquareCap);
        painter->save();
        painter->setClipRect(
            QRectF(left, middle - radius, right - left, std::min(2 * radius, std::floor(room))),
            Qt::IntersectClip);
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(pen);
        painter->drawPath(wave);
        painter->restore();
      });
}

class LinePainter {
public:
  LinePainter(QPainter* painter, const QString& text, const QPointF& origin,
              const std::vector<Mark>& marks, const QColor& textColour)
      : m_painter(painter), m_text(text), m_origin(origin), m_marks(marks),
        m_textColour(textColour) {}

  // Adds [from, to) of the row as `run` (null: plain text), cut where the
  // marks start and end.
  void add(int from, int to, const InkRun* run) {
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
      Piece piece{cuts[k], cuts[k + 1], run, false, QTextCharFormat::NoUnderline};
      if (piece.from == piece.to)
        continue;
      for (const Mark& mark : m_marks) {
        if (mark.from <= piece.from && mark.to > piece.from) {
          piece.skip = piece.skip || mark.skip;
          if (!mark.skip)
            piece.underline = mark.underline;
        }
      }
      m_pieces.push_back(piece);
    }
  }

  // Takes the pieces added, on `line`, to be drawn.
  void paint(const QTextLine& line) {
    if (!m_pieces.empty())
      paintPieces(line);
    m_pieces.clear();
  }

  // Draws all the rows taken, as batches of one font and ink each, and
  // then their underlines.
  void finish() {
    for (const Batch& batch : m_batches) {
      QGlyphRun glyphs;
      glyphs.setRawFont(batch.font);
      glyphs.setGlyphIndexes(batch.glyphs);
      glyphs.setPositions(batch.places);
      m_painter->setPen(batch.colour);
      if (batch.italic) {
        m_painter->save();
        m_painter->translate(m_origin);
        m_painter->shear(-kSlant, 0);
      }
      const QPointF at = batch.italic ? QPointF() : m_origin;
      m_painter->drawGlyphRun(at, glyphs);
      if (batch.twice) {
        const qreal stroke = std::max<qreal>(1.0, batch.font.pixelSize() / 18);
        m_painter->drawGlyphRun(at + QPointF(stroke, 0), glyphs);
      }
      if (batch.italic)
        m_painter->restore();
    }
    m_batches.clear();
    for (const Underline& underline : m_underlines)
      drawUnderline(underline.line, underline.piece, underline.font);
    m_underlines.clear();
  }

private:
  struct Piece {
    int from;
    int to;
    const InkRun* run;
    bool skip;
    QTextCharFormat::UnderlineStyle underline;
  };

  void paintPieces(const QTextLine& line) {
    const int from = m_pieces.front().from;
    const int to = m_pieces.back().to;
    QList<QGlyphRun> runs;
    bool atOnce = m_pieces.size() > 1 && to - from <= kRowAtOnce;
    if (atOnce) {
      runs = line.glyphRuns(from, to - from);
      // Right to left, a glyph's place says less simply which character
      // it shows.
      for (const QGlyphRun& run : runs)
        atOnce = atOnce && !run.isRightToLeft();
    }
    if (!atOnce) {
      for (const Piece& piece : m_pieces) {
        if (!piece.skip) {
          const QList<QGlyphRun> own = line.glyphRuns(piece.from, piece.to - piece.from);
          const bool counted = own.size() == 1 && !own.front().isRightToLeft() &&
                               oneGlyphEach(own.front().glyphIndexes().size(), piece.from,
                                            piece.to);
          for (const QGlyphRun& run : own) {
            const QList<quint32> glyphs = run.glyphIndexes();
            addGlyphs(run, piece.run, glyphs, run.positions(), 0, glyphs.size(),
                      counted ? piece.from : -1);
          }
          addUnderline(line, piece, own);
        }
      }
      return;
    }
    // Which piece each glyph goes with. A row of characters that are each
    // one glyph, in order, numbers its glyphs as its characters; any other
    // row is told by places: a glyph goes with the piece its left edge is
    // in, the edges being where the caret stands before the pieces' first
    // characters.
    qsizetype glyphCount = 0;
    for (const QGlyphRun& run : runs)
      glyphCount += run.glyphIndexes().size();
    const bool oneEach = oneGlyphEach(glyphCount, from, to);
    std::vector<qreal> edges;
    if (!oneEach) {
      edges.reserve(m_pieces.size());
      for (size_t k = 1; k < m_pieces.size(); ++k)
        edges.push_back(line.cursorToX(m_pieces[k].from));
    }
    // Counted, glyphs are asked about in order: the piece of the last one
    // asked about is where to look on from.
    size_t counted = 0;
    const auto pieceOf = [&](int number, qreal x) {
      if (!oneEach)
        return size_t(std::upper_bound(edges.begin(), edges.end(), x + kEdgeSlack) - edges.begin());
      Q_ASSERT(m_pieces[counted].from <= number);
      while (m_pieces[counted].to <= number)
        ++counted;
      return counted;
    };
    int number = from;
    for (const QGlyphRun& run : runs) {
      const QList<quint32> glyphs = run.glyphIndexes();
      const QList<QPointF> places = run.positions();
      for (qsizetype k = 0; k < glyphs.size();) {
        const size_t piece = pieceOf(number, places[k].x());
        qsizetype end = k + 1;
        while (end < glyphs.size() && pieceOf(number + int(end - k), places[end].x()) == piece)
          ++end;
        if (!m_pieces[piece].skip)
          addGlyphs(run, m_pieces[piece].run, glyphs, places, k, end, oneEach ? number : -1);
        number += int(end - k);
        k = end;
      }
    }
    for (const Piece& piece : m_pieces) {
      if (!piece.skip)
        addUnderline(line, piece, runs);
    }
  }

  QColor colourOf(const InkRun* run) const {
    return run && run->ink.colour.isValid() ? run->ink.colour : m_textColour;
  }

  // Glyphs [from, to) of `run` go with the others of their font and ink:
  // a call to draw glyphs costs about as much as a few glyphs do, and a row
  // changes its ink every few characters. Bold glyphs are those of the
  // font's bold face where the characters they show are known (they are the
  // characters from `firstChar` on, one each) and that face has them all;
  // other bold glyphs are drawn twice, a stroke apart.
  void addGlyphs(const QGlyphRun& run, const InkRun* ink, const QList<quint32>& glyphs,
                 const QList<QPointF>& places, qsizetype from, qsizetype to, int firstChar) {
    QRawFont font = run.rawFont();
    const QColor colour = colourOf(ink);
    bool twice = ink && ink->ink.bold;
    const bool italic = ink && ink->ink.italic;
    const quint32* shown = glyphs.constData() + from;
    if (twice && firstChar >= 0) {
      const QRawFont bold = boldFaceOf(font);
      int count = int(to - from);
      m_boldGlyphs.resize(count);
      if (bold.isValid() &&
          bold.glyphIndexesForChars(m_text.constData() + firstChar, count, m_boldGlyphs.data(),
                                    &count) &&
          count == to - from &&
          std::find(m_boldGlyphs.begin(), m_boldGlyphs.end(), 0u) == m_boldGlyphs.end()) {
        font = bold;
        twice = false;
        shown = m_boldGlyphs.data();
      }
    }
    auto batch = std::find_if(m_batches.begin(), m_batches.end(), [&](const Batch& b) {
      return b.colour == colour && b.twice == twice && b.italic == italic && b.font == font;
    });
    if (batch == m_batches.end()) {
      m_batches.push_back({font, colour, twice, italic, {}, {}});
      batch = m_batches.end() - 1;
    }
    // Italic glyphs are all drawn slanted about the layout's top, each
    // moved on by as much as its baseline lies below it, so that each
    // leans about its own baseline.
    const qreal slant = italic ? kSlant : 0;
    for (qsizetype k = from; k < to; ++k) {
      batch->glyphs.append(shown[k - from]);
      batch->places.append(places[k] + QPointF(slant * places[k].y(), 0));
    }
  }

  void addUnderline(const QTextLine& line, const Piece& piece, const QList<QGlyphRun>& runs) {
    if (piece.underline != QTextCharFormat::NoUnderline && !runs.isEmpty())
      m_underlines.push_back({line, piece, runs.first().rawFont()});
  }

  // The line Qt would have drawn under the piece's text, in the style the
  // format asks for (a wave drawn straight), in the metrics of the text's
  // first font.
  void drawUnderline(const QTextLine& line, const Piece& piece, const QRawFont& font) {
    const qreal offset = font.underlinePosition();
    qreal below = std::ceil(offset) + 0.5;
    if (offset <= font.descent())
      below = std::min(below, font.descent() - 0.5);
    const qreal y = m_origin.y() + line.y() + line.ascent() + below;
    QPen pen(colourOf(piece.run), font.lineThickness());
    pen.setCapStyle(Qt::FlatCap);
    const auto style = piece.underline;
    pen.setStyle(style >= QTextCharFormat::SingleUnderline && style <= QTextCharFormat::DashDotDotLine
                     ? Qt::PenStyle(style)
                     : Qt::SolidLine);
    const QPen old = m_painter->pen();
    m_painter->setPen(pen);
    m_painter->drawLine(QLineF(std::floor(m_origin.x() + line.cursorToX(piece.from)), y,
                               std::floor(m_origin.x() + line.cursorToX(piece.to)), y));
    m_painter->setPen(old);
  }

  // The bold face of the family of `regular`, at its size: invalid where
  // the family has none, nor can one be made of it.
  QRawFont boldFaceOf(const QRawFont& regular) {
    for (const auto& [known, bold] : m_boldFaces) {
      if (known == regular)
        return bold;
    }
    QFont font(regular.familyName());
    font.setStyleName(QString());
    font.setPixelSize(qRound(regular.pixelSize()));
    font.setWeight(QFont::Bold);
    font.setStyle(regular.style());
    font.setHintingPreference(regular.hintingPreference());
    font.setStyleStrategy(QFont::NoFontMerging);
    QRawFont bold = QRawFont::fromFont(font);
    if (bold.familyName() != regular.familyName() || bold.pixelSize() != regular.pixelSize())
      bold = QRawFont();
    m_boldFaces.emplace_back(regular, bold);
    return bold;
  }

  struct Batch {
    QRawFont font;
    QColor colour;
    bool twice; // a bold drawn as the regular glyphs twice, a stroke apart
    bool italic;
    QList<quint32> glyphs;
    QList<QPointF> places;
  };
  struct Underline {
    QTextLine line;
    Piece piece;
    QRawFont font;
  };

  // Whether `glyphs` glyphs, in order, show the characters [from, to) one
  // each: characters a font shows as one glyph each, left to right, never
  // joined with their neighbours (ASCII but for tabs and controls, and
  // Japanese: its punctuation, kana but the combining sound marks, kanji and
  // full-width forms), as many as the glyphs. Two letters such as "fi" may
  // still become one glyph; the count of glyphs then tells.
  bool oneGlyphEach(qsizetype glyphs, int from, int to) const {
    if (glyphs != to - from)
      return false;
    for (const QChar c : QStringView(m_text).mid(from, to - from)) {
      const char16_t u = c.unicode();
      const bool simple = (u >= 0x20 && u <= 0x7e) ||
                          (u >= 0x3000 && u <= 0x30ff && u != 0x3099 && u != 0x309a) ||
                          (u >= 0x4e00 && u <= 0x9fff) || (u >= 0xff01 && u <= 0xff9f);
      if (!simple)
        return false;
    }
    return true;
  }

  // How far left of a piece's edge a glyph may start and still be the
  // piece's: glyph places and caret places are sums of the same advances.
  static constexpr qreal kEdgeSlack = 0.5;

  QPainter* m_painter;
  const QString& m_text;
  QPointF m_origin;
  const std::vector<Mark>& m_marks;
  QColor m_textColour;
  std::vector<Piece> m_pieces;
  std::vector<Batch> m_batches;
  std::vector<std::pair<QRawFont, QRawFont>> m_boldFaces;
  std::vector<quint32> m_boldGlyphs;
  std::vector<Underline> m_underlines;
};

} // namespace

void drawInked(QPainter* painter, const QTextLayout& layout, const QString& text,
               const QPointF& position, const QList<QTextLayout::FormatRange>& selections,
               const QRectF& clip, const InkRuns& ink, const QColor& textColour) {
  const QPen pen = painter->pen();
  const QPointF origin = position + layout.position();
  InkRuns moved;
  const InkRuns& runs = laidOut(ink, layout, moved);
  drawBackgrounds(painter, layout, origin, runs, clip);
  // Backgrounds, selections and coloured lines as Qt draws them; the text
  // itself in a pen that leaves nothing (on Qt 6.4.2 such a pass costs next
  // to nothing). Without formats or selections there is nothing of that
  // kind to draw.
  if (!selections.isEmpty() || !layout.formats().isEmpty()) {
    painter->setPen(QColor(Qt::transparent));
    layout.draw(painter, position, selections, clip);
  }

  const std::vector<Mark> marks = marksOf(layout, selections);
  // The text in layout positions, the composing text in its place.
  QString laidOutText = text;
  if (!layout.preeditAreaText().isEmpty())
    laidOutText.insert(layout.preeditAreaPosition(), layout.preeditAreaText());
  LinePainter lines(painter, laidOutText, origin, marks, textColour);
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
      lines.add(at, std::min(run->from, end), nullptr);
      at = std::max(at, run->from);
      const int runEnd = std::min(run->from + run->length, end);
      lines.add(at, runEnd, &*run);
      at = std::max(at, runEnd);
    }
    lines.add(at, end, nullptr);
    lines.paint(line);
  }
  lines.finish();
  drawWaves(painter, layout, origin, runs, clip);
  painter->setPen(pen);
}

} // namespace qm
