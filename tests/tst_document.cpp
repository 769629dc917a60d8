// The document model without a view: loading in pieces, transactions and
// what they report, code marks through edits and undo, and the mapping
// between the text and the store that keeps long lines in pieces.

#include "document/document.h"
#include "document/loadedblocks.h"
#include "support/bytes.h"

#include <functional>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

using Qt::StringLiterals::operator""_s;

namespace {

// "a≒b纊" and a line "ⅰ" then a raw byte, as read from a file: ≒, 纊 and ⅰ
// from their other codes.
qm::MarkedText marked() {
  return {u"a≒b纊\nⅰ"_s + esc(0x80),
          qm::CodeMarks{{1, 0x8790}, {3, 0xED40}, {5, 0xEEEF}, {6, 0x80}}};
}
const QString kMarks = u"1=8790 3=ED40 5=EEEF 6=80"_s;

// A line of `length` characters, a raw byte marked every 7th, the rest
// changing so that the pieces of the store differ.
// Longer than the text keeps whole in a block: it is kept in pieces.
constexpr int kPiecedLength = 12000;

qm::MarkedText longLine(int length) {
  qm::MarkedText line;
  for (int i = 0; i < length; ++i) {
    if (i % 7 == 3) {
      line.marks.push_back({i, 0x80});
      line.text += esc(0x80);
    } else {
      line.text += i % 3 ? u'a' : u'日';
    }
  }
  return line;
}

// The characters in [from, to) of `text` with their marks.
qm::MarkedText slice(const qm::MarkedText& text, qsizetype from, qsizetype to) {
  qm::MarkedText part{text.text.mid(from, to - from), {}};
  for (const qm::CodeMark& mark : text.marks) {
    if (mark.index >= from && mark.index < to)
      part.marks.push_back({mark.index - from, mark.code});
  }
  return part;
}

// A copy of the text kept up to date from the signals alone: only the range
// reported is read, marks and all.
struct Follower {
  qm::MarkedText text;
  explicit Follower(qm::Document& document) : text(document.markedText()) {
    QObject::connect(&document, &qm::Document::edited, &document,
                     [this, &document](qsizetype from, qsizetype removed, qsizetype added) {
                       qm::MarkedText next = slice(text, 0, from);
                       next.append(document.markedRange(from, from + added));
                       next.append(slice(text, from + removed, text.text.size()));
                       text = std::move(next);
                     });
    QObject::connect(&document, &qm::Document::loaded, &document,
                     [this](const qm::MarkedText& loaded) { text = loaded; });
  }
};

// The reports of a spy on edited(), as "from,removed,added" joined by "; ".
QString reportsOf(const QSignalSpy& spy) {
  QStringList all;
  for (const QList<QVariant>& report : spy)
    all << u"%1,%2,%3"_s.arg(report.at(0).toLongLong())
               .arg(report.at(1).toLongLong())
               .arg(report.at(2).toLongLong());
  return all.join(u"; "_s);
}

void insertAt(qm::Document& document, int position, const QString& text) {
  QTextCursor cursor(document.storage());
  cursor.setPosition(position);
  cursor.insertText(text);
}

using Action = std::function<void(qm::Document&)>;

} // namespace

Q_DECLARE_METATYPE(Action)

class DocumentTest : public QObject {
  Q_OBJECT
private Q_SLOTS:
  void loadInPieces_data();
  void loadInPieces();
  void lengthAfterLoading_data();
  void lengthAfterLoading();
  void lengthAndRangesFollowEveryKindOfEdit();
  void transactions_data();
  void transactions();
  void marksThroughEditsAndUndo_data();
  void marksThroughEditsAndUndo();
  void replacementHistory_data();
  void replacementHistory();
  void holdsComparesMarks();
  void loadedGivesTheTextAsHeld_data();
  void loadedGivesTheTextAsHeld();
  void softBreaksMapTextPositions_data();
  void softBreaksMapTextPositions();
};

// A load stopped at any point leaves the document as it was: the same
// store, text, revision, undo step and modified flag, and nothing told.
// Done to the end it reports every character and replaces the store, then
// tells of the load.
void DocumentTest::loadInPieces_data() {
  // The report that says stop, out of every report a whole load gives: 1
  // for the first, 2 for one in the middle, 3 for the last; 0 for none.
  QTest::addColumn<int>("stop");
  QTest::newRow("stopped at the first piece") << 1;
  QTest::newRow("stopped at a middle piece") << 2;
  QTest::newRow("stopped at the last piece") << 3;
  QTest::newRow("left to finish") << 0;
}

