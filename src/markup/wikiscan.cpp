#include "markup/wikiscan.h"

#include <QtGlobal>
#include <algorithm>
#include <array>

namespace qm::markup {

namespace {

// Deeper than any article nests: a mark beyond is read as text, so that a
// state stays small whatever the text.
constexpr qsizetype kMaxDepth = 32;

// What a frame of the state is open for.
enum Kind : quint8 {
  Template = 1,
  Parameter,
  Link,
  FileLink,
  CategoryLink,
  Ref,
  Table,
  // Read as they stand: only their own end is looked for in them.
  Comment,
  Nowiki,
  Pre,
  Math,
  SyntaxHighlight,
  Source,
};

// Where in a template or a link the text is.
enum Part : quint8 {
  NamePart = 0,  // a template's name, a link's target
  KeyPart = 1,   // a parameter's name (before its =), a link's label
  ValuePart = 2, // a parameter's value
};

constexpr quint8 kBold = 1;
constexpr quint8 kItalic = 2;

quint8 frame(Kind kind, Part part = NamePart) { return quint8(kind | (part << 4)); }
Kind kindOf(char byte) { return Kind(quint8(byte) & 0x0f); }
Part partOf(char byte) { return Part(quint8(byte) >> 4); }
bool isVerbatim(Kind kind) { return kind >= Comment; }
bool isLink(Kind kind) { return kind == Link || kind == FileLink || kind == CategoryLink; }

bool isAsciiLetter(QChar c) {
  return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}
bool isAsciiDigit(QChar c) { return c >= u'0' && c <= u'9'; }
bool isHexDigit(QChar c) {
  return isAsciiDigit(c) || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}
bool isSpace(QChar c) { return c == u' ' || c == u'\t'; }

// Whether `word` stands in `text` at `at`. QStringView::startsWith is a call
// into Qt for every look; the scanner's looks are at a few characters.
bool startsWithAt(QStringView text, qsizetype at, QStringView word) {
  if (text.size() - at < word.size())
    return false;
  for (qsizetype k = 0; k < word.size(); ++k) {
    if (text[at + k] != word[k])
      return false;
  }
  return true;
}

// ASCII letters in either case; every other character only as itself.
bool startsWithNoCase(QStringView text, qsizetype at, QStringView word) {
  if (text.size() - at < word.size())
    return false;
  for (qsizetype k = 0; k < word.size(); ++k) {
    const QChar a = text[at + k];
    const QChar b = word[k];
    if (a != b && !(isAsciiLetter(a) && isAsciiLetter(b) && (a.unicode() | 0x20) == (b.unicode() | 0x20)))
      return false;
  }
  return true;
}
bool equalsNoCase(QStringView text, QStringView word) {
  return text.size() == word.size() && startsWithNoCase(text, 0, word);
}

// A stack of at most kMaxDepth items, in place.
template <typename T> class Stack {
public:
  void append(const T& item) {
    Q_ASSERT(m_size < kMaxDepth);
    m_items[size_t(m_size++)] = item;
  }
  void removeLast() { --m_size; }
  bool isEmpty() const { return m_size == 0; }
  qsizetype size() const { return m_size; }
  T& back() { return m_items[size_t(m_size - 1)]; }
  T back() const { return m_items[size_t(m_size - 1)]; }
  T& operator[](qsizetype k) { return m_items[size_t(k)]; }
  const T* begin() const { return m_items.data(); }
  const T* end() const { return m_items.data() + m_size; }

private:
  std::array<T, kMaxDepth> m_items{};
  qsizetype m_size = 0;
};

// The characters the inline scan stops at; every other one is plain text.
using Specials = std::array<bool, 128>;
constexpr Specials specials(std::initializer_list<char> chars) {
  Specials special{};
  for (char c : chars)
    special[size_t(c)] = true;
  return special;
}
constexpr Specials kSpecial =
    specials({'<', '[', ']', '{', '}', '|', '=', '!', '\'', '~', '_', '&', ':'});
// Where only the state at the end is asked for: the marks that only style
// (signatures, magic words, references, addresses, table cells) are passed
// over, and so are quotes when the text ends a line, which ends bold and
// italic text.
constexpr Specials kStateSpecial = specials({'<', '[', ']', '{', '}', '|', '=', '\''});
constexpr Specials kStateSpecialNoQuotes = specials({'<', '[', ']', '{', '}', '|', '='});

struct VerbatimTag {
  QStringView name;
  Kind kind;
};
constexpr VerbatimTag kVerbatimTags[] = {
    {u"nowiki", Nowiki}, {u"pre", Pre}, {u"math", Math},
    {u"syntaxhighlight", SyntaxHighlight}, {u"source", Source},
};
QStringView tagName(Kind kind) {
  for (const auto& tag : kVerbatimTags)
    if (tag.kind == kind)
      return tag.name;
  return u"ref";
}

// Magic words a page may carry, as MediaWiki and Japanese Wikipedia spell
// them (the Japanese aliases among them).
constexpr QStringView kMagicWords[] = {
    u"TOC", u"NOTOC", u"FORCETOC", u"NOEDITSECTION", u"NEWSECTIONLINK",
    u"NONEWSECTIONLINK", u"NOGALLERY", u"HIDDENCAT", u"INDEX", u"NOINDEX",
    u"STATICREDIRECT", u"NOTITLECONVERT", u"NOCONTENTCONVERT", u"DISAMBIG",
    u"目次", u"目次非表示", u"目次強制", u"節編集無効",
};

constexpr QStringView kFilePrefixes[] = {u"ファイル:", u"画像:", u"File:", u"Image:"};
constexpr QStringView kCategoryPrefixes[] = {u"Category:", u"カテゴリ:"};

class Scanner {
public:
  // Only the styles whose bits are set in `wanted` go to `spans`.
  Scanner(QStringView text, const State& in, std::vector<Span>* spans, quint32 wanted = ~0u)
      : m_text(text), m_spans(spans), m_wanted(wanted) {
    for (char byte : in.frames) {
      if (m_frames.size() == kMaxDepth)
        break;
      m_frames.append(byte);
      m_opened.append(Opened{});
      m_region.append(-1);
    }
    m_lowest = int(m_frames.size());
    m_emphasis = in.emphasis;
  }

