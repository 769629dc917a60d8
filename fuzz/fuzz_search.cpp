// Searching arbitrary text for an arbitrary pattern, with every mix of the
// options: the input is read as UTF-16 code units (lone surrogates, raw-byte
// escapes, half-width marks and full-width forms all occur). The first unit
// picks the options, the second the pattern's length; the pattern follows,
// then the text.
//
// Checks that every match lies in the text, in order and without overlap;
// that a plain match, folded as the search folds, is the pattern; that no
// match takes in a raw byte the pattern does not hold; and that the first
// match is what a search from the start finds.

#include "format/cp932.h"
#include "search/haystack.h"
#include "search/replacement.h"
#include "search/searcher.h"
#include "search/widthfold.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

using namespace qm;

namespace {

void check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "property violated: %s\n", what);
    std::abort();
  }
}

QString folded(QStringView s, bool width) {
  QString out;
  if (width)
    search::foldInto(s, out, nullptr);
  else
    out = s.toString();
  return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<char16_t> units(size / 2);
  if (units.size() < 2)
    return 0;
  std::memcpy(units.data(), data, units.size() * 2);
  const search::Options options{(units[0] & 1) != 0, (units[0] & 2) != 0, (units[0] & 4) != 0};
  const qsizetype patternLength = qMin<qsizetype>(units[1] % 16, qsizetype(units.size()) - 2);
  const QString pattern(reinterpret_cast<const QChar*>(units.data() + 2), patternLength);
  const qsizetype textStart = 2 + patternLength;
  const QString text(reinterpret_cast<const QChar*>(units.data() + textStart),
                     qsizetype(units.size()) - textStart);

  const search::Searcher searcher(pattern, options);
  const search::Haystack haystack(text);
  const search::AllResult all = searcher.findAll(haystack, QDeadlineTimer(200));
  if (all.outcome == search::Outcome::TooCostly)
    return 0;
  check(all.outcome == (all.matches.empty() ? search::Outcome::NotFound : search::Outcome::Found),
        "the outcome says whether anything matched");

  const search::Replacement replacement(QStringLiteral("<\\0\\1>"), options.regex);
  qsizetype end = 0;
  qsizetype lastEmpty = -1;
  for (const search::Match& m : all.matches) {
    check(m.from() >= end && m.from() <= m.to() && m.to() <= text.size(),
          "matches lie in the text, in order, without overlap");
    check(!(m.length() == 0 && m.from() == lastEmpty), "no two empty matches at one place");
    lastEmpty = m.length() == 0 ? m.from() : -1;
    end = m.to();
    for (qsizetype i = m.from(); i < m.to(); ++i) {
      if (cp932::isEscape(text[i].unicode()))
        check(pattern.contains(text[i]), "a raw byte is matched only by itself");
    }
    if (!options.regex) {
      const Qt::CaseSensitivity cs =
          options.caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
      check(folded(QStringView(text).mid(m.from(), m.length()), options.ignoreWidth)
                    .compare(folded(pattern, options.ignoreWidth), cs) == 0,
            "a plain match is the pattern, folded alike");
    }
    (void)replacement.expand(m, text);
  }
  if (!all.matches.empty()) {
    const search::Result first = searcher.findNext(haystack, 0, QDeadlineTimer(200));
    if (first.outcome != search::Outcome::TooCostly)
      check(first.outcome == search::Outcome::Found &&
                first.match.from() == all.matches[0].from() &&
                first.match.to() == all.matches[0].to(),
            "the first match is what a search from the start finds");
  }
  return 0;
}
