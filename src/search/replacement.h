#pragma once

#include "search/searcher.h"

#include <QString>
#include <vector>

namespace qm::search {

// What a match is replaced by. For a plain search the text as typed; for a
// regular expression the text with \0 to \9, or $0 to $9 as many other
// programs write them, standing for the whole match and its groups, \n for
// a line break, \t for a tab, \\ for a backslash and \$ for a dollar sign
// (any other backslash or dollar sign stays as it is).
class Replacement {
public:
  Replacement(const QString& text, bool regex);

  // The highest group it names; 0 when it names none.
  int highestGroup() const { return m_highestGroup; }
  // The replacement of `match`, a match in `text`: groups are taken from
  // the text as it stands, whatever widths the search set aside.
  QString expand(const Match& match, const QString& text) const;

private:
  struct Piece {
    QString literal;
    int group = -1; // a group instead of a literal
  };
  std::vector<Piece> m_pieces;
  int m_highestGroup = 0;
};

} // namespace qm::search