  Scan run(Bounds bounds) {
    m_special = m_spans ? &kSpecial : bounds.endsLine ? &kStateSpecialNoQuotes : &kStateSpecial;
    // Where each kind of line break comes next, found by Qt's vector search
    // and kept until passed: a pass over the text for each kind, not a
    // look at every character for all three.
    qsizetype next[3] = {-1, -1, -1};
    const QChar breaks[3] = {u'\n', u'\u2028', u'\u2029'};
    qsizetype from = 0;
    for (;;) {
      qsizetype end = m_text.size();
      for (int k = 0; k < 3; ++k) {
        if (next[k] < from) {
          next[k] = m_text.indexOf(breaks[k], from);
          if (next[k] < 0)
            next[k] = m_text.size();
        }
        end = std::min(end, next[k]);
      }
      const bool last = end == m_text.size();
      line(from, end, from > 0 || bounds.startsLine, !last || bounds.endsLine);
      if (last)
        break;
      from = end + 1;
    }
    Scan result;
    result.end.frames = QByteArray(m_frames.begin(), m_frames.size());
    result.end.emphasis = m_emphasis;
    result.lowest = m_lowest;
    for (int depth = 0; depth < int(m_frames.size()); ++depth)
      if (m_opened[size_t(depth)].length > 0)
        result.open.push_back({m_opened[size_t(depth)].from, m_opened[size_t(depth)].length, depth});
    return result;
  }

private:
  struct Opened {
    qsizetype from = 0;
    qsizetype length = 0; // 0: opened before this text
  };

  Kind top() const { return m_frames.isEmpty() ? Kind(0) : kindOf(m_frames.back()); }
  Part topPart() const { return m_frames.isEmpty() ? NamePart : partOf(m_frames.back()); }

  bool wanted(Style style) const { return m_spans && (m_wanted >> int(style) & 1u); }
  void emit(qsizetype from, qsizetype to, Style style, quint8 level = 0) {
    if (wanted(style) && to > from)
      m_spans->push_back({from, to - from, style, level});
  }
  void unbalanced(qsizetype from, qsizetype length) { emit(from, from + length, Style::Unbalanced); }

  // A stretch whose end is not known yet: its place in the list is kept, so
  // that what is found inside it comes later and says more.
  int startStretch(qsizetype from, Style style) {
    if (!wanted(style))
      return -1;
    m_spans->push_back({from, 0, style, 0});
    return int(m_spans->size()) - 1;
  }
  void endStretch(int& index, qsizetype to) {
    if (index >= 0) {
      Span& span = (*m_spans)[size_t(index)];
      span.length = to - span.from;
    }
    index = -1;
  }