void DocumentTest::loadInPieces() {
  QFETCH(int, stop);
  const QString text = u"日本語\nab"_s.repeated(200000);
  int reports = 0;
  qm::Document().loadText(text, [&](qint64, qint64) { return ++reports > 0; });
  QVERIFY(reports >= 3);
  const int stopAt = stop == 0 ? 0 : stop == 1 ? 1 : stop == 2 ? reports / 2 : reports;

  qm::Document document;
  document.loadText(u"行\n"_s.repeated(300));
  insertAt(document, 10, u"typed"_s);
  const QString before = document.text();
  const QTextDocument* store = document.storage();
  const quint64 revision = document.revision();
  QSignalSpy replaced(&document, &qm::Document::storageReplaced);
  QSignalSpy loads(&document, &qm::Document::loaded);
  QSignalSpy edits(&document, &qm::Document::edited);
  QStringList order;
  connect(&document, &qm::Document::storageReplaced, this, [&] { order << u"replaced"_s; });
  connect(&document, &qm::Document::loaded, this, [&] { order << u"loaded"_s; });

  QList<qint64> done;
  const bool loaded = document.loadText(text, [&](qint64 n, qint64 total) {
    if (total != text.size())
      return false;
    done.append(n);
    return done.size() != stopAt;
  });

  QCOMPARE(loaded, stopAt == 0);
  QCOMPARE(edits.count(), 0);
  if (loaded) {
    QCOMPARE(done.size(), reports);
    QCOMPARE(done.last(), text.size());
    QCOMPARE(document.text(), text);
    QCOMPARE(document.length(), text.size());
    QVERIFY(!document.isModified());
    QVERIFY(!document.storage()->isUndoAvailable());
    QCOMPARE(order, QStringList({u"replaced"_s, u"loaded"_s}));
    QCOMPARE(replaced.at(0).at(0).value<QTextDocument*>(), document.storage());
    QVERIFY(document.revision() != revision);
    return;
  }
  QCOMPARE(done.size(), stopAt);
  QCOMPARE(document.storage(), store);
  QCOMPARE(document.text(), before);
  QCOMPARE(document.revision(), revision);
  QVERIFY(document.isModified());
  QVERIFY(document.storage()->isUndoAvailable());
  QCOMPARE(replaced.count(), 0);
  QCOMPARE(loads.count(), 0);
}

// Lines joined into blocks or not, and every kind of line break the store
// knows: the length is that of the text read back, ranges read back what
// the text holds there, and edits go on from there. The text before holds
// as many lines, so that only the joining tells the two apart.
void DocumentTest::lengthAfterLoading_data() {
  QTest::addColumn<QString>("text");
  QTest::newRow("lines") << u"日本語\nab\n\nｶﾅ漢字"_s;
  QTest::newRow("CR LF is one break") << u"日本\r\nx\r\n"_s;
  QTest::newRow("lone CR") << u"日\r本\rx"_s;
  QTest::newRow("paragraph separator") << u"日本\u2029語"_s;
  QTest::newRow("frame marks") << u"a\uFDD0日\uFDD1b"_s;
  QTest::newRow("line separator stays in its line") << u"日\u2028本"_s;
  QTest::newRow("CR at the very end") << u"語\r"_s;
  QTest::newRow("many lines, several blocks") << u"日本語\nab\r\n\nｶﾅ\r"_s.repeated(500);
  QTest::newRow("a long line and short ones") << QString(2500, u'x') + u"\nab\r\n"_s;
  QTest::newRow("empty") << QString();
}

void DocumentTest::lengthAfterLoading() {
  QFETCH(QString, text);
  qm::Document document;
  QTextDocument shape;
  shape.setPlainText(text);
  document.loadText(u"x\n"_s.repeated(shape.blockCount() - 1));
  document.loadText(text);
  const QString loaded = document.text();
  QCOMPARE(document.length(), loaded.size());
  for (int from = 0; from <= loaded.size(); from += 1 + from / 100)
    QCOMPARE(document.markedRange(from, loaded.size()).text, loaded.mid(from));
  QTextCursor cursor(document.storage());
  cursor.movePosition(QTextCursor::End);
  cursor.insertText(u"日\n"_s);
  QCOMPARE(document.text(), loaded + u"日\n"_s);
  QCOMPARE(document.length(), document.text().size());
}

