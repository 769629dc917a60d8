#pragma once

#include "search/widthfold.h"

#include <memory>
#include <QString>
#include <QStringView>
#include <vector>

namespace qm::search {

// The text a search looks through, with what each kind of search needs of
// it made when first needed and kept while the text stays the same: the
// folded form for searches that set widths aside, a copy fit for the
// regular expression engine when the text holds a lone surrogate, and where
// the raw bytes carried from a file stand.
//
// Positions that come in and go out are indices into text(); "searched"
// positions are indices into the form a search looks at.
class Haystack {
public:
  explicit Haystack(const QString& text = QString());
  ~Haystack();

  const QString& text() const { return m_text; }
  // Gives the text up, leaving the haystack empty: for mending a copy of a
  // long text where it changed, instead of making a new one.
  QString takeText();

  // The form a search looks at: the text itself, or its folded form.
  QStringView searched(bool folded) const;
  qsizetype toText(bool folded, qsizetype searched) const;
  qsizetype toSearched(bool folded, qsizetype index) const;

  // searched(folded), with any lone surrogate (which the regular expression
  // engine must never be given) replaced by U+FFFD; the same length.
  QStringView regexSubject(bool folded) const;
  // Searched positions of the raw bytes (escape characters), ascending.
  const std::vector<qsizetype>& escapes(bool folded) const;

private:
  struct Form;
  Form& form(bool folded) const;

  QString m_text;
  mutable std::unique_ptr<Form> m_plain;
  mutable std::unique_ptr<Form> m_folded;
};

} // namespace qm::search