  // The stretch style of the part of the frame at `depth`, if it has one.
  static bool regionStyle(char byte, Style* style) {
    switch (kindOf(byte)) {
    case Template:
      if (partOf(byte) == ValuePart)
        return false;
      *style = partOf(byte) == NamePart ? Style::TemplateName : Style::ParameterName;
      return true;
    case Parameter:
      *style = Style::Parameter;
      return partOf(byte) == NamePart;
    case Link:
      *style = partOf(byte) == NamePart ? Style::LinkTarget : Style::LinkLabel;
      return true;
    case FileLink:
    case CategoryLink:
      *style = partOf(byte) == NamePart
                   ? (kindOf(byte) == FileLink ? Style::FileTarget : Style::CategoryTarget)
                   : Style::LinkLabel;
      return true;
    default:
      return false;
    }
  }
  void openRegion(int depth, qsizetype at) {
    Style style;
    if (regionStyle(m_frames[depth], &style))
      m_region[size_t(depth)] = startStretch(at, style);
  }
  void closeRegion(int depth, qsizetype at) { endStretch(m_region[size_t(depth)], at); }

  void push(Kind kind, qsizetype from, qsizetype length, qsizetype regionAt) {
    if (m_frames.size() >= kMaxDepth)
      return;
    m_frames.append(char(frame(kind)));
    m_opened.append({from, length});
    m_region.append(-1);
    openRegion(int(m_frames.size()) - 1, regionAt);
  }
  void pop(qsizetype at) {
    const int depth = int(m_frames.size()) - 1;
    closeRegion(depth, at);
    m_frames.removeLast();
    m_opened.removeLast();
    m_region.removeLast();
    m_lowest = std::min(m_lowest, int(m_frames.size()));
  }
  // Moves the innermost frame on to `part`: the part before ends at `end`,
  // the new one starts at `start`.
  void setPart(Part part, qsizetype end, qsizetype start) {
    const int depth = int(m_frames.size()) - 1;
    closeRegion(depth, end);
    m_frames[depth] = char(frame(top(), part));
    openRegion(depth, start);
  }
  // Drops the innermost frame, which has no partner: its opening says so,
  // when it lies in this text.
  void dropUnbalanced(qsizetype at) {
    const Opened opened = m_opened.back();
    pop(at);
    if (opened.length > 0)
      unbalanced(opened.from, opened.length);
  }
  bool hasFrame(Kind kind) const {
    for (char byte : m_frames)
      if (kindOf(byte) == kind)
        return true;
    return false;
  }

  void line(qsizetype from, qsizetype end, bool startsLine, bool endsLine) {
    m_closeBracket = {};
    m_closeAngle = {};
    for (int depth = 0; depth < int(m_frames.size()); ++depth)
      openRegion(depth, from);
    if (m_emphasis & kBold)
      m_boldSpan = startStretch(from, Style::Bold);
    if (m_emphasis & kItalic)
      m_italicSpan = startStretch(from, Style::Italic);

    qsizetype at = from;
    if (startsLine && !isVerbatim(top()))
      at = lineStart(from, end, endsLine);
    inline_(at, end);

    if (endsLine) {
      endEmphasis(end);
      // A link never runs on to the next line.
      while (isLink(top()))
        dropUnbalanced(end);
    }
    endStretch(m_boldSpan, end);
    endStretch(m_italicSpan, end);
    for (int depth = 0; depth < int(m_frames.size()); ++depth)
      closeRegion(depth, end);
  }

  // The marks only a line's start has; returns where the rest begins.
  qsizetype lineStart(qsizetype from, qsizetype end, bool endsLine) {
    const QStringView line = m_text.mid(from, end - from);
    if (endsLine && m_spans && line.startsWith(u'=')) {
      if (const int level = headingLevel(line))
        emit(from, end, Style::Heading, quint8(level));
    }
    if (line.startsWith(u'#')) {
      for (QStringView word : {QStringView(u"#REDIRECT"), QStringView(u"#転送")}) {
        if (startsWithNoCase(line, 0, word)) {
          qsizetype after = word.size();
          while (after < line.size() && isSpace(line[after]))
            ++after;
          if (startsWithAt(line, after, u"[[")) {
            emit(from, from + word.size(), Style::Redirect);
            return from + word.size();
          }
        }
      }
    }
    // Tables: {| may follow indentation; the rest stands first in a row.
    qsizetype at = 0;
    while (at < line.size() && (line[at] == u':' || isSpace(line[at])))
      ++at;
    if (startsWithAt(line, at, u"{|")) {
      if (at > 0)
        emit(from, from + at, Style::ListMark);
      emit(from + at, from + at + 2, Style::TableMark);
      push(Table, from + at, 2, from + at + 2);
      return from + at + 2;
    }
    if (top() == Table) {
      for (QStringView mark : {QStringView(u"|}"), QStringView(u"|-"), QStringView(u"|+")}) {
        if (line.startsWith(mark)) {
          emit(from, from + 2, Style::TableMark);
          if (mark == u"|}")
            pop(from + 2);
          return from + 2;
        }
      }
      if (line.startsWith(u'|') || line.startsWith(u'!')) {
        emit(from, from + 1, Style::TableMark);
        return from + 1;
      }
    } else if (startsWithAt(line, 0, u"|}") && m_frames.isEmpty()) {
      unbalanced(from, 2);
      return from + 2;
    }
    qsizetype marks = 0;
    while (marks < line.size() && (line[marks] == u'*' || line[marks] == u'#' ||
                                   line[marks] == u':' || line[marks] == u';'))
      ++marks;
    if (marks > 0)
      emit(from, from + marks, Style::ListMark);
    return from + marks;
  }

