/*
 * Keeps a text together with the forms that searches need, each built on first use. form() makes
 * the plain or folded Form, and the other methods read it and cache their results in it. The views
 * handed out point into the text or a Form, so they must not outlive takeText() or the haystack.
 */
#include "search/haystack.h"

#include "format/cp932.h"

#include <optional>

namespace qm::search {

struct Haystack::Form {
  FoldedText folded; // the folded form; unused by the plain one
  QStringView searched;
  std::optional<QString> repaired;
  // Tells a subject found valid from one not yet looked at; `repaired` is empty in both cases.
  bool subjectChecked = false;
  std::optional<std::vector<qsizetype>> escapes;
};

Haystack::Haystack(const QString& text) : m_text(text) {}

// Defined here, where Form is complete, as unique_ptr needs for deleting it.
Haystack::~Haystack() = default;

QString Haystack::takeText() {
  // The forms look into the text.
  m_plain.reset();
  m_folded.reset();
  return std::move(m_text);
}

Haystack::Form& Haystack::form(bool folded) const {
  std::unique_ptr<Form>& f = folded ? m_folded : m_plain;
  if (!f) {
    f = std::make_unique<Form>();
    if (folded) {
      f->folded = FoldedText(m_text);
      // Taken only after the folded text has reached its final place in the Form, which the view
      // points into.
      f->searched = f->folded.text();
    } else {
      f->searched = m_text;
    }
  }
  return *f;
}

QStringView Haystack::searched(bool folded) const {
  return form(folded).searched;
}

qsizetype Haystack::toText(bool folded, qsizetype searched) const {
  return folded ? form(true).folded.toOriginal(searched) : searched;
}

qsizetype Haystack::toSearched(bool folded, qsizetype index) const {
  return folded ? form(true).folded.toFolded(index) : index;
}

QStringView Haystack::regexSubject(bool folded) const {
  Form& f = form(folded);
  if (!f.subjectChecked) {
    f.subjectChecked = true;
    if (!f.searched.isValidUtf16()) {
      QString repaired = f.searched.toString();
      char16_t* units = reinterpret_cast<char16_t*>(repaired.data());
      const qsizetype n = repaired.size();
      for (qsizetype i = 0; i < n; ++i) {
        // A proper pair is skipped whole. In D800 D83D DE00 only the first unit is replaced, one
        // for one, so positions stay the same.
        if (QChar::isHighSurrogate(units[i]) && i + 1 < n && QChar::isLowSurrogate(units[i + 1]))
          ++i;
        else if (QChar::isSurrogate(units[i]))
          units[i] = QChar::ReplacementCharacter;
      }
      f.repaired = std::move(repaired);
    }
  }
  return f.repaired ? QStringView(*f.repaired) : f.searched;
}

const std::vector<qsizetype>& Haystack::escapes(bool folded) const {
  Form& f = form(folded);
  // An empty list is an answer too, so a text without escapes is scanned only once.
  if (!f.escapes) {
    std::vector<qsizetype> at;
    const QStringView s = f.searched;
    for (qsizetype i = 0; i < s.size(); ++i) {
      if (cp932::isEscape(s[i].unicode()))
        at.push_back(i);
    }
    f.escapes = std::move(at);
  }
  return *f.escapes;
}

} // namespace qm::search