// Insertions, deletions across lines, undo and redo, replacements: the
// length and every range follow, and so does a copy kept from the reports.
void DocumentTest::lengthAndRangesFollowEveryKindOfEdit() {
  qm::Document document;
  Follower copy(document);
  QRandomGenerator random(932);
  const QStringList pieces = {"a", "日本語", "\n", "ｶﾅ", "x\ny", "\n\n", "漢字\n"};
  for (int step = 0; step < 400; ++step) {
    QTextCursor cursor(document.storage());
    const int size = document.storage()->characterCount() - 1;
    const int a = random.bounded(size + 1);
    const int b = random.bounded(size + 1);
    switch (random.bounded(6)) {
    case 0:
    case 1:
      cursor.setPosition(a);
      cursor.insertText(pieces.at(random.bounded(pieces.size())));
      break;
    case 2:
      cursor.setPosition(a);
      cursor.setPosition(b, QTextCursor::KeepAnchor);
      cursor.removeSelectedText();
      break;
    case 3:
      document.storage()->undo();
      break;
    case 4:
      document.storage()->redo();
      break;
    case 5:
      cursor.setPosition(qMin(a, b));
      cursor.setPosition(qMax(a, b), QTextCursor::KeepAnchor);
      document.replace(cursor, qm::MarkedText{pieces.at(random.bounded(pieces.size())), {}},
                       qm::Document::History::Dropped);
      break;
    }
    const QString text = document.text();
    QCOMPARE(document.length(), text.size());
    QCOMPARE(copy.text.text, text);
    const int from = random.bounded(text.size() + 1);
    const int to = from + random.bounded(text.size() - from + 1);
    QCOMPARE(document.markedRange(from, to).text, text.mid(from, to - from));
  }
}

// Whatever changes the text inside a transaction, nested or not, is
// reported once the outermost one ends: changes apart one by one, in the
// order of the text, changes that touch as one, nothing for what changed
// no text. The revision goes up once, and only for a change.
void DocumentTest::transactions_data() {
  QTest::addColumn<Action>("action");
  QTest::addColumn<QString>("reports");
  QTest::addColumn<QString>("text");

  QTest::newRow("nothing") << Action([](qm::Document&) {}) << QString() << u"abcdef"_s;
  QTest::newRow("one edit") << Action([](qm::Document& d) {
    d.applyEdits({{1, 2, u"X"_s}});
  }) << u"1,1,1"_s << u"aXcdef"_s;
  QTest::newRow("edits apart, each on its own") << Action([](qm::Document& d) {
    d.applyEdits({{0, 1, u"XY"_s}, {4, 5, QString()}});
  }) << u"0,1,2; 5,1,0"_s << u"XYbcdf"_s;
  QTest::newRow("edits that touch, as one") << Action([](qm::Document& d) {
    d.applyEdits({{1, 1, u"ab"_s}});
    d.applyEdits({{3, 3, u"c"_s}});
  }) << u"1,0,3"_s << u"aabcbcdef"_s;
  QTest::newRow("an edit before an earlier one takes both in") << Action([](qm::Document& d) {
    d.applyEdits({{4, 4, u"x"_s}});
    d.applyEdits({{1, 2, u"y"_s}});
  }) << u"1,3,4"_s << u"aycdxef"_s;
  QTest::newRow("the store edited through a cursor")
      << Action([](qm::Document& d) { insertAt(d, 2, u"zz"_s); }) << u"2,0,2"_s << u"abzzcdef"_s;
  QTest::newRow("an edit and its undo: nothing") << Action([](qm::Document& d) {
    d.applyEdits({{0, 0, u"q"_s}});
    d.storage()->undo();
  }) << QString() << u"abcdef"_s;
  QTest::newRow("formats alone: nothing") << Action([](qm::Document& d) {
    QTextCursor cursor(d.storage());
    cursor.setPosition(1);
    cursor.setPosition(4, QTextCursor::KeepAnchor);
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    cursor.mergeCharFormat(bold);
  }) << QString() << u"abcdef"_s;
  QTest::newRow("cleared") << Action([](qm::Document& d) { d.clear(); }) << u"0,6,0"_s << QString();
  QTest::newRow("a replacement") << Action([](qm::Document& d) {
    QTextCursor cursor(d.storage());
    cursor.setPosition(5);
    cursor.setPosition(2, QTextCursor::KeepAnchor);
    d.replace(cursor, marked(), qm::Document::History::Dropped);
  }) << u"2,3,7"_s << u"ab"_s + marked().text + u"f"_s;
}

