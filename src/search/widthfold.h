#pragma once

#include <QString>
#include <QStringView>
#include <vector>

namespace qm::search {

// The character a UTF-16 unit stands for once its width is set aside: the
// full-width and half-width forms (ＡＢＣ, １２３, ｶﾀｶﾅ, the ideographic
// space) give their ordinary counterpart, taken from Unicode's own
// decomposition data as Qt carries it; every other unit gives itself.
char16_t foldWidth(char16_t unit);

// A text with its widths set aside, and the way back to positions in the
// text it came from. A half-width voiced or semi-voiced mark joins the
// character before it, as canonical composition joins them (ｶﾞ gives ガ,
// ﾊﾟ gives パ), so the folded text can be shorter than the original: each
// such join takes two original units into one.
class FoldedText {
public:
  FoldedText() = default;
  explicit FoldedText(const QString& text);

  const QString& text() const { return m_text; }
  // The original index of a folded one; the end of the folded text maps to
  // the end of the original.
  qsizetype toOriginal(qsizetype folded) const;
  // The folded index of an original one. An index between the two halves
  // of a join maps to the end of the joined character.
  qsizetype toFolded(qsizetype original) const;
  // Whether any unit changed at all.
  bool changed() const { return m_changed; }

private:
  QString m_text;
  // Folded indices of the joined characters, ascending.
  std::vector<qsizetype> m_joins;
  bool m_changed = false;
};

// Folds `text` as FoldedText does, appending to `out`; the folded indices of
// joined characters go to `joins` (relative to the start of `out`) when it
// is given. Returns whether any unit changed.
bool foldInto(QStringView text, QString& out, std::vector<qsizetype>* joins);

} // namespace qm::search