  void inline_(qsizetype at, qsizetype end) {
    while (at < end) {
      if (isVerbatim(top())) {
        at = verbatim(at, end);
        continue;
      }
      // Most of a text is plain: passed over without a look at the state.
      // Every character beyond ASCII is looked up as DEL, which is none, so
      // that the loop has no branch on which kind it is.
      const char16_t* chars = m_text.utf16();
      const bool* special = m_special->data();
      static_assert(std::tuple_size_v<Specials> == 128);
      while (at < end && !special[std::min<unsigned>(chars[at], 127u)])
        ++at;
      if (at < end)
        at = mark(at, end);
    }
  }

  // Inside a comment or a tag read as it stands: up to its end.
  qsizetype verbatim(qsizetype at, qsizetype end) {
    const Kind kind = top();
    const QStringView line = m_text.mid(at, end - at);
    if (kind == Comment) {
      const qsizetype close = line.indexOf(u"-->");
      const qsizetype to = close < 0 ? end : at + close + 3;
      emit(at, to, Style::Comment);
      if (close >= 0)
        pop(to);
      return to;
    }
    const QStringView name = tagName(kind);
    for (qsizetype close = line.indexOf(u"</"); close >= 0; close = line.indexOf(u"</", close + 2)) {
      if (!startsWithNoCase(line, close + 2, name))
        continue;
      qsizetype after = close + 2 + name.size();
      while (after < line.size() && isSpace(line[after]))
        ++after;
      if (after < line.size() && line[after] == u'>') {
        emit(at, at + close, Style::Verbatim);
        emit(at + close, at + after + 1, Style::Tag);
        pop(at + after + 1);
        return at + after + 1;
      }
    }
    emit(at, end, Style::Verbatim);
    return end;
  }

  // A special character at `at`; returns where scanning goes on.
  qsizetype mark(qsizetype at, qsizetype end) {
    const QStringView rest = m_text.mid(at, end - at);
    switch (rest[0].unicode()) {
    case u'<':
      return angle(at, end);
    case u'[':
      if (startsWithAt(rest, 0, u"[["))
        return openLink(at, end);
      return externalLink(at, end);
    case u']':
      if (startsWithAt(rest, 0, u"]]")) {
        if (isLink(top())) {
          emit(at, at + 2, Style::LinkBracket);
          pop(at);
        } else {
          unbalanced(at, 2);
        }
        return at + 2;
      }
      return at + 1;
    case u'{':
      return openBraces(at, end);
    case u'}':
      return closeBraces(at, end);
    case u'|':
      return pipe(at, end);
    case u'=':
      if (top() == Template && topPart() == KeyPart) {
        setPart(ValuePart, at, at + 1);
        emit(at, at + 1, Style::TemplatePipe);
      }
      return at + 1;
    case u'!':
      if (top() == Table && startsWithAt(rest, 0, u"!!")) {
        emit(at, at + 2, Style::TableMark);
        return at + 2;
      }
      return at + 1;
    case u'\'':
      return quotes(at, end);
    case u'~': {
      const qsizetype n = runOf(u'~', at, end);
      if (n >= 3 && n <= 5)
        emit(at, at + n, Style::Signature);
      return at + n;
    }
    case u'_':
      return magicWord(at, end);
    case u'&':
      return characterRef(at, end);
    case u':':
      return bareUrl(at, end);
    default:
      return at + 1;
    }
  }

