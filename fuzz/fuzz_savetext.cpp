// Saving arbitrary text: the input is read as UTF-16 code units, so lone and
// reversed surrogates, escapes, U+0000 and stray CRs all occur. Some escapes
// get the mark of their byte; other units get marks that mostly do not fit.
//
// Checks that:
// - a mark that does not fit its character changes nothing;
// - a refused save names the first character CP932 cannot hold, with its
//   index into the text and its code point, and that an accepted save is as
//   long as byteWidth says (a line break taking two bytes);
// - with references allowed, a text that saves without them saves the same;
//   any other text is refused exactly at the first character no reference
//   stands for, or saved as a character-by-character model says, references
//   counted and the first one named;
// - with references allowed, every output decodes (as CP932, then with
//   references expanded) to the input text, each of the input's own
//   characters as CP932 gives it back.

#include "format/cp932.h"
#include "format/cp932convert.h"
#include "format/textfileformat.h"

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

CodeMarks marksFor(QStringView text) {
  CodeMarks marks;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const char16_t c = text[i].unicode();
    if (cp932::isEscape(c) && i % 3 != 0) {
      marks.push_back({i, static_cast<quint16>(c - cp932::kEscapeBase)});
    } else if (i % 7 == 5) {
      marks.push_back({i, static_cast<quint16>(0xED00 | (c & 0xFF))});
    }
  }
  return marks;
}

CodeMarks fitting(QStringView text, const CodeMarks& marks) {
  CodeMarks kept;
  for (const CodeMark& mark : marks) {
    if (cp932::markFits(text[mark.index].unicode(), mark.code)) {
      kept.push_back(mark);
    }
  }
  return kept;
}

bool sameResult(const cp932::EncodeResult& a, const cp932::EncodeResult& b) {
  return a.bytes == b.bytes && a.badIndex == b.badIndex && a.badChar == b.badChar &&
         a.badLine == b.badLine && a.references == b.references &&
         a.firstReferenceIndex == b.firstReferenceIndex &&
         a.firstReferenceChar == b.firstReferenceChar &&
         a.firstReferenceLine == b.firstReferenceLine;
}

// What saving with references writes, one character at a time; `refused`
// is the index of the character that stops it, or -1.
struct Model {
  QByteArray bytes;
  qsizetype refused = -1;
  qsizetype references = 0;
  qsizetype firstReference = -1;
  QString decoded; // what CP932 gives back for each character, or the character
};

Model model(QStringView text, const CodeMarks& marks) {
  Model m;
  size_t next = 0;
  for (qsizetype i = 0; i < text.size(); ++i) {
    while (next < marks.size() && marks[next].index < i) {
      ++next;
    }
    const QChar c = text[i];
    if (c == u'\n' || c == u'\r') {
      if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') {
        ++i;
      }
      m.bytes += "\r\n";
      m.decoded += QStringLiteral("\r\n");
      continue;
    }
    if (next < marks.size() && marks[next].index == i &&
        cp932::markFits(c.unicode(), marks[next].code)) {
      const quint16 code = marks[next].code;
      if (code >= 0x100) {
        m.bytes += static_cast<char>(code >> 8);
      }
      m.bytes += static_cast<char>(code);
      continue;
    }
    const bool pair = c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate();
    const QStringView one = text.mid(i, pair ? 2 : 1);
    const char32_t cp = pair ? QChar::surrogateToUcs4(c, text[i + 1]) : c.unicode();
    const cp932::EncodeResult alone = cp932::encode(one);
    if (alone.ok()) {
      m.bytes += alone.bytes;
      m.decoded += cp932::decode(alone.bytes).text;
    } else if (cp932::detail::wikiReadsReference(cp)) {
      m.bytes += "&#" + QByteArray::number(uint(cp)) + ";";
      m.decoded += one;
      if (m.references++ == 0) {
        m.firstReference = i;
      }
    } else {
      m.refused = i;
      return m;
    }
    i += one.size() - 1;
  }
  return m;
}

