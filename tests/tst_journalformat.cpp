// The recovery journal's records read back as far as they are intact, and
// the texts put back together from them.

#include "recovery/journalformat.h"
#include "recovery/replay.h"
#include "support/files.h"

#include <QRandomGenerator>
#include <QTest>

using namespace qm;
using namespace qm::journal;
using Qt::StringLiterals::operator""_s;

namespace {

// A marked text as one string QCOMPARE can show: the text, then each mark.
QString shown(const MarkedText& t) {
  // A mark shows as its index in decimal and its code in hexadecimal: code 0x81 at index 2 adds "
  // [2:81]". Marks appear in their stored order, so a different order also counts as a difference.
  QString out = t.text;
  for (const CodeMark& mark : t.marks)
    out += u" [%1:%2]"_s.arg(mark.index).arg(mark.code, 0, 16);
  return out;
}

// Puts the texts first, then the caption, time, modified flag and selection, each as its own
// entry, so that a failing QCOMPARE can point at the entry that differs.
QStringList shown(const Restored& r) {
  QStringList out;
  for (const MarkedText& t : r.texts)
    out << shown(t);
  out << r.state.caption << QString::number(r.state.changedAt)
      << (r.state.modified ? u"modified"_s : u"unmodified"_s)
      << u"%1-%2"_s.arg(r.state.anchor).arg(r.state.caret);
  return out;
}

// Anchor and caret get the same value, so the state has no selection. Whether the document is a
// file keeps its default; unsavedWork_data() sets it where it matters.
State state(const QString& caption, qint64 at, bool modified, qint64 caret) {
  State s;
  s.changedAt = at;
  s.caption = caption;
  s.modified = modified;
  s.anchor = caret;
  s.caret = caret;
  return s;
}

// A journal of a new document: the base, then an edit of Memo1, a state,
// an edit of Memo2 that brings a marked raw byte, and the last state.
struct Sample {
  QByteArray bytes;
  // Entry i here and entry i of `after` belong to the same record, and entry 0 is the base. The
  // offsets count from the start of the journal, so the first includes the file header.
  QList<qsizetype> ends; // where each record ends
  QList<Restored> after; // the texts and state after each record
};

// Built from constants alone, so a data function and its test can each call it and get the same
// journal and offsets. It holds five records: base, edit, state, edit, state.
Sample sample() {
  Sample s;
  Base base;
  base.texts[0] = {u"日本語\nabc"_s, {}};
  base.texts[1] = {u"x"_s, {}};
  base.state = state(u"WIKIPEDIA The Free Encyclopedia"_s, 1000, false, 0);
  s.bytes = fileHeader() + record(base);
  s.ends << s.bytes.size();
  Restored r{{base.texts}, base.state};
  s.after << r;

  // Appends the record together with a copy of r, which is still the result before that record.
  // The caller then corrects the last entry of `after` and copies it back to r; without that copy
  // the next entry would lose the change.
  auto add = [&](const QByteArray& framed) {
    s.bytes += framed;
    s.ends << s.bytes.size();
    s.after << r;
  };
  // Replaces one character at index 3 of the first text, the line break, with eight characters,
  // which joins the two lines.
  add(record(Edit{0, 3, 1, {u"'''太字'''"_s, {}}}));
  s.after.last().texts[0] = {u"日本語'''太字'''abc"_s, {}};
  r = s.after.last();
  // Index 11 is the end of the inserted text: it starts at 3 and is 8 long.
  const State second = state(u"WIKIPEDIA The Free Encyclopedia"_s, 2000, true, 11);
  add(record(second));
  s.after.last().state = second;
  r = s.after.last();
  // The mark's index counts within the inserted text. Inserted at 1, its mark at 1 becomes one at
  // 2 in the whole text.
  add(record(Edit{1, 1, 0, {u"y\uF781z"_s, {{1, 0x81}}}}));
  s.after.last().texts[1] = {u"xy\uF781z"_s, {{2, 0x81}}};
  r = s.after.last();
  const State last = state(u"WIKIPEDIA The Free Encyclopedia"_s, 3000, true, 4);
  add(record(last));
  s.after.last().state = last;
  return s;
}

} // namespace