  qsizetype angle(qsizetype at, qsizetype end) {
    const QStringView rest = m_text.mid(at, end - at);
    if (startsWithAt(rest, 0, u"<!--")) {
      push(Comment, at, 4, at);
      emit(at, at + 4, Style::Comment);
      return at + 4;
    }
    const bool closing = rest.size() > 1 && rest[1] == u'/';
    qsizetype n = closing ? 2 : 1;
    if (n >= rest.size() || !isAsciiLetter(rest[n]))
      return at + 1;
    const qsizetype nameFrom = n;
    while (n < rest.size() && (isAsciiLetter(rest[n]) || isAsciiDigit(rest[n])))
      ++n;
    const QStringView name = rest.mid(nameFrom, n - nameFrom);
    const qsizetype found = nextOnLine(m_closeAngle, u'>', at + n, end);
    if (found < 0)
      return at + 1;
    const qsizetype gt = found - at;
    // A tag's name ends at a space, a slash or its end.
    if (n < rest.size() && !isSpace(rest[n]) && rest[n] != u'/' && rest[n] != u'>')
      return at + 1;
    const qsizetype to = at + gt + 1;
    const bool selfClosing = gt > 0 && rest[gt - 1] == u'/';
    emit(at, to, Style::Tag);
    Kind kind = Kind(0);
    if (equalsNoCase(name, u"ref"))
      kind = Ref;
    for (const auto& tag : kVerbatimTags)
      if (equalsNoCase(name, tag.name))
        kind = tag.kind;
    if (kind == Kind(0) || selfClosing)
      return to;
    if (!closing) {
      push(kind, at, to - at, to);
    } else if (top() == kind) {
      pop(at);
    } else {
      unbalanced(at, to - at);
    }
    return to;
  }

  qsizetype openLink(qsizetype at, qsizetype end) {
    qsizetype target = at + 2;
    while (target < end && isSpace(m_text[target]))
      ++target;
    if (target < end && m_text[target] == u':')
      ++target;
    Kind kind = Link;
    // Most links name an article: the prefixes' first letters rule them out.
    char16_t first = target < end ? m_text[target].unicode() : 0;
    if (first < 0x80)
      first |= 0x20;
    if (first == u'f' || first == u'i' || first == u'c' || first == u'フ' || first == u'画' ||
        first == u'カ') {
      for (QStringView prefix : kFilePrefixes)
        if (startsWithNoCase(m_text, target, prefix))
          kind = FileLink;
      for (QStringView prefix : kCategoryPrefixes)
        if (startsWithNoCase(m_text, target, prefix))
          kind = CategoryLink;
    }
    emit(at, at + 2, Style::LinkBracket);
    push(kind, at, 2, at + 2);
    return at + 2;
  }

  // [url label]: only with a known scheme and its ] on the same line.
  qsizetype externalLink(qsizetype at, qsizetype end) {
    const qsizetype url = at + 1;
    const qsizetype schemeEnd = schemeLength(url, end);
    if (schemeEnd == 0)
      return at + 1;
    const qsizetype to = nextOnLine(m_closeBracket, u']', at, end);
    if (to < 0)
      return at + 1;
    qsizetype urlEnd = url;
    while (urlEnd < to && !isSpace(m_text[urlEnd]))
      ++urlEnd;
    emit(at, at + 1, Style::LinkBracket);
    emit(url, urlEnd, Style::ExternalUrl);
    emit(urlEnd, to, Style::ExternalLabel);
    emit(to, to + 1, Style::LinkBracket);
    // Quotes and the like inside the label are still read.
    inline_(urlEnd, to);
    return to + 1;
  }

  // How long the scheme at `at` is ("https://"), 0 when none.
  qsizetype schemeLength(qsizetype at, qsizetype end) const {
    for (QStringView scheme : {QStringView(u"https://"), QStringView(u"http://"),
                               QStringView(u"ftp://"), QStringView(u"//"),
                               QStringView(u"mailto:"), QStringView(u"news:")}) {
      if (end - at > scheme.size() && startsWithNoCase(m_text, at, scheme))
        return scheme.size();
    }
    return 0;
  }

  // A bare address: found at the colon of its scheme.
  qsizetype bareUrl(qsizetype at, qsizetype end) {
    if (isLink(top()) || end - at < 4 || m_text[at + 1] != u'/' || m_text[at + 2] != u'/')
      return at + 1;
    qsizetype from = at;
    while (from > 0 && isAsciiLetter(m_text[from - 1]) && at - from < 5)
      --from;
    const QStringView scheme = m_text.mid(from, at - from);
    if (!equalsNoCase(scheme, u"http") && !equalsNoCase(scheme, u"https") &&
        !equalsNoCase(scheme, u"ftp"))
      return at + 1;
    if (from > 0 && (isAsciiLetter(m_text[from - 1]) || isAsciiDigit(m_text[from - 1])))
      return at + 1;
    // The wiki splits a template's arguments and reads quotes before it
    // looks for addresses: an address ends where those marks are, and so the
    // state after it is the same whether its styles are wanted or not.
    const bool inKey = top() == Template && topPart() == KeyPart;
    qsizetype to = at + 3;
    while (to < end) {
      const QChar c = m_text[to];
      if (c.unicode() <= u' ' || c == u'[' || c == u']' || c == u'<' || c == u'>' ||
          c == u'"' || c == u'{' || c == u'}' || c == u'|' || c == u'\u3000' ||
          (c == u'=' && inKey) || (c == u'\'' && to + 1 < end && m_text[to + 1] == u'\''))
        break;
      ++to;
    }
    emit(from, to, Style::ExternalUrl);
    return to;
  }

