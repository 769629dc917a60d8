#pragma once

#include <QDeadlineTimer>
#include <QRegularExpression>
#include <QString>
#include <utility>
#include <vector>

namespace qm::search {

class Haystack;

struct Options {
  bool caseSensitive = false;
  // Full-width and half-width forms match their ordinary counterparts.
  bool ignoreWidth = false;
  bool regex = false;
};

// A match, in indices into the text searched: captures[0] is the whole
// match, captures[k] the k-th group ({-1, -1} when it took no part).
struct Match {
  std::vector<std::pair<qsizetype, qsizetype>> captures;

  bool found() const { return !captures.empty(); }
  qsizetype from() const { return captures.front().first; }
  qsizetype to() const { return captures.front().second; }
  qsizetype length() const { return to() - from(); }
};

enum class Outcome {
  Found,
  NotFound,
  // The regular expression took more work than a search may: it backtracks
  // without end, or the search ran out of time.
  TooCostly,
};

struct Result {
  Outcome outcome = Outcome::NotFound;
  Match match;
};

struct AllResult {
  Outcome outcome = Outcome::NotFound;
  std::vector<Match> matches; // ascending, none overlapping
};

// What to look for and how, ready to search any text.
//
// A plain search matches the text as typed; a regular expression is Perl's
// kind (QRegularExpression), with ^ and $ at every line's start and end and
// Unicode's classes for \w, \d and the like. Case folds by Unicode's simple
// case folding; widths as widthfold.h says. A raw byte carried from a file
// (an escape character) is matched only by itself: no class, dot or fold
// takes one in, and a match never spans one the pattern does not name.
class Searcher {
public:
  Searcher(const QString& pattern, const Options& options);

  const Options& options() const { return m_options; }
  // Nothing to look for: the pattern is empty.
  bool isEmpty() const { return m_pattern.isEmpty(); }
  // What is wrong with the regular expression; empty when nothing is.
  QString error() const { return m_error; }
  bool isUsable() const { return !isEmpty() && m_error.isEmpty(); }
  // The regular expression's capturing groups; 0 for a plain search.
  int captureCount() const;

  // The first match that starts at `from` or later (and before
  // `startLimit`, when that is not negative).
  Result findNext(const Haystack& haystack, qsizetype from, const QDeadlineTimer& deadline,
                  qsizetype startLimit = -1) const;
  // The match that starts last before `before`.
  Result findPrevious(const Haystack& haystack, qsizetype before,
                      const QDeadlineTimer& deadline) const;
  // Every match from the start, each search going on where the last match
  // ended; an empty match never follows another at the same place.
  AllResult findAll(const Haystack& haystack, const QDeadlineTimer& deadline) const;

private:
  Result regexForward(const Haystack& haystack, qsizetype from, qsizetype startLimit,
                      const QDeadlineTimer& deadline) const;
  Match toTextMatch(const Haystack& haystack,
                    std::vector<std::pair<qsizetype, qsizetype>> at) const;
  bool namesEscape(char16_t c) const;

  QString m_pattern;
  Options m_options;
  QString m_needle; // plain: the pattern, folded when widths are set aside
  QRegularExpression m_regex;
  QString m_error;
  std::vector<char16_t> m_namedEscapes; // escape characters in the pattern
};

} // namespace qm::search