class TestJournalFormat : public QObject {
  Q_OBJECT
private Q_SLOTS:
  void readsTheLongestIntactPrefix_data();
  void readsTheLongestIntactPrefix();
  void unreadableJournals_data();
  void unreadableJournals();
  void pieceTextFollowsAPlainString();
  void unsavedWork_data();
  void unsavedWork();
  void fileBase();
};

// Cut at every byte of the last two records, and one byte damaged in each
// record: what is read is everything before the first record not whole.
void TestJournalFormat::readsTheLongestIntactPrefix_data() {
  QTest::addColumn<QByteArray>("bytes");
  QTest::addColumn<int>("intactRecords");
  const Sample s = sample();
  const int records = int(s.ends.size());
  // Runs from the end of the third record to the end of the fifth, both included, so it covers
  // cuts exactly between records as well as inside them.
  for (qsizetype cut = s.ends[records - 3]; cut <= s.ends[records - 1]; ++cut) {
    // Counts the records that end at or before the cut. A cut at ends[2] gives 3, and so does each
    // later one up to a byte before ends[3], where it becomes 4.
    const int intact = int(std::upper_bound(s.ends.begin(), s.ends.end(), cut) - s.ends.begin());
    QTest::addRow("cut at byte %lld", qlonglong(cut)) << s.bytes.left(cut) << intact;
  }
  // Starts at 1 because a journal without a whole base isn't readable at all. Damage in record 1
  // leaves one record to read, although the three after it are whole: reading doesn't resume past
  // a bad record.
  for (int record = 1; record < records; ++record) {
    const qsizetype start = s.ends[record - 1];
    const struct {
      const char* where;
      qsizetype at;
    } spots[] = {{"length", start}, {"payload", start + 6}, {"checksum", s.ends[record] - 1}};
    for (const auto& spot : spots) {
      // A fresh copy each time, so each row has just one damaged byte.
      QByteArray damaged = s.bytes;
      // Flipping a bit makes sure the byte changes, whatever it was, which writing a fixed value
      // would not.
      damaged[spot.at] = char(damaged[spot.at] ^ 0x10);
      QTest::addRow("record %d damaged in its %s", record, spot.where) << damaged << record;
    }
  }
}

void TestJournalFormat::readsTheLongestIntactPrefix() {
  QFETCH(QByteArray, bytes);
  QFETCH(int, intactRecords);
  const Sample s = sample();
  const Contents contents = parse(bytes);
  QCOMPARE(contents.status, Contents::Status::Ok);
  QCOMPARE(contents.goodLength, s.ends[intactRecords - 1]);
  // A journal that stops exactly at the end of a record isn't damaged; one with bytes left over
  // after the last good record is.
  QCOMPARE(contents.damaged, bytes.size() != contents.goodLength);
  Restored restored;
  QCOMPARE(replay(contents, &restored), BaseProblem::None);
  // The result after n records is entry n - 1, as the base is the first record.
  QCOMPARE(shown(restored), shown(s.after[intactRecords - 1]));
}

// Nothing to restore: the program tells the user and sets the file aside.
void TestJournalFormat::unreadableJournals_data() {
  QTest::addColumn<QByteArray>("bytes");
  QTest::addColumn<Contents::Status>("status");
  const Sample s = sample();
  QByteArray newer = s.bytes;
  // Only this byte of the header differs, and the journal must then be reported as newer, not as
  // something that is no journal.
  newer[8] = 2;
  QByteArray edited = s.bytes;
  edited[0] = 'q';
  QTest::newRow("empty") << QByteArray() << Contents::Status::NotAJournal;
  QTest::newRow("some other file")
      << QByteArray("日本語のテキスト\r\n") << Contents::Status::NotAJournal;
  QTest::newRow("another magic") << edited << Contents::Status::NotAJournal;
  QTest::newRow("header alone") << fileHeader() << Contents::Status::NotAJournal;
  // One byte short of the base. A later record cut like this would only be dropped, but without a
  // base there is no text to apply edits to.
  QTest::newRow("base cut short") << s.bytes.left(s.ends[0] - 1) << Contents::Status::NotAJournal;
  // The slice is the second record, complete, right after a valid header. So it is refused for its
  // kind and not for being damaged.
  QTest::newRow("an edit where the base belongs")
      << fileHeader() + s.bytes.mid(s.ends[0], s.ends[1] - s.ends[0])
      << Contents::Status::NotAJournal;
  QTest::newRow("a newer version") << newer << Contents::Status::NewerVersion;
}