  // How many times `c` stands in a row from `at` on.
  qsizetype runOf(QChar c, qsizetype at, qsizetype end) const {
    qsizetype run = 0;
    while (at + run < end && m_text[at + run] == c)
      ++run;
    return run;
  }

  // A run of braces opens templates two at a time and a parameter with its
  // last three ({{{{{ is a parameter inside a template); every template's
  // name starts after the run. ({| opens a table only at a line's start.)
  qsizetype openBraces(qsizetype at, qsizetype end) {
    qsizetype run = runOf(u'{', at, end);
    const qsizetype names = at + run;
    qsizetype pos = at;
    for (; run >= 2 && run != 3; pos += 2, run -= 2) {
      emit(pos, pos + 2, Style::TemplateBracket);
      push(Template, pos, 2, names);
    }
    if (run == 3) {
      push(Parameter, pos, 3, pos);
      emit(pos, pos + 3, Style::Parameter);
      return pos + 3;
    }
    return pos + run;
  }

  qsizetype closeBraces(qsizetype at, qsizetype end) {
    qsizetype run = runOf(u'}', at, end);
    qsizetype pos = at;
    while (run >= 2) {
      // A link left open inside a template ends with it.
      while (isLink(top()) && (hasFrame(Template) || hasFrame(Parameter)))
        dropUnbalanced(pos);
      if (top() == Parameter && run >= 3) {
        pop(pos);
        emit(pos, pos + 3, Style::Parameter);
        pos += 3;
        run -= 3;
      } else if (top() == Template) {
        pop(pos);
        emit(pos, pos + 2, Style::TemplateBracket);
        pos += 2;
        run -= 2;
      } else {
        unbalanced(pos, run);
        return pos + run;
      }
    }
    return pos + run;
  }

  qsizetype pipe(qsizetype at, qsizetype end) {
    switch (top()) {
    case Template:
      setPart(hasKey(at + 1, end) ? KeyPart : ValuePart, at, at + 1);
      emit(at, at + 1, Style::TemplatePipe);
      return at + 1;
    case Parameter:
      setPart(ValuePart, at, at + 1);
      emit(at, at + 1, Style::TemplatePipe);
      return at + 1;
    case Link:
    case FileLink:
    case CategoryLink:
      setPart(KeyPart, at, at + 1);
      emit(at, at + 1, Style::LinkBracket);
      return at + 1;
    case Table:
      if (at + 1 < end && m_text[at + 1] == u'|') {
        emit(at, at + 2, Style::TableMark);
        return at + 2;
      }
      return at + 1;
    default:
      return at + 1;
    }
  }

  // Whether a template's argument starting at `at` is named: an = comes
  // before anything that would end or nest it.
  bool hasKey(qsizetype at, qsizetype end) const {
    for (; at < end; ++at) {
      switch (m_text[at].unicode()) {
      case u'=':
        return true;
      case u'|': case u'{': case u'}': case u'[': case u']': case u'<':
        return false;
      default:
        break;
      }
    }
    return false;
  }

  // '' italic, ''' bold, ''''' both; of four, the first is text; of more
  // than five, all but the last five.
  qsizetype quotes(qsizetype at, qsizetype end) {
    qsizetype run = runOf(u'\'', at, end);
    if (run < 2)
      return at + run;
    qsizetype from = at;
    if (run == 4) {
      from += 1;
      run = 3;
    } else if (run > 5) {
      from += run - 5;
      run = 5;
    }
    const qsizetype to = from + run;
    emit(from, to, Style::Emphasis);
    if (run == 2 || run == 5)
      toggle(kItalic, m_italicSpan, Style::Italic, from, to);
    if (run == 3 || run == 5)
      toggle(kBold, m_boldSpan, Style::Bold, from, to);
    return to;
  }
  void toggle(quint8 flag, int& span, Style style, qsizetype from, qsizetype to) {
    if (m_emphasis & flag) {
      endStretch(span, from);
      m_emphasis &= quint8(~flag);
    } else {
      span = startStretch(to, style);
      m_emphasis |= flag;
    }
  }
  void endEmphasis(qsizetype at) {
    endStretch(m_boldSpan, at);
    endStretch(m_italicSpan, at);
    m_emphasis = 0;
  }

