#include "search/searcher.h"

#include "format/cp932.h"
#include "search/haystack.h"
#include "search/patternfold.h"
#include "search/widthfold.h"

#include <algorithm>
#include <QElapsedTimer>

namespace qm::search {

namespace {

// A regular expression searches a window of the text at a time, so that the
// deadline is looked at between pieces of bounded work: each starting point
// costs at most the engine's own match limit (some tens of milliseconds),
// and a window holds few of them until calls prove quick. It starts small
// and doubles while calls are quick.
constexpr qsizetype kFirstWindow = 16;
constexpr qsizetype kSmallestWindow = 1;
constexpr qsizetype kLargestWindow = qsizetype(1) << 26;
constexpr qint64 kQuickCallMs = 5;
constexpr qint64 kSlowCallMs = 50;

// The engine's (PCRE2's) usual complaints in Japanese; a rarer one stays
// in the engine's English.
QString inJapanese(const QString& error) {
  static const struct {
    const char* english;
    const char* japanese;
  } kErrors[] = {
      {"missing closing parenthesis", "閉じかっこ ) がありません"},
      {"unmatched closing parenthesis", "閉じかっこ ) に対応する開きかっこ ( がありません"},
      {"missing terminating ] for character class", "文字クラスの閉じかっこ ] がありません"},
      {"quantifier does not follow a repeatable item",
       "繰り返しの記号の前に繰り返せるものがありません"},
      {"\\ at end of pattern", "パターンが \\ で終わっています"},
      {"range out of order in character class", "文字クラスの範囲の順序が逆です"},
      {"numbers out of order in {} quantifier", "{} の中の数の順序が逆です"},
      {"number too big in {} quantifier", "{} の中の数が大きすぎます"},
      {"reference to non-existent subpattern", "存在しないグループを参照しています"},
      {"lookbehind assertion is not fixed length", "後読みの長さが一定ではありません"},
      {"unrecognized character follows \\", "\\ の後の文字は使えません"},
      {"unrecognized character after (? or (?-", "(? の後の文字は使えません"},
      {"missing ) after (?# comment", "コメント (?# の閉じかっこ ) がありません"},
  };
  for (const auto& known : kErrors) {
    if (error == QLatin1String(known.english))
      return QString::fromUtf8(known.japanese);
  }
  return error;
}

QString regexError(const QRegularExpression& regex) {
  return QStringLiteral("正規表現が正しくありません（%1 文字目）: %2")
      .arg(regex.patternErrorOffset() + 1)
      .arg(inJapanese(regex.errorString()));
}

} // namespace

Searcher::Searcher(const QString& pattern, const Options& options)
    : m_pattern(pattern), m_options(options) {
  for (const QChar c : pattern) {
    if (cp932::isEscape(c.unicode()))
      m_namedEscapes.push_back(c.unicode());
  }
  if (!options.regex) {
    if (options.ignoreWidth)
      foldInto(pattern, m_needle, nullptr);
    else
      m_needle = pattern;
    return;
  }
  if (pattern.isEmpty())
    return;
  QRegularExpression::PatternOptions flags =
      QRegularExpression::MultilineOption | QRegularExpression::UseUnicodePropertiesOption;
  if (!options.caseSensitive)
    flags |= QRegularExpression::CaseInsensitiveOption;
  m_regex = QRegularExpression(options.ignoreWidth ? foldPatternWidths(pattern) : pattern, flags);
  if (m_regex.isValid())
    return;
  // The error's place in the pattern as the user wrote it, where that is
  // where the error is.
  const QRegularExpression unfolded(pattern, flags);
  m_error = regexError(unfolded.isValid() ? m_regex : unfolded);
}

int Searcher::captureCount() const {
  return m_options.regex && isUsable() ? m_regex.captureCount() : 0;
}

bool Searcher::namesEscape(char16_t c) const {
  return std::find(m_namedEscapes.begin(), m_namedEscapes.end(), c) != m_namedEscapes.end();
}

Match Searcher::toTextMatch(const Haystack& haystack,
                            std::vector<std::pair<qsizetype, qsizetype>> at) const {
  const bool folded = m_options.ignoreWidth;
  for (auto& [from, to] : at) {
    if (from < 0)
      continue;
    from = haystack.toText(folded, from);
    to = haystack.toText(folded, to);
  }
  return Match{std::move(at)};
}

Result Searcher::findNext(const Haystack& haystack, qsizetype from, const QDeadlineTimer& deadline,
                          qsizetype startLimit) const {
  if (!isUsable())
    return {};
  const bool folded = m_options.ignoreWidth;
  const QStringView searched = haystack.searched(folded);
  const qsizetype start =
      haystack.toSearched(folded, qBound<qsizetype>(0, from, haystack.text().size()));
  const qsizetype limit =
      startLimit < 0 ? searched.size() + 1 : haystack.toSearched(folded, startLimit);
  if (m_options.regex)
    return regexForward(haystack, start, limit, deadline);
  const Qt::CaseSensitivity cs = m_options.caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
  const qsizetype at = searched.indexOf(m_needle, start, cs);
  if (at < 0 || at >= limit)
    return {};
  return {Outcome::Found, toTextMatch(haystack, {{at, at + m_needle.size()}})};
}

Result Searcher::regexForward(const Haystack& haystack, qsizetype from, qsizetype startLimit,
                              const QDeadlineTimer& deadline) const {
  const bool folded = m_options.ignoreWidth;
  const QStringView subject = haystack.regexSubject(folded);
  const qsizetype n = subject.size();
  const std::vector<qsizetype>& escapes = haystack.escapes(folded);
  auto escape = std::lower_bound(escapes.begin(), escapes.end(), from);
  qsizetype pos = from;
  qsizetype window = kFirstWindow;
  while (pos <= n && pos < startLimit) {
    // A match lies between two raw bytes the pattern does not name.
    while (escape != escapes.end() && (*escape < pos || namesEscape(subject[*escape].unicode())))
      ++escape;
    const qsizetype segmentEnd = escape == escapes.end() ? n : *escape;
    const qsizetype end = std::min(segmentEnd, pos + window);
    const bool whole = end == segmentEnd;
    // Short of the segment's end, a match that might read on past the
    // window comes back as partial, and the window grows.
    QElapsedTimer timer;
    timer.start();
    const QRegularExpressionMatch m = m_regex.match(
        subject.first(end), pos,
        whole ? QRegularExpression::NormalMatch : QRegularExpression::PartialPreferFirstMatch,
        QRegularExpression::DontCheckSubjectStringMatchOption);
    const qint64 took = timer.elapsed();
    // An engine error (the match limit, the stack limit) is no answer.
    if (!m.isValid())
      return {Outcome::TooCostly, {}};
    if (m.hasMatch()) {
      if (m.capturedStart() >= startLimit)
        return {};
      std::vector<std::pair<qsizetype, qsizetype>> at;
      for (int k = 0; k <= m_regex.captureCount(); ++k)
        at.emplace_back(m.capturedStart(k), m.capturedEnd(k));
      return {Outcome::Found, toTextMatch(haystack, std::move(at))};
    }
    if (deadline.hasExpired())
      return {Outcome::TooCostly, {}};
    if (took < kQuickCallMs)
      window = std::min(window * 2, kLargestWindow);
    else if (took > kSlowCallMs)
      window = std::max(window / 2, kSmallestWindow);
    if (m.hasPartialMatch()) {
      pos = std::max(pos, m.capturedStart());
      window = std::max(window, (end - pos) * 2);
      continue;
    }
    if (!whole) {
      pos = end;
    } else if (segmentEnd < n) {
      pos = segmentEnd + 1;
    } else {
      break;
    }
  }
  return {};
}

Result Searcher::findPrevious(const Haystack& haystack, qsizetype before,
                              const QDeadlineTimer& deadline) const {
  if (!isUsable() || before <= 0)
    return {};
  const bool folded = m_options.ignoreWidth;
  const qsizetype limit =
      haystack.toSearched(folded, qMin<qsizetype>(before, haystack.text().size()));
  if (!m_options.regex) {
    const Qt::CaseSensitivity cs =
        m_options.caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
    if (limit <= 0)
      return {};
    const qsizetype at = haystack.searched(folded).lastIndexOf(m_needle, limit - 1, cs);
    if (at < 0)
      return {};
    return {Outcome::Found, toTextMatch(haystack, {{at, at + m_needle.size()}})};
  }
  // Windows reaching further and further back, each searched forward for
  // the last match that starts in it.
  qsizetype hi = limit;
  qsizetype span = kFirstWindow;
  while (hi > 0) {
    const qsizetype lo = std::max<qsizetype>(0, hi - span);
    Result last;
    qsizetype pos = lo;
    for (;;) {
      Result r = regexForward(haystack, pos, hi, deadline);
      if (r.outcome == Outcome::TooCostly)
        return r;
      if (r.outcome == Outcome::NotFound)
        break;
      const qsizetype start = haystack.toSearched(folded, r.match.from());
      const qsizetype end = haystack.toSearched(folded, r.match.to());
      last = std::move(r);
      pos = end > start ? end : start + 1;
    }
    if (last.outcome == Outcome::Found)
      return last;
    hi = lo;
    span *= 2;
  }
  return {};
}

AllResult Searcher::findAll(const Haystack& haystack, const QDeadlineTimer& deadline) const {
  AllResult all;
  if (!isUsable())
    return all;
  const qsizetype n = haystack.text().size();
  qsizetype pos = 0;
  qsizetype emptyAt = -1;
  while (pos <= n) {
    Result r = findNext(haystack, pos, deadline);
    if (r.outcome == Outcome::TooCostly) {
      all.outcome = Outcome::TooCostly;
      all.matches.clear();
      return all;
    }
    if (r.outcome == Outcome::NotFound)
      break;
    if (r.match.length() == 0 && r.match.from() == emptyAt) {
      // Where an empty match was taken, the next must start further on.
      pos = r.match.from() + 1;
      continue;
    }
    emptyAt = r.match.length() == 0 ? r.match.from() : -1;
    pos = r.match.to();
    // Ascending and none overlapping, as replacing them all at once needs.
    Q_ASSERT(all.matches.empty() || all.matches.back().to() <= r.match.from());
    all.matches.push_back(std::move(r.match));
  }
  all.outcome = all.matches.empty() ? Outcome::NotFound : Outcome::Found;
  return all;
}

} // namespace qm::search