void TestJournalFormat::unreadableJournals() {
  QFETCH(QByteArray, bytes);
  QFETCH(Contents::Status, status);
  QCOMPARE(parse(bytes).status, status);
}

// Random replacements, many of them next to the one before as typing is,
// against the same on a QString.
void TestJournalFormat::pieceTextFollowsAPlainString() {
  // The fixed seed gives the same steps on each run, so a failure can be repeated.
  QRandomGenerator random(12);
  MarkedText model{u"はじめの文章\nfirst text"_s, {{2, 0x8260}}};
  PieceText pieces(model);
  qsizetype at = 3;
  // The empty string makes some steps pure removals, and some replacements of nothing by nothing,
  // which must succeed too.
  const QStringList inserts = {u"a"_s, u"日本"_s, u"\n"_s, QString(), u"[[リンク]]"_s};
  for (int step = 0; step < 3000; ++step) {
    const qsizetype size = model.text.size();
    // About one step in ten jumps to a random place, the very end included; the others go on where
    // the last insertion ended.
    if (random.bounded(10) == 0)
      at = random.bounded(size + 1);
    at = qMin(at, size);
    // Removes in about a third of the steps, at most a quarter of what follows, so the range stays
    // inside the text. With 12 characters after the position it takes 0 to 3.
    const qsizetype removed = random.bounded(3) == 0 ? random.bounded(size - at + 1) / 4 : 0;
    MarkedText inserted{inserts.at(random.bounded(inserts.size())), {}};
    if (!inserted.text.isEmpty() && random.bounded(4) == 0)
      inserted.marks.push_back({0, quint16(random.bounded(0x100))});
    QVERIFY(pieces.replace(at, removed, inserted));
    // The model: marks before stay, those removed go, those after shift.
    CodeMarks marks;
    for (const CodeMark& m : model.marks) {
      if (m.index < at)
        marks.push_back(m);
    }
    for (const CodeMark& m : inserted.marks)
      marks.push_back({m.index + at, m.code});
    // The marks are gathered in three passes, before, inserted and after, which keeps them in
    // order of index; shown() would report another order as a difference.
    for (const CodeMark& m : model.marks) {
      // With 2 characters removed at 3 and 1 inserted, a mark at 4 goes, while one at 6 moves to
      // 5.
      if (m.index >= at + removed)
        marks.push_back({m.index - removed + inserted.text.size(), m.code});
    }
    model.text.replace(at, removed, inserted.text);
    model.marks = marks;
    at += inserted.text.size();
    QCOMPARE(pieces.size(), model.text.size());
    // The size is compared at each step, the whole text only at each hundredth, as putting it
    // together costs far more. The comparison after the loop covers the last steps.
    if (step % 100 == 0)
      QCOMPARE(shown(pieces.text()), shown(model));
  }
  QCOMPARE(shown(pieces.text()), shown(model));
  // Removing past the end is refused, and so is inserting beyond it. Inserting exactly at the end
  // is allowed, as the loop above does.
  QVERIFY(!pieces.replace(model.text.size(), 1, {}));
  QVERIFY(!pieces.replace(model.text.size() + 1, 0, {}));
}