  qsizetype magicWord(qsizetype at, qsizetype end) {
    const QStringView rest = m_text.mid(at, end - at);
    if (!startsWithAt(rest, 0, u"__"))
      return at + 1;
    for (QStringView word : kMagicWords) {
      if (rest.size() >= word.size() + 4 && rest.mid(2, word.size()) == word &&
          rest.mid(2 + word.size(), 2) == u"__") {
        emit(at, at + word.size() + 4, Style::MagicWord);
        return at + word.size() + 4;
      }
    }
    return at + 2;
  }

  qsizetype characterRef(qsizetype at, qsizetype end) {
    qsizetype n = at + 1;
    if (n < end && m_text[n] == u'#') {
      ++n;
      const bool hex = n < end && (m_text[n] == u'x' || m_text[n] == u'X');
      if (hex)
        ++n;
      const qsizetype digits = n;
      while (n < end && n - digits < 8 && (hex ? isHexDigit(m_text[n]) : isAsciiDigit(m_text[n])))
        ++n;
      if (n == digits)
        return at + 1;
    } else {
      const qsizetype letters = n;
      while (n < end && n - letters < 32 && (isAsciiLetter(m_text[n]) || isAsciiDigit(m_text[n])))
        ++n;
      if (n == letters || !isAsciiLetter(m_text[letters]))
        return at + 1;
    }
    if (n >= end || m_text[n] != u';')
      return at + 1;
    emit(at, n + 1, Style::CharacterRef);
    return n + 1;
  }

  // Where `c` next stands on the line from `at` on (-1: nowhere), the
  // answer kept, so that a line of many openings without their end is read
  // once and not once for each.
  struct Found {
    qsizetype from = -1; // searched from here to the line's end
    qsizetype at = -1;
  };
  qsizetype nextOnLine(Found& found, QChar c, qsizetype at, qsizetype end) const {
    if (found.from < 0 || at < found.from || (found.at >= 0 && found.at < at)) {
      const qsizetype k = m_text.mid(at, end - at).indexOf(c);
      found = {at, k < 0 ? -1 : at + k};
    }
    return found.at;
  }