// The code point as text (QString::fromUcs4 would take U+FEFF for a byte
// order mark and drop it).
QString character(char32_t cp) {
  if (QChar::requiresSurrogates(cp)) {
    const QChar pair[2] = {QChar(QChar::highSurrogate(cp)), QChar(QChar::lowSurrogate(cp))};
    return QString(pair, 2);
  }
  return QString(QChar(static_cast<char16_t>(cp)));
}

// Every "&#N;" that names a code point, as that character.
QString expandReferences(const QString& text) {
  QString out;
  for (qsizetype i = 0; i < text.size();) {
    if (text[i] == u'&' && i + 2 < text.size() && text[i + 1] == u'#') {
      qsizetype j = i + 2;
      char32_t cp = 0;
      while (j < text.size() && j - i - 2 < 8 && text[j].isDigit() && text[j].unicode() < 0x80) {
        cp = cp * 10 + (text[j].unicode() - u'0');
        ++j;
      }
      if (j > i + 2 && j < text.size() && text[j] == u';' && cp <= 0x10FFFF &&
          !(cp >= 0xD800 && cp <= 0xDFFF)) {
        out += character(cp);
        i = j + 1;
        continue;
      }
    }
    out += text[i++];
  }
  return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Exactly as many units as the input holds, in a buffer of their own, so
  // that a read past the last unit is caught.
  std::vector<char16_t> units(size / 2);
  if (!units.empty()) {
    std::memcpy(units.data(), data, units.size() * 2);
  }
  const QStringView text(units.data(), static_cast<qsizetype>(units.size()));
  const CodeMarks marks = marksFor(text);
  const CodeMarks fits = fitting(text, marks);
  using textfile::Unencodable;

  const cp932::EncodeResult saved = textfile::fromText(text, marks);
  check(sameResult(saved, textfile::fromText(text, fits)), "a mark that does not fit is no mark");
  const cp932::EncodeResult withReferences =
      textfile::fromText(text, marks, Unencodable::Reference);
  check(sameResult(withReferences, textfile::fromText(text, fits, Unencodable::Reference)),
        "a mark that does not fit is no mark, with references");

  // With references allowed, as the model says.
  const Model expected = model(text, fits);
  if (expected.refused >= 0) {
    check(withReferences.badIndex == expected.refused && withReferences.bytes.isEmpty(),
          "refused at the first character no reference stands for");
  } else {
    check(withReferences.ok() && withReferences.bytes == expected.bytes,
          "references written as the model writes them");
    check(withReferences.references == expected.references &&
              withReferences.firstReferenceIndex == expected.firstReference,
          "references counted and the first one named");
  }
  // And without marks, what is saved reads back as the text.
  const Model plain = model(text, {});
  const cp932::EncodeResult unmarked = textfile::fromText(text, {}, Unencodable::Reference);
  if (unmarked.ok()) {
    check(plain.refused < 0, "accepted only what the model accepts");
    check(expandReferences(cp932::decode(unmarked.bytes).text) == expandReferences(plain.decoded),
          "the saved bytes decode to the text, references expanded");
  }

  if (!saved.ok()) {
    const qsizetype i = saved.badIndex;
    check(i < text.size(), "badIndex lies in the text");
    check(saved.bytes.isEmpty(), "a refused save gives no bytes");
    check(textfile::fromText(text.left(i), fits).ok(), "everything before badIndex saves");
    const cp932::EncodeResult alone = cp932::encode(text.mid(i));
    check(alone.badIndex == 0 && alone.badChar == saved.badChar,
          "the character at badIndex is the one reported");
    const QChar c = text[i];
    const bool pair = c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate();
    check(saved.badChar == (pair ? QChar::surrogateToUcs4(c, text[i + 1]) : c.unicode()),
          "badChar is the code point at badIndex");
    return 0;
  }

  check(sameResult(saved, withReferences), "a text that saves saves the same with references");
  qsizetype width = 0;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const char16_t c = text[i].unicode();
    if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') {
      continue; // CR LF in the text is one line break
    }
    width += (c == u'\n' || c == u'\r') ? 2 : cp932::byteWidth(c);
  }
  check(width == saved.bytes.size(), "byteWidth adds up to the saved size");
  return 0;
}