// Whether a journal is worth offering at start.
void TestJournalFormat::unsavedWork_data() {
  QTest::addColumn<QByteArray>("bytes");
  QTest::addColumn<bool>("worth");
  // Writes a base, the edits in order and one closing state. The base names no path, as
  // holdsUnsavedWork() is given only the parsed records.
  auto journal = [](bool fromFile, bool saved, QList<Edit> edits, State last) {
    Base base;
    base.fromFile = fromFile;
    base.file.length = 5;
    base.saved = saved;
    QByteArray bytes = fileHeader() + record(base);
    for (const Edit& edit : edits)
      bytes += record(edit);
    return bytes + record(last);
  };
  const QString path = u"/home/user/記事.txt"_s;
  State opened = state(path, 1, false, 0);
  opened.documentIsFile = true;
  State changed = opened;
  changed.modified = true;
  // Marked as modified for both new documents below, so the flag alone can't decide: the one typed
  // into counts, the one emptied again doesn't.
  const State fresh = state(u"WIKIPEDIA The Free Encyclopedia"_s, 1, true, 0);
  const Edit typing{0, 0, 0, {u"a"_s, {}}};
  const Edit deleting{0, 0, 1, {}};
  // Goes into the third text and not the document, whose state stays unmodified. The journal is
  // still worth offering for what the area holds.
  const Edit held{2, 0, 0, {u"保持"_s, {}}};
  QTest::newRow("a file opened, not changed") << journal(true, false, {}, opened) << false;
  QTest::newRow("a file opened and changed") << journal(true, false, {typing}, changed) << true;
  // The base is already a saved one and no edit follows it, so the flag left in the state doesn't
  // count.
  QTest::newRow("saved, modified flag still set") << journal(true, true, {}, changed) << false;
  QTest::newRow("saved, then typed on") << journal(true, true, {typing}, changed) << true;
  QTest::newRow("a new document typed into") << journal(false, false, {typing}, fresh) << true;
  QTest::newRow("a new document typed into and emptied")
      << journal(false, false, {typing, deleting}, fresh) << false;
  QTest::newRow("a holding area holds text") << journal(true, false, {held}, opened) << true;
}

void TestJournalFormat::unsavedWork() {
  QFETCH(QByteArray, bytes);
  QFETCH(bool, worth);
  const Contents contents = parse(bytes);
  QCOMPARE(contents.status, Contents::Status::Ok);
  QCOMPARE(holdsUnsavedWork(contents), worth);
}

// A base that names the file the text was read from: the file must still
// read as the same text, marks included.
void TestJournalFormat::fileBase() {
  QTemporaryDir dir;
  QVERIFY(dir.isValid());
  const QString path = dir.filePath(u"記事.txt"_s);
  const QByteArray bytes = "\x93\xFA\x96\x7B\r\nabc\xFF";
  QVERIFY(qmtest::putFile(path, bytes));
  Base base;
  base.fromFile = true;
  // CR LF reads as a single line break, so the raw byte 0xFF, the tenth byte of the file, is the
  // character at index 6.
  const qm::MarkedText read{u"日本\nabc\uF7FF"_s, {{6, 0xFF}}};
  // The length is that of the file, 10 bytes, while the hash is taken over the text as read, 7
  // characters with their mark.
  base.file = {path, bytes.size(), 0, textHash(read), 7};
  // The edit swaps the line break at 2 for one letter, so the length stays the same and the mark
  // is still expected at 6.
  const Contents contents =
      parse(fileHeader() + record(base) + record(Edit{0, 2, 1, {u"X"_s, {}}}));
  Restored restored;
  QCOMPARE(replay(contents, &restored), BaseProblem::None);
  QCOMPARE(restored.texts[0].text, u"日本Xabc\uF7FF"_s);
  QCOMPARE(restored.texts[0].marks, (qm::CodeMarks{{6, 0xFF}}));

  // The same characters without the mark: another text.
  base.file.hash = textHash({read.text, {}});
  QCOMPARE(replay(parse(fileHeader() + record(base)), &restored), BaseProblem::FileChanged);

  // The file keeps its length and differs in one letter, so the length alone couldn't show the
  // change. `contents` was parsed before the hash above was replaced and still carries the right
  // one.
  QVERIFY(qmtest::putFile(path, "\x93\xFA\x96\x7B\r\nabd\xFF"));
  QCOMPARE(replay(contents, &restored), BaseProblem::FileChanged);
  QVERIFY(QFile::remove(path));
  // A file that is gone is reported apart from one that has changed.
  QCOMPARE(replay(contents, &restored), BaseProblem::FileMissing);
}

QTEST_GUILESS_MAIN(TestJournalFormat)
#include "tst_journalformat.moc"
