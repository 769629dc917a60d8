// Random edits of the three texts written as a journal, the journal cut
// short and a byte of it damaged at a place the input chooses: what is read
// back must be the texts and state as they were after the last record
// before the cut and the damage. The input itself is read as a journal too,
// which must never crash the reader.

#include "recovery/journalformat.h"
#include "recovery/replay.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

using namespace qm;
using namespace qm::journal;

namespace {

const QString kAlphabet = QString::fromUtf16(u"a日\nｱ=[ \uF780\uF7FF");

void check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "journal read back wrong: %s\n", what);
    std::abort();
  }
}

struct Input {
  const uint8_t* data;
  size_t size;
  size_t at = 0;
  bool more() const { return at < size; }
  uint8_t next() { return at < size ? data[at++] : 0; }
};

MarkedText text(Input& in, int length) {
  MarkedText t;
  for (int i = 0; i < length; ++i) {
    const uint8_t b = in.next();
    t.text += kAlphabet.at(b % kAlphabet.size());
    if (b & 0x80)
      t.marks.push_back({qsizetype(i), quint16(b)});
  }
  return t;
}

bool same(const Restored& a, const Restored& b) {
  for (int i = 0; i < kAreaCount; ++i) {
    if (a.texts[size_t(i)].text != b.texts[size_t(i)].text ||
        a.texts[size_t(i)].marks != b.texts[size_t(i)].marks)
      return false;
  }
  return a.state == b.state;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  parse(QByteArrayView(reinterpret_cast<const char*>(data), qsizetype(size)));
  if (size < 4)
    return 0;
  // The last four bytes say where to cut and what to damage.
  Input in{data, size - 4};
  const quint32 cutAt = quint32(data[size - 4]) << 8 | data[size - 3];
  const quint32 damageAt = quint32(data[size - 2]) << 8 | data[size - 1];

  Base base;
  for (int i = 0; i < kAreaCount; ++i)
    base.texts[size_t(i)] = text(in, in.next() % 8);
  base.state.caption = QStringLiteral("WIKIPEDIA The Free Encyclopedia");
  QByteArray journal = fileHeader() + record(base);
  std::vector<qsizetype> ends{journal.size()};
  Restored model{base.texts, base.state};
  std::vector<Restored> after{model};

  while (in.more()) {
    const uint8_t op = in.next();
    if (op % 5 == 0) {
      State state = model.state;
      state.changedAt = op;
      state.modified = op & 1;
      state.caret = state.anchor = in.next();
      journal += record(state);
      model.state = state;
    } else {
      const int area = op % kAreaCount;
      MarkedText& target = model.texts[size_t(area)];
      const qsizetype length = target.text.size();
      const qsizetype from = in.next() % (length + 1);
      const qsizetype removed = in.next() % (length - from + 1);
      const MarkedText inserted = text(in, in.next() % 6);
      journal += record(Edit{area, from, removed, inserted});
      MarkedText changed{target.text.left(from), {}};
      for (const CodeMark& m : target.marks) {
        if (m.index < from)
          changed.marks.push_back(m);
      }
      changed.append(inserted);
      MarkedText rest{target.text.mid(from + removed), {}};
      for (const CodeMark& m : target.marks) {
        if (m.index >= from + removed)
          rest.marks.push_back({m.index - from - removed, m.code});
      }
      changed.append(rest);
      target = changed;
    }
    ends.push_back(journal.size());
    after.push_back(model);
  }

  const qsizetype cut = qsizetype(cutAt % (journal.size() + 1));
  QByteArray damaged = journal.left(cut);
  qsizetype damage = damaged.size();
  if (damageAt & 0x8000 && !damaged.isEmpty()) {
    damage = qsizetype(damageAt & 0x7FFF) % damaged.size();
    damaged[damage] = char(damaged[damage] ^ (1 << (damageAt >> 12 & 7)));
  }
  // Records wholly before the cut and the damaged byte are intact.
  const qsizetype limit = qMin(cut, damage + 1);
  size_t intact = 0;
  while (intact < ends.size() && ends[intact] < limit + (damage == cut ? 1 : 0))
    ++intact;

  const Contents contents = parse(damaged);
  if (intact == 0) {
    check(contents.status != Contents::Status::Ok, "a journal without an intact base read");
    return 0;
  }
  check(contents.status == Contents::Status::Ok, "an intact base not read");
  check(contents.goodLength == ends[intact - 1], "intact length");
  Restored restored;
  check(replay(contents, &restored) == BaseProblem::None, "replay");
  check(same(restored, after[intact - 1]), "texts and state");
  holdsUnsavedWork(contents);
  return 0;
}
