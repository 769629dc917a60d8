#pragma once

#include <QString>
#include <vector>

class QTextCharFormat;
class QTextDocument;

namespace qm {

// A line too long for the layout to take in one piece (every key typed in a
// block lays out the whole block again) is kept in several blocks of a
// document. The breaks between them are soft: they are no line break of the
// text, hold no byte and are never handed out. A soft break is a block
// separator whose character format holds a property of its own, so it lives
// through every edit and comes back with undo and redo; a block made by
// Enter or by a pasted line break is an ordinary one.
//
// This keeps the document positions of the soft breaks, sorted, and maps
// between document positions and text positions (indices into the text
// without them). Its owner tells it of every change of the document
// (update()), before anything else asks it about positions.
class SoftBreaks {
public:
  // The character format of a soft break's separator.
  static QTextCharFormat format();
  static bool isSoft(const QTextCharFormat& format);
  // Takes the soft break's property off `format`.
  static void makeHard(QTextCharFormat& format);

  // For a document whose soft breaks stand at `positions` (sorted), as its
  // maker put them in; they are not looked for again.
  SoftBreaks(const QTextDocument* document, std::vector<int> positions);

  qsizetype count() const { return qsizetype(m_positions.size()); }
  // Forgets every break, for a document emptied in one go.
  void clear() { m_positions.clear(); }
  // Whether the character at document position `position` is a soft break.
  bool at(int position) const;
  // How many soft breaks stand before document position `position`.
  qsizetype before(int position) const;

  // Which document position a text position stands for where soft breaks
  // make more than one: the one before them or the one after them.
  enum class Side { Before, After };
  qsizetype toText(int position) const { return position - before(position); }
  int toDocument(qsizetype position, Side side) const;

  // `text`, the document's characters from `from` on, without its soft
  // breaks.
  QString strip(QString text, int from) const;

  // A change of the document in text positions: what of the text it
  // replaced (from, removed) and by how many characters.
  struct Change {
    qsizetype from = 0;
    qsizetype removed = 0;
    qsizetype added = 0;
  };
  // Follows the document's change of `removed` characters at `position` to
  // `added` ones (its contentsChange()), and says what it was in text
  // positions.
  Change update(int position, int removed, int added);

private:
  const QTextDocument* m_document;
  std::vector<int> m_positions;
};

} // namespace qm