  QStringView m_text;
  std::vector<Span>* m_spans;
  quint32 m_wanted;
  Found m_closeBracket;
  Found m_closeAngle;
  const Specials* m_special = &kSpecial;
  Stack<char> m_frames;
  Stack<Opened> m_opened;
  Stack<int> m_region;
  int m_lowest;
  quint8 m_emphasis = 0;
  int m_boldSpan = -1;
  int m_italicSpan = -1;
};

} // namespace

int headingLevel(QStringView line, qsizetype* textFrom, qsizetype* textTo) {
  // MediaWiki's Parser::handleHeadings: /^(={1,6})(.+)\1\s*$/ on each line.
  // The same count of equals signs must close the line, so "== a =" is a
  // heading of level 1 whose text is "= a".
  // Comments after the closing signs are not part of the line to it.
  qsizetype end = line.size();
  for (;;) {
    while (end > 0 && (isSpace(line[end - 1]) || line[end - 1] == u'\r'))
      --end;
    if (!line.left(end).endsWith(u"-->"))
      break;
    const qsizetype open = line.left(end - 3).lastIndexOf(u"<!--");
    if (open < 0)
      break;
    end = open;
  }
  qsizetype lead = 0;
  while (lead < end && lead < 6 && line[lead] == u'=')
    ++lead;
  for (qsizetype level = lead; level > 0; --level) {
    if (end < 2 * level + 1)
      continue;
    bool closed = true;
    for (qsizetype k = 0; k < level; ++k)
      closed = closed && line[end - 1 - k] == u'=';
    if (!closed)
      continue;
    qsizetype from = level;
    qsizetype to = end - level;
    while (from < to && isSpace(line[from]))
      ++from;
    while (to > from && isSpace(line[to - 1]))
      --to;
    if (textFrom)
      *textFrom = from;
    if (textTo)
      *textTo = to;
    return int(level);
  }
  return 0;
}

Scan scan(QStringView text, const State& in, Bounds bounds, std::vector<Span>* spans) {
  return Scanner(text, in, spans).run(bounds);
}

Outline outline(QStringView text) {
  return outline(text, Progress{});
}

// Pieces end at line breaks, so that no line is read in two. Frames left
// open by one piece are closed in a later one only by their own closing
// mark (a link, which could end otherwise, never goes on past its line):
// the openings still open are kept across the pieces, innermost last.
Outline outline(QStringView text, const Progress& progress) {
  constexpr qsizetype kPiece = 1 << 20;
  const quint32 wanted = 1u << int(Style::Heading) | 1u << int(Style::Unbalanced);
  Outline result;
  State state;
  std::vector<Opening> open;
  qsizetype from = 0;
  for (;;) {
    qsizetype to = std::min(text.size(), from + kPiece);
    if (to < text.size()) {
      to = text.indexOf(u'\n', to);
      if (to < 0)
        to = text.size();
    }
    const QStringView piece = text.mid(from, to - from);
    std::vector<Span> spans;
    const Scan scanned = Scanner(piece, state, &spans, wanted).run(Bounds{});
    for (Span span : spans) {
      span.from += from;
      if (span.style == Style::Unbalanced) {
        result.unbalanced.push_back(span);
        continue;
      }
      Heading heading;
      heading.level = span.level;
      heading.lineFrom = span.from;
      heading.lineTo = span.from + span.length;
      qsizetype textFrom = 0;
      qsizetype textTo = 0;
      headingLevel(text.mid(span.from, span.length), &textFrom, &textTo);
      heading.textFrom = span.from + textFrom;
      heading.textTo = span.from + textTo;
      result.headings.push_back(heading);
    }
    open.resize(std::min(open.size(), size_t(scanned.lowest)));
    for (Opening opening : scanned.open) {
      opening.from += from;
      open.push_back(opening);
    }
    state = scanned.end;
    if (progress)
      progress(to, text.size());
    if (to >= text.size())
      break;
    from = to + 1;
  }
  for (const Opening& opening : open)
    result.unbalanced.push_back({opening.from, opening.length, Style::Unbalanced, 0});
  std::stable_sort(result.unbalanced.begin(), result.unbalanced.end(),
                   [](const Span& a, const Span& b) { return a.from < b.from; });
  return result;
}

QString shownText(QStringView markup) {
  QString shown;
  qsizetype at = 0;
  const auto skipTo = [&](qsizetype end, qsizetype after) {
    at = end < 0 ? markup.size() : end + after;
  };
  while (at < markup.size()) {
    const QStringView rest = markup.mid(at);
    if (startsWithAt(rest, 0, u"<!--")) {
      skipTo(markup.indexOf(u"-->", at + 4), 3);
    } else if (startsWithNoCase(rest, 0, u"<ref") && rest.size() > 4 &&
               (isSpace(rest[4]) || rest[4] == u'>' || rest[4] == u'/')) {
      const qsizetype gt = markup.indexOf(u'>', at);
      if (gt < 0 || markup[gt - 1] == u'/') {
        skipTo(gt, 1);
      } else {
        const qsizetype close = markup.indexOf(u"</ref", gt, Qt::CaseInsensitive);
        skipTo(close < 0 ? -1 : markup.indexOf(u'>', close), 1);
      }
    } else if (rest.startsWith(u'<') && rest.size() > 1 &&
               (isAsciiLetter(rest[1]) || rest[1] == u'/') && rest.indexOf(u'>') > 0) {
      skipTo(markup.indexOf(u'>', at), 1);
    } else if (startsWithAt(rest, 0, u"[[") && rest.indexOf(u"]]") > 0) {
      const QStringView inner = rest.mid(2, rest.indexOf(u"]]") - 2);
      const qsizetype pipe = inner.indexOf(u'|');
      QStringView label = pipe < 0 ? inner : inner.mid(pipe + 1);
      if (pipe < 0 && label.startsWith(u':'))
        label = label.mid(1);
      shown += shownText(label);
      at += inner.size() + 4;
    } else if (rest.startsWith(u'[') && rest.indexOf(u']') > 0 &&
               (startsWithNoCase(rest, 1, u"http") || startsWithNoCase(rest, 1, u"ftp://") ||
                startsWithAt(rest, 1, u"//"))) {
      const QStringView inner = rest.mid(1, rest.indexOf(u']') - 1);
      const qsizetype space = inner.indexOf(u' ');
      if (space >= 0)
        shown += shownText(inner.mid(space + 1));
      at += inner.size() + 2;
    } else if (startsWithAt(rest, 0, u"''")) {
      while (at < markup.size() && markup[at] == u'\'')
        ++at;
    } else {
      shown += rest[0];
      ++at;
    }
  }
  return shown.simplified();
}

} // namespace qm::markup