void DocumentTest::transactions() {
  QFETCH(Action, action);
  QFETCH(QString, reports);
  QFETCH(QString, text);
  qm::Document document;
  document.loadText(u"abcdef"_s);
  Follower copy(document);
  const quint64 revision = document.revision();
  QSignalSpy edits(&document, &qm::Document::edited);

  document.beginEdit();
  document.beginEdit();
  action(document);
  document.endEdit();
  QCOMPARE(edits.count(), 0);
  QCOMPARE(document.revision(), revision);
  document.endEdit();

  QCOMPARE(reportsOf(edits), reports);
  QCOMPARE(document.text(), text);
  QCOMPARE(copy.text.text, text);
  QCOMPARE(marksOf(copy.text.marks), marksOf(document.markedText().marks));
  QCOMPARE(document.revision(), reports.isEmpty() ? revision : revision + 1);
}

// A mark belongs to its character: it moves with the edits around it, goes
// with the character, and comes back with it on undo. Inserted text takes
// no mark from its neighbours.
void DocumentTest::marksThroughEditsAndUndo_data() {
  QTest::addColumn<int>("from");
  QTest::addColumn<int>("to");
  QTest::addColumn<QString>("replacement");
  QTest::addColumn<QString>("marks");
  QTest::newRow("inserted before a marked character")
      << 1 << 1 << u"xy"_s << u"3=8790 5=ED40 7=EEEF 8=80"_s;
  QTest::newRow("inserted right after a marked twin")
      << 4 << 4 << u"纊"_s << u"1=8790 3=ED40 6=EEEF 7=80"_s;
  QTest::newRow("a marked character replaced by its twin")
      << 3 << 4 << u"纊"_s << u"1=8790 5=EEEF 6=80"_s;
  QTest::newRow("an escape inserted after a marked escape") << 7 << 7 << esc(0x80) << kMarks;
  QTest::newRow("the line break between marks removed")
      << 4 << 5 << QString() << u"1=8790 3=ED40 4=EEEF 5=80"_s;
}

void DocumentTest::marksThroughEditsAndUndo() {
  QFETCH(int, from);
  QFETCH(int, to);
  QFETCH(QString, replacement);
  QFETCH(QString, marks);
  qm::Document document;
  document.loadText(marked());
  document.applyEdits({{from, to, replacement}});
  QCOMPARE(marksOf(document.markedText().marks), marks);
  QVERIFY(document.isModified());
  document.storage()->undo();
  QCOMPARE(document.markedText().text, marked().text);
  QCOMPARE(marksOf(document.markedText().marks), kMarks);
  QVERIFY(document.isModified());
  document.storage()->redo();
  QCOMPARE(marksOf(document.markedText().marks), marks);
}

// What undo may take back after a replacement: an undoable one, one step;
// a final one, nothing, not even what came before it. Either way the
// replacement puts on its own marks and the document counts as modified.
void DocumentTest::replacementHistory_data() {
  QTest::addColumn<bool>("final");
  QTest::newRow("undoable") << false;
  QTest::newRow("final") << true;
}

void DocumentTest::replacementHistory() {
  QFETCH(bool, final);
  qm::Document document;
  document.loadText(u"abc"_s);
  insertAt(document, 3, u"d"_s);
  QTextCursor cursor(document.storage());
  cursor.setPosition(1);
  cursor.setPosition(2, QTextCursor::KeepAnchor);
  document.replace(cursor, marked(),
                   final ? qm::Document::History::Dropped : qm::Document::History::Undoable);
  const qm::MarkedText replaced = document.markedText();
  QCOMPARE(replaced.text, u"a"_s + marked().text + u"cd"_s);
  QCOMPARE(marksOf(replaced.marks), u"2=8790 4=ED40 6=EEEF 7=80"_s);
  QCOMPARE(cursor.position(), 1 + int(marked().text.size()));
  QVERIFY(document.isModified());
  QCOMPARE(document.storage()->isUndoAvailable(), !final);
  document.storage()->undo();
  QCOMPARE(document.text(), final ? replaced.text : u"abcd"_s);
  QVERIFY(document.isModified());
}

void DocumentTest::holdsComparesMarks() {
  qm::Document document;
  document.loadText(marked());
  QVERIFY(document.holds(marked()));
  qm::MarkedText other = marked();
  other.marks.erase(other.marks.begin());
  QVERIFY(!document.holds(other));
  QVERIFY(document.holds(marked().text));
  QVERIFY(!document.holds(marked().text + u"x"_s));
}

// The store breaks lines at more than "\n", and marks go on only where
// they fit: loaded() gives the text as it reads back.
void DocumentTest::loadedGivesTheTextAsHeld_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<QString>("marks");
  QTest::newRow("plain lines") << u"日本\nab"_s << QString();
  QTest::newRow("marked") << marked().text << kMarks;
  QTest::newRow("CR LF") << u"日本\r\nab"_s << QString();
  QTest::newRow("paragraph separator") << u"日本\u2029ab"_s << QString();
  QTest::newRow("line separator") << u"日本\u2028ab"_s << QString();
  QTest::newRow("frame mark") << u"a\uFDD0b"_s << QString();
  QTest::newRow("a mark that does not fit") << u"a纊"_s << u"0=ED40 1=ED40"_s;
}

