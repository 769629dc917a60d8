#pragma once

#include <QString>

namespace qm::search {

// A regular expression whose literal characters have their widths set
// aside (see widthfold.h), its syntax left as it was: a full-width "（" or
// "＋" becomes a literal "(" or "+", never a group or a quantifier, and
// "ｶﾞ" becomes "ガ". Escapes, classes and \Q...\E quotes keep their meaning;
// a backslash before a non-ASCII character, which only makes it literal,
// is dropped.
QString foldPatternWidths(const QString& pattern);

} // namespace qm::search