void DocumentTest::loadedGivesTheTextAsHeld() {
  QFETCH(QString, text);
  QFETCH(QString, marks);
  qm::Document document;
  QSignalSpy loads(&document, &qm::Document::loaded);
  document.loadText(qm::MarkedText{text, marksFrom(marks)});
  QCOMPARE(loads.count(), 1);
  const auto given = loads.at(0).at(0).value<qm::MarkedText>();
  QCOMPARE(given.text, document.text());
  QCOMPARE(marksOf(given.marks), marksOf(document.markedText().marks));
}

// A long line kept in pieces, as loaded and after edits that make it longer
// or shorter: every text position maps to storage positions that map back
// to it, on either side of a soft break, the soft breaks being none of the
// text; ranges across the cuts read what the text holds there.
void DocumentTest::softBreaksMapTextPositions_data() {
  QTest::addColumn<Action>("edit");
  QTest::newRow("as loaded") << Action([](qm::Document&) {});
  QTest::newRow("made much longer") << Action([](qm::Document& d) {
    d.applyEdits({{100, 900, QString(2500, u'y')}});
  });
  QTest::newRow("cut in two by a line break") << Action([](qm::Document& d) {
    d.applyEdits({{kPiecedLength / 2, kPiecedLength / 2, u"\n"_s}});
  });
  QTest::newRow("mostly removed") << Action([](qm::Document& d) {
    d.applyEdits({{10, kPiecedLength - 10, QString()}});
  });
  QTest::newRow("typed into through the store") << Action([](qm::Document& d) {
    insertAt(d, d.storagePosition(600, qm::Document::Side::After), u"zz"_s);
  });
  QTest::newRow("shortened to the length kept whole") << Action([](qm::Document& d) {
    d.applyEdits({{100, 100 + kPiecedLength - qm::blocks::kLongLine, QString()}});
  });
  QTest::newRow("shortened, then undone") << Action([](qm::Document& d) {
    d.applyEdits({{100, 100 + kPiecedLength - qm::blocks::kLongLine, QString()}});
    d.storage()->undo();
    QCOMPARE(d.length(), qsizetype(kPiecedLength));
  });
}

void DocumentTest::softBreaksMapTextPositions() {
  QFETCH(Action, edit);
  qm::Document document;
  document.loadText(longLine(kPiecedLength));
  QVERIFY(document.hasSoftBreaks());
  edit(document);
  const qm::MarkedText text = document.markedText();
  QCOMPARE(document.length(), text.text.size());
  // No block long enough to make a key typed in it slow.
  for (QTextBlock block = document.storage()->begin(); block.isValid(); block = block.next())
    QVERIFY2(block.length() - 1 <= qm::blocks::kLongLine,
             qPrintable(QString::number(block.length())));
  for (qsizetype t = 0; t <= text.text.size(); ++t) {
    const int before = document.storagePosition(t, qm::Document::Side::Before);
    const int after = document.storagePosition(t, qm::Document::Side::After);
    QCOMPARE(document.textPosition(before), t);
    QCOMPARE(document.textPosition(after), t);
    for (int p = before; p < after; ++p)
      QVERIFY(document.isSoftBreak(p));
  }
  // A line no longer than the length kept whole is whole; a longer one is
  // in pieces.
  qsizetype lineStart = 0;
  for (const QString& line : text.text.split(u'\n')) {
    const int start = document.storagePosition(lineStart, qm::Document::Side::After);
    const int end = document.storagePosition(lineStart + line.size(), qm::Document::Side::Before);
    bool pieces = false;
    for (int p = start; p < end; ++p)
      pieces = pieces || document.isSoftBreak(p);
    QCOMPARE(pieces, line.size() > qm::blocks::kLongLine);
    lineStart += line.size() + 1;
  }
  for (qsizetype from : {qsizetype(0), qsizetype(298), qsizetype(599), text.text.size() / 2}) {
    const qsizetype to = qMin(text.text.size(), from + 320);
    const qm::MarkedText range = document.markedRange(from, to);
    const qm::MarkedText expected = slice(text, from, to);
    QCOMPARE(range.text, expected.text);
    QCOMPARE(marksOf(range.marks), marksOf(expected.marks));
  }
}

QTEST_MAIN(DocumentTest)
#include "tst_document.moc"
