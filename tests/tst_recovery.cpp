// The recovery journal seen from the window: what was typed comes back
// after a crash, at the user's word; a clean end leaves nothing behind; a
// journal that cannot be read is set aside with a word.

#include "document/documentfile.h"
#include "format/textfileformat.h"
#include "platform/notice.h"
#include "platform/textarea.h"
#include "recovery/journalformat.h"
#include "recovery/replay.h"
#include "recovery/startup.h"
#include "support/actions.h"
#include "support/bytes.h"
#include "support/dialogscript.h"
#include "support/files.h"
#include "support/filesizelimit.h"
#include "support/shownwindow.h"
#include "support/windowdriver.h"
#include "support/windowparts.h"
#include "window/quillmark.h"

#include <QAction>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace qm::journal;
using Qt::StringLiterals::operator""_s;

namespace {

const QString kInitialCaption = u"WIKIPEDIA The Free Encyclopedia"_s;
constexpr int kPatience = 10000; // milliseconds: many flush intervals

QString formatOf(const qm::textfile::FileFormat& format) {
  if (format.encoding == qm::textfile::Encoding::ShiftJis)
    return format == qm::textfile::FileFormat::shiftJis() ? u"Shift-JIS"_s : u"Shift-JIS?"_s;
  return u"UTF-8"_s + (format.byteOrderMark ? u" BOM"_s : QString()) +
         (format.lineEnds == qm::textfile::LineEnds::Lf ? u" LF"_s : u" CRLF"_s);
}

// What the journal keeps, as the window shows it: texts and their marks.
QStringList view(const std::array<qm::MarkedText, kAreaCount>& texts, const State& state) {
  return {texts[0].text,
          texts[1].text,
          texts[2].text,
          marksOf(texts[0].marks) + u" / "_s + marksOf(texts[1].marks) + u" / "_s +
              marksOf(texts[2].marks),
          state.caption,
          state.documentIsFile ? u"file"_s : u"no file"_s,
          formatOf(state.format),
          state.modified ? u"modified"_s : u"unmodified"_s,
          u"caret %1-%2"_s.arg(state.anchor).arg(state.caret)};
}

QStringList windowView(TQuillmark& w) {
  State state;
  state.caption = w.windowTitle();
  state.documentIsFile = w.documentFile()->isFile();
  state.format = w.documentFile()->format();
  state.modified = qmtest::documentArea(&w)->model()->isModified();
  state.anchor = qmtest::documentArea(&w)->anchorPosition();
  state.caret = qmtest::documentArea(&w)->caretPosition();
  return view({qmtest::documentArea(&w)->model()->markedText(),
               qmtest::topHoldingArea(&w)->model()->markedText(),
               qmtest::bottomHoldingArea(&w)->model()->markedText()},
              state);
}

// The journal read back and replayed as a start would.
QStringList journalView(const QString& path) {
  const Contents journal = parse(qmtest::fileContents(path));
  Restored restored;
  if (journal.status != Contents::Status::Ok || replay(journal, &restored) != BaseProblem::None)
    return {u"<unreadable>"_s};
  return view(restored.texts, restored.state);
}

// A window as the program makes it at start: shown, and journaled from
// `folder` after the start's questions, which `script` answers.
struct Instance : ShownWindow {
  std::unique_ptr<Journal> journal;

  Instance(const QString& folder, DialogScript& script) {
    documentArea()->setFocus();
    journal = window.startJournal(folder);
    QVERIFY(journal);
    QCOMPARE(script.problems().join(u" / "_s), QString());
    QVERIFY(qmtest::showActive(&window));
  }
};

} // namespace

class TestRecovery : public QObject {
  Q_OBJECT
private Q_SLOTS:
  void initTestCase();
  void init();
  void cleanup();

  void restoresWhatWasTyped_data();
  void restoresWhatWasTyped();
  void declinedOrPutOff();
  void newestOfferedFirst();
  void unreadableJournalsAreSetAside_data();
  void unreadableJournalsAreSetAside();
  void tornJournalRestoresWhatIsWhole();
  void damagedJournalIsSetAsideAndTold_data();
  void damagedJournalIsSetAsideAndTold();
  void journalThatCannotWriteIsToldOnce();
  void journalThatCannotStartIsTold();
  void cleanEndsLeaveNothing_data();
  void cleanEndsLeaveNothing();
  void savedWorkIsNotOffered();
  void liveJournalsAreNotOffered();
  void rawBytesSaveAsBefore_data();
  void rawBytesSaveAsBefore();
  void utf8SavesAsUtf8_data();
  void utf8SavesAsUtf8();
  void openIsOneBase_data();
  void openIsOneBase();
  void replaceAllAndUndo_data();
  void replaceAllAndUndo();
  void fileChangedByAnotherProgram();
  void saveAfterRestoreMindsOtherPrograms();
  void journalStaysSmall();
  void privateToTheUser();

private:
  QString path(const QString& name) const { return m_dir->filePath(name); }
  QString folder() const { return path(u"recovery"_s); }
  QStringList journals() const {
    return QDir(folder()).entryList({u"*.journal"_s}, QDir::Files, QDir::Name);
  }
  void run(Instance& instance, DialogScript& script, const QString& actions);
  // A crash: what the journal had stays, and the window goes without a word.
  static void crash(std::unique_ptr<Instance>& instance) {
    instance->journal->abandon();
    instance.reset();
  }
  // Waits until the journal holds what the window shows (the timer writes
  // it within a second or two), crashes, and starts again answering Yes:
  // the new instance shows it all again.
  void crashAndRestore(std::unique_ptr<Instance>& instance, DialogScript& script);

  std::unique_ptr<QTemporaryDir> m_dir;
  QString m_savedCurrent;
};

void TestRecovery::crashAndRestore(std::unique_ptr<Instance>& instance, DialogScript& script) {
  const QStringList expected = windowView(instance->window);
  QTRY_COMPARE_WITH_TIMEOUT(journalView(instance->journal->path()), expected, kPatience);
  crash(instance);
  script.add(u"ask:Y"_s);
  instance = std::make_unique<Instance>(folder(), script);
  QCOMPARE(windowView(instance->window), expected);
}

void TestRecovery::initTestCase() {
  QApplication::setQuitOnLastWindowClosed(false);
}

void TestRecovery::init() {
  m_dir = std::make_unique<QTemporaryDir>();
  QVERIFY(m_dir->isValid());
  QVERIFY(qmtest::putFile(path(u"a.txt"_s), "a\r\n"));
  QVERIFY(qmtest::putFile(path(u"b.txt"_s), "\x93\xFA\x96\x7B\r\nline\r\n"));
  m_savedCurrent = QDir::currentPath();
  QVERIFY(QDir::setCurrent(m_dir->path()));
  Journal::setSnapshotLimit(qsizetype(1) << 20);
}

void TestRecovery::cleanup() {
  QDir::setCurrent(m_savedCurrent);
  m_dir.reset();
}

// The actions (see support/actions.h), every dialog they open answered as
// planned.
void TestRecovery::run(Instance& instance, DialogScript& script, const QString& actions) {
  qmtest::runActions(&instance.window, script, actions);
  QCOMPARE(script.problems().join(u" / "_s), QString());
}

// Text typed and marked up in all three areas comes back, with caption and
// caret; and again after typing on in the restored window and a second
// crash, the journal going on from where the first left off.
void TestRecovery::restoresWhatWasTyped_data() {
  QTest::addColumn<QString>("actions");
  QTest::addColumn<qsizetype>("snapshotLimit"); // 0: the document kept by its file
  const QString work = u"type:Quillmark; Shift+Home; Ctrl+B; Return; type:日本語の記事。; Ctrl+2;"
                       u" Tab; type:[[リンク]]; Tab; type:{{stub}}; Shift+Tab; Shift+Tab;"
                       u" Left; Left"_s;
  const qsizetype whole = qsizetype(1) << 20;
  QTest::newRow("new document") << work << whole;
  QTest::newRow("opened file") << u"Ctrl+O open:b.txt;"_s + work << whole;
  QTest::newRow("opened file, kept by its file") << u"Ctrl+O open:b.txt;"_s + work << qsizetype(0);
  QTest::newRow("saved as, then typed on")
      << u"type:first; Ctrl+S save:c.txt;"_s + work << qsizetype(0);
  QTest::newRow("opened, saved, then typed on")
      << u"Ctrl+O open:b.txt; type:x; Ctrl+S;"_s + work << qsizetype(0);
}

void TestRecovery::restoresWhatWasTyped() {
  QFETCH(QString, actions);
  QFETCH(qsizetype, snapshotLimit);
  Journal::setSnapshotLimit(snapshotLimit);

  DialogScript script(m_dir->path());
  auto instance = std::make_unique<Instance>(folder(), script);
  run(*instance, script, actions);
  QVERIFY(qmtest::documentArea(&instance->window)->model()->text().contains(u"Quillmark'''\n"_s));
  crashAndRestore(instance, script);
  QCOMPARE(journals().size(), 1);
  run(*instance, script, u"type:さらに; Tab; type:x"_s);
  crashAndRestore(instance, script);
}

// No discards the journal; Cancel leaves it for the next start.
void TestRecovery::declinedOrPutOff() {
  DialogScript script(m_dir->path());
  auto first = std::make_unique<Instance>(folder(), script);
  run(*first, script, u"type:unsaved"_s);
  QTRY_COMPARE_WITH_TIMEOUT(journalView(first->journal->path()).value(0), u"unsaved"_s, kPatience);
  const QStringList left = journals();
  crash(first);

  script.add(u"ask:Esc"_s);
  auto later = std::make_unique<Instance>(folder(), script);
  QCOMPARE(qmtest::documentArea(&later->window)->model()->text(), QString());
  QVERIFY(!qmtest::documentArea(&later->window)->model()->isModified());
  QCOMPARE(journals(), left);
  later.reset();

  script.add(u"ask:N"_s);
  auto declined = std::make_unique<Instance>(folder(), script);
  QCOMPARE(qmtest::documentArea(&declined->window)->model()->text(), QString());
  QCOMPARE(journals(), QStringList());
  declined.reset();

  // Nothing is asked again.
  Instance next(folder(), script);
  QCOMPARE(qmtest::documentArea(&next.window)->model()->text(), QString());
}

// Several instances died: their journals are offered newest first, and
// once one is restored the rest wait for the next start.
void TestRecovery::newestOfferedFirst() {
  DialogScript script(m_dir->path());
  for (const QString& name : {u"a.txt"_s, u"b.txt"_s}) {
    // The second start is offered the first one's work: for later.
    if (name == u"b.txt"_s)
      script.add(u"ask:Esc"_s);
    auto instance = std::make_unique<Instance>(folder(), script);
    run(*instance, script, u"Ctrl+O open:%1; type:typed"_s.arg(name));
    QTRY_COMPARE_WITH_TIMEOUT(journalView(instance->journal->path()).value(0).left(5), u"typed"_s,
                              kPatience);
    crash(instance);
  }
  QStringList asked;
  auto answer = [&asked](Qt::Key key) {
    return [&asked, key](QWidget* dialog) {
      auto* box = qobject_cast<QMessageBox*>(dialog);
      if (!box)
        return u"expected the question"_s;
      asked << box->text();
      QTest::keyClick(box->focusWidget() ? box->focusWidget() : box, key);
      return QString();
    };
  };
  script.add(u"newest"_s, answer(Qt::Key_N));
  script.add(u"older"_s, answer(Qt::Key_Y));
  auto restored = std::make_unique<Instance>(folder(), script);
  QCOMPARE(asked.size(), 2);
  QVERIFY2(asked[0].contains(u"ファイル "_s + path(u"b.txt"_s)), qPrintable(asked[0]));
  QVERIFY2(asked[1].contains(u"ファイル "_s + path(u"a.txt"_s)), qPrintable(asked[1]));
  QCOMPARE(qmtest::documentArea(&restored->window)->model()->text(), u"typeda\n"_s);
  QCOMPARE(restored->window.windowTitle(), path(u"a.txt"_s));
  QCOMPARE(journals().size(), 1);
}

// Nothing in it can be used: one line in the error box, the journal renamed
// beside the others, and a normal start.
void TestRecovery::unreadableJournalsAreSetAside_data() {
  QTest::addColumn<QString>("kind");
  QTest::addColumn<QString>("message"); // %1: the journal as set aside, %2: the fixture folder
  const QString unreadable =
      u"前回の編集内容の記録を読み取れないため、復元できません。記録は %1 に残しました."_s;
  QTest::newRow("not a journal") << u"other"_s << unreadable;
  QTest::newRow("base cut short") << u"cut"_s << unreadable;
  QTest::newRow("from a newer version") << u"newer"_s << unreadable;
  QTest::newRow("the document's file is gone")
      << u"gone"_s
      << u"ファイル %2/gone.txt を読めないため、前回の編集内容を復元できません。記録は %1 "
         u"に残しました."_s;
}

void TestRecovery::unreadableJournalsAreSetAside() {
  QFETCH(QString, kind);
  QFETCH(QString, message);
  Base newDocument;
  newDocument.texts[0] = {u"typed"_s, {}};
  newDocument.state.caption = kInitialCaption;
  newDocument.state.modified = true;
  Base fromFile;
  fromFile.fromFile = true;
  fromFile.file = {path(u"gone.txt"_s), 3, 0, textHash({u"abc"_s, {}}), 3};
  fromFile.state.caption = path(u"gone.txt"_s);
  fromFile.state.documentIsFile = true;
  fromFile.state.modified = true;
  QByteArray journal = fileHeader() + record(newDocument);
  if (kind == u"other"_s)
    journal = "some bytes\r\n";
  else if (kind == u"cut"_s)
    journal.chop(3);
  else if (kind == u"newer"_s)
    journal[8] = char(kFormatVersion + 1);
  else
    journal = fileHeader() + record(fromFile) + record(Edit{0, 0, 0, {u"x"_s, {}}});

  QVERIFY(QDir().mkpath(folder()));
  const QString name = u"20240101-000000-1"_s;
  QVERIFY(qmtest::putFile(QDir(folder()).filePath(name + u".journal"_s), journal));
  const QString aside = QDir(folder()).filePath(name + u".journal.unreadable"_s);

  DialogScript script(m_dir->path());
  script.add(kind == u"gone"_s ? u"ask:Y error"_s : u"error"_s);
  Instance instance(folder(), script);
  QCOMPARE(script.shownErrors().size(), 1);
  QCOMPARE(script.shownErrors().at(0).text,
           QString(message).replace(u"%2"_s, m_dir->path()).arg(aside));
  QCOMPARE(qmtest::fileContents(aside), journal);
  QCOMPARE(journals(), QStringList());
  QCOMPARE(qmtest::documentArea(&instance.window)->model()->text(), QString());
  QCOMPARE(instance.window.windowTitle(), kInitialCaption);
}

// A crash in the middle of a write leaves part of a record: everything
// before it comes back, the user hears that the rest could not be read, the
// journal is set aside whole, and a new one goes on from what came back.
void TestRecovery::tornJournalRestoresWhatIsWhole() {
  DialogScript script(m_dir->path());
  auto first = std::make_unique<Instance>(folder(), script);
  run(*first, script, u"type:kept"_s);
  QTRY_COMPARE_WITH_TIMEOUT(journalView(first->journal->path()).value(0), u"kept"_s, kPatience);
  first->journal->waitForWriter();
  const QString journal = first->journal->path();
  const qsizetype whole = qmtest::fileContents(journal).size();
  run(*first, script, u"type:-lost"_s);
  first->journal->flush();
  first->journal->waitForWriter();
  QVERIFY(qmtest::fileContents(journal).size() > whole + 1);
  crash(first);
  QFile file(journal);
  QVERIFY(file.resize(whole + 1));
  const QByteArray torn = qmtest::fileContents(journal);

  script.add(u"ask:Y error"_s);
  auto second = std::make_unique<Instance>(folder(), script);
  QCOMPARE(qmtest::documentArea(&second->window)->model()->text(), u"kept"_s);
  QCOMPARE(script.shownErrors().size(), 1);
  QVERIFY2(script.shownErrors().at(0).text.contains(u"の 1 バイト) が読み取れません"_s),
           qPrintable(script.shownErrors().at(0).text));
  QCOMPARE(qmtest::fileContents(journal + u".unreadable"_s), torn);
  run(*second, script, u"End; type:+more"_s);
  QTRY_COMPARE_WITH_TIMEOUT(journalView(second->journal->path()).value(0), u"kept+more"_s,
                            kPatience);
  QCOMPARE(qmtest::fileContents(journal + u".unreadable"_s), torn);
}

// Damage in any record of a journal: what lies before it comes back when
// the user takes it, they are told from when on and how many bytes could not
// be read, and the journal is set aside whole, never removed.
void TestRecovery::damagedJournalIsSetAsideAndTold_data() {
  QTest::addColumn<int>("damaged"); // the record with a changed byte: 0 is the base
  QTest::addColumn<QString>("answer");
  QTest::addColumn<QString>("restored"); // Memo1 afterwards
  QTest::addColumn<int>("intactState");  // the last state before the damage: 0 the base's
  // The journal: base "typed", edit " one", state 1, edit " two", state 2.
  QTest::newRow("base: nothing can be read") << 0 << u""_s << u""_s << -1;
  QTest::newRow("first edit, restored") << 1 << u"Y"_s << u"typed"_s << 0;
  QTest::newRow("first state, restored") << 2 << u"Y"_s << u"typed one"_s << 0;
  QTest::newRow("second edit, restored") << 3 << u"Y"_s << u"typed one"_s << 1;
  QTest::newRow("last state, restored") << 4 << u"Y"_s << u"typed one two"_s << 1;
  QTest::newRow("second edit, declined") << 3 << u"N"_s << u""_s << 1;
}

void TestRecovery::damagedJournalIsSetAsideAndTold() {
  QFETCH(int, damaged);
  QFETCH(QString, answer);
  QFETCH(QString, restored);
  QFETCH(int, intactState);
  const qint64 times[] = {1700000000000, 1700000060000, 1700000120000};
  Base base;
  base.texts[0] = {u"typed"_s, {}};
  base.state.caption = kInitialCaption;
  base.state.modified = true;
  base.state.changedAt = times[0];
  State state = base.state;
  QList<QByteArray> records{record(base)};
  records << record(Edit{0, 5, 0, {u" one"_s, {}}});
  state.changedAt = times[1];
  state.caret = state.anchor = 9;
  records << record(state);
  records << record(Edit{0, 9, 0, {u" two"_s, {}}});
  state.changedAt = times[2];
  state.caret = state.anchor = 13;
  records << record(state);
  QByteArray journal = fileHeader();
  qsizetype damagedAt = 0;
  for (int i = 0; i < records.size(); ++i) {
    if (i == damaged)
      damagedAt = journal.size();
    journal += records[i];
  }
  // A byte of the record's length: the rest of the file no longer lines up.
  journal[damagedAt] = char(journal[damagedAt] ^ 0x40);

  QVERIFY(QDir().mkpath(folder()));
  const QString name = u"20240101-000000-1"_s;
  QVERIFY(qmtest::putFile(QDir(folder()).filePath(name + u".journal"_s), journal));
  const QString aside = QDir(folder()).filePath(name + u".journal.unreadable"_s);

  DialogScript script(m_dir->path());
  script.add(answer.isEmpty() ? u"error"_s : u"ask:"_s + answer + u" error"_s);
  Instance instance(folder(), script);
  QCOMPARE(script.shownErrors().size(), 1);
  QString told;
  if (intactState < 0) {
    told = u"前回の編集内容の記録を読み取れないため、復元できません。記録は %1 に残しました."_s.arg(
        aside);
  } else {
    const QString from = QDateTime::fromMSecsSinceEpoch(times[intactState])
                             .toLocalTime()
                             .toString(u"yyyy/MM/dd HH:mm:ss"_s);
    told = u"前回の編集内容の記録の一部 (%1 より後の %2 バイト) が読み取れません。"_s.arg(
               from, QString::number(journal.size() - damagedAt)) +
           (answer == u"Y"_s ? u"読み取れた所までを復元しました。"_s
                             : u"その部分の編集は復元できません。"_s) +
           u"記録は %1 に残しました."_s.arg(aside);
  }
  QCOMPARE(script.shownErrors().at(0).text, told);
  QCOMPARE(qmtest::fileContents(aside), journal);
  QCOMPARE(qmtest::documentArea(&instance.window)->model()->text(), restored);
  if (answer != u"Y"_s) {
    QCOMPARE(journals(), QStringList());
    return;
  }
  // The new journal holds what came back from the start, written by its
  // own thread.
  QTRY_COMPARE_WITH_TIMEOUT(journals().size(), 1, kPatience);
  QTRY_COMPARE_WITH_TIMEOUT(journalView(instance.journal->path()), windowView(instance.window),
                            kPatience);
}

// A file size limit stops the journal's writes as a full disk does: the
// window says so once, in a line that takes no key, typing goes on, and
// once the limit is gone the journal catches up by itself.
void TestRecovery::journalThatCannotWriteIsToldOnce() {
  DialogScript script(m_dir->path());
  Instance instance(folder(), script);
  QSignalSpy told(instance.journal.get(), &Journal::keepingUpChanged);
  run(instance, script, u"type:start"_s);
  QTRY_COMPARE_WITH_TIMEOUT(journalView(instance.journal->path()).value(0), u"start"_s, kPatience);
  instance.journal->waitForWriter();
  auto limit = std::make_unique<FileSizeLimit>(QFileInfo(instance.journal->path()).size() + 100);
  QVERIFY(limit->active());

  run(instance, script, u"type:"_s + QString(2000, u'あ'));
  QTRY_COMPARE_WITH_TIMEOUT(told.size(), 1, kPatience);
  QCOMPARE(told.at(0).at(0).toBool(), false);
  QVERIFY2(
      qm::currentNotice(&instance.window).startsWith(u"編集内容の記録をディスクに書き込めません"_s),
      qPrintable(qm::currentNotice(&instance.window)));
  QCOMPARE(QApplication::focusWidget(), qmtest::documentArea(&instance.window));
  // Typing on: the journal still cannot write, and says nothing more.
  run(instance, script, u"type:"_s + QString(2000, u'い'));
  instance.journal->flush();
  instance.journal->waitForWriter();
  QCOMPARE(told.size(), 1);
  QCOMPARE(qmtest::documentArea(&instance.window)->model()->text(),
           u"start"_s + QString(2000, u'あ') + QString(2000, u'い'));

  limit.reset();
  QTRY_COMPARE_WITH_TIMEOUT(told.size(), 2, 3 * Journal::kRetryInterval);
  QCOMPARE(told.at(1).at(0).toBool(), true);
  QCOMPARE(qm::currentNotice(&instance.window), u"編集内容の記録の書き込みが元に戻りました"_s);
  QTRY_COMPARE_WITH_TIMEOUT(journalView(instance.journal->path()), windowView(instance.window),
                            kPatience);
  QCOMPARE(script.problems().join(u" / "_s), QString());
}

// No journal can be kept in a folder that cannot be made: the window says
// so, and works on without one.
void TestRecovery::journalThatCannotStartIsTold() {
  TQuillmark window;
  QVERIFY(qmtest::showActive(&window));
  const QString unusable = path(u"a.txt"_s) + u"/recovery"_s;
  DialogScript script(m_dir->path());
  QVERIFY(!window.startJournal(unusable));
  QCOMPARE(qm::currentNotice(&window),
           u"編集内容の記録をフォルダ %1 に作れません。プログラムが異常終了すると、保存していない"
           u"編集内容は失われます"_s.arg(unusable));
  QCOMPARE(script.problems().join(u" / "_s), QString());
}

// The window closed by any path: the journal and its lock go.
void TestRecovery::cleanEndsLeaveNothing_data() {
  QTest::addColumn<QString>("actions");
  QTest::addColumn<bool>("closed");
  QTest::newRow("close after saving") << u"Ctrl+S save:c.txt; close ask:Y save:c.txt"_s << true;
  QTest::newRow("close answered No") << u"close ask:N"_s << true;
  QTest::newRow("Exit answered No") << u"exit ask:N"_s << true;
  QTest::newRow("close answered Cancel: still running") << u"close ask:Esc"_s << false;
}

void TestRecovery::cleanEndsLeaveNothing() {
  QFETCH(QString, actions);
  QFETCH(bool, closed);
  DialogScript script(m_dir->path());
  auto instance = std::make_unique<Instance>(folder(), script);
  run(*instance, script, u"type:text; Tab; type:held;"_s);
  QTRY_COMPARE_WITH_TIMEOUT(journals().size(), 1, kPatience);
  run(*instance, script, actions);
  QCOMPARE(!instance->window.isVisible(), closed);
  if (!closed) {
    QCOMPARE(journals().size(), 1);
    return;
  }
  // What the program does once its window has closed.
  instance.reset();
  QCOMPARE(QDir(folder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
           QStringList());
}

// Saved and not changed since: the text is in its file, so a crash leaves
// nothing to ask about, although the document still counts as modified.
void TestRecovery::savedWorkIsNotOffered() {
  DialogScript script(m_dir->path());
  auto first = std::make_unique<Instance>(folder(), script);
  run(*first, script, u"Ctrl+O open:a.txt; type:x; Ctrl+S"_s);
  QVERIFY(qmtest::documentArea(&first->window)->model()->isModified());
  QTRY_COMPARE_WITH_TIMEOUT(journalView(first->journal->path()).value(0), u"xa\n"_s, kPatience);
  crash(first);
  Instance second(folder(), script);
  QCOMPARE(qmtest::documentArea(&second.window)->model()->text(), QString());
  QCOMPARE(journals(), QStringList());
}

// Two instances in one folder: neither offers the other's journal while
// both run.
void TestRecovery::liveJournalsAreNotOffered() {
  DialogScript script(m_dir->path());
  Instance one(folder(), script);
  run(one, script, u"type:one"_s);
  Instance two(folder(), script);
  run(two, script, u"type:two"_s);
  QTRY_COMPARE_WITH_TIMEOUT(journals().size(), 2, kPatience);
  Instance three(folder(), script);
  QCOMPARE(qmtest::documentArea(&three.window)->model()->text(), QString());
  QCOMPARE(script.problems().join(u" / "_s), QString());
  QCOMPARE(journals().size(), 2);
  QCOMPARE(journalView(one.journal->path()).value(0), u"one"_s);
  QCOMPARE(journalView(two.journal->path()).value(0), u"two"_s);
}

// Bytes that are no character, and characters read from the code that is
// not their own, come back as they were: saving the restored document
// writes what the crashed program would have written. Typed right after
// them, or pasted from among them.
void TestRecovery::rawBytesSaveAsBefore_data() {
  QTest::addColumn<QString>("actions");
  QTest::addColumn<qsizetype>("snapshotLimit"); // 0: the document kept by its file
  const QString typed = u"Right; Right; Right; type:typed; End; type:日本"_s;
  const QString pasted = u"Shift+End; Ctrl+C; Ctrl+End; Ctrl+V; Home; Ctrl+V"_s;
  const qsizetype whole = qsizetype(1) << 20;
  QTest::newRow("typed, kept whole") << typed << whole;
  QTest::newRow("typed, kept by its file") << typed << qsizetype(0);
  QTest::newRow("pasted, kept whole") << pasted << whole;
  QTest::newRow("pasted, kept by its file") << pasted << qsizetype(0);
}

void TestRecovery::rawBytesSaveAsBefore() {
  QFETCH(QString, actions);
  QFETCH(qsizetype, snapshotLimit);
  Journal::setSnapshotLimit(snapshotLimit);
  // A raw byte, 纊 and ≒ from their NEC codes, more raw bytes.
  const QByteArray raw = "\x93\xFA\xFF\x80raw\xED\x40\x87\x90\xA0\r\n\x82\xA0\xFD\xFE\x81";
  QVERIFY(qmtest::putFile(path(u"raw.txt"_s), raw));
  DialogScript script(m_dir->path());
  auto first = std::make_unique<Instance>(folder(), script);
  run(*first, script, u"Ctrl+O open:raw.txt; "_s + actions);
  // What its Save would write (a real Save would leave nothing unsaved).
  const QByteArray expected =
      qm::textfile::fromText(qmtest::documentArea(&first->window)->model()->markedText()).bytes;
  QVERIFY(expected != raw);
  QVERIFY(expected.contains("\xFF\x80"));
  QVERIFY(expected.contains("\xED\x40\x87\x90"));
  crashAndRestore(first, script);
  run(*first, script, u"Ctrl+S"_s);
  QCOMPARE(qmtest::fileContents(path(u"raw.txt"_s)), expected);
}

// A UTF-8 document restored is saved as UTF-8, with its byte-order mark and
// line ends, whether the journal kept its text or the file it came from.
void TestRecovery::utf8SavesAsUtf8_data() {
  QTest::addColumn<QByteArray>("file");
  QTest::addColumn<qsizetype>("snapshotLimit"); // 0: the document kept by its file
  QTest::addColumn<QByteArray>("saved");        // after typing x at the start
  const QByteArray text = u"日本語の記事\n二行目\n"_s.toUtf8();
  const QByteArray crLf = u"日本語の記事\r\n二行目\r\n"_s.toUtf8();
  const QByteArray bom("\xEF\xBB\xBF");
  const qsizetype whole = qsizetype(1) << 20;
  QTest::newRow("LF, kept whole") << text << whole << "x" + text;
  QTest::newRow("LF, kept by its file") << text << qsizetype(0) << "x" + text;
  QTest::newRow("mark and CR LF, kept whole") << bom + crLf << whole << bom + "x" + crLf;
  QTest::newRow("mark and CR LF, kept by its file")
      << bom + crLf << qsizetype(0) << bom + "x" + crLf;
}

void TestRecovery::utf8SavesAsUtf8() {
  QFETCH(QByteArray, file);
  QFETCH(qsizetype, snapshotLimit);
  QFETCH(QByteArray, saved);
  Journal::setSnapshotLimit(snapshotLimit);
  QVERIFY(qmtest::putFile(path(u"u.txt"_s), file));
  DialogScript script(m_dir->path());
  auto instance = std::make_unique<Instance>(folder(), script);
  run(*instance, script, u"Ctrl+O open:u.txt; type:x"_s);
  QCOMPARE(instance->window.documentFile()->format().encoding, qm::textfile::Encoding::Utf8);
  crashAndRestore(instance, script);
  run(*instance, script, u"Ctrl+S"_s);
  QCOMPARE(qmtest::fileContents(path(u"u.txt"_s)), saved);
}

// Open puts a new document in place of the shown one, filled in pieces:
// the journal starts afresh from it, one base with no edits, and goes on
// with what is typed into it.
void TestRecovery::openIsOneBase_data() {
  QTest::addColumn<qsizetype>("snapshotLimit"); // 0: the document kept by its file
  QTest::newRow("kept whole") << (qsizetype(1) << 24);
  QTest::newRow("kept by its file") << qsizetype(0);
}

void TestRecovery::openIsOneBase() {
  QFETCH(qsizetype, snapshotLimit);
  Journal::setSnapshotLimit(snapshotLimit);
  // 300,000 characters: loaded in pieces, into many joined blocks.
  QVERIFY(
      qmtest::putFile(path(u"long.txt"_s),
                      QByteArray("\x8B\x4C\x8E\x96\x82\xCC\x96\x7B\x95\xB6\r\n").repeated(50000)));
  DialogScript script(m_dir->path());
  auto first = std::make_unique<Instance>(folder(), script);
  run(*first, script, u"Ctrl+O open:long.txt; Ctrl+End; type:after"_s);
  const qsizetype length = qmtest::documentArea(&first->window)->model()->text().size();
  QCOMPARE(length, 300005);
  QTRY_COMPARE_WITH_TIMEOUT(journalView(first->journal->path()), windowView(first->window),
                            kPatience);
  const Contents journal = parse(qmtest::fileContents(first->journal->path()));
  QCOMPARE(journal.base.fromFile, snapshotLimit == 0);
  QCOMPARE(journal.base.length(0), 300000);
  QStringList edits;
  for (const Contents::Entry& entry : journal.entries) {
    if (entry.isEdit)
      edits << u"%1 %2 %3 %4"_s.arg(entry.edit.area)
                   .arg(entry.edit.from)
                   .arg(entry.edit.removed)
                   .arg(entry.edit.inserted.text);
  }
  QCOMPARE(edits, QStringList{u"0 300000 0 after"_s});
  crashAndRestore(first, script);
}

// Replace all is many edits and one step to undo; undone and redone, it is
// journaled as the text area shows it, over a file loaded into joined
// blocks, raw bytes between the matches.
void TestRecovery::replaceAllAndUndo_data() {
  QTest::addColumn<QString>("after"); // actions in Memo1 once the dialog has closed
  QTest::addColumn<qsizetype>("snapshotLimit");
  const qsizetype whole = qsizetype(1) << 20;
  QTest::newRow("replaced") << QString() << whole;
  QTest::newRow("replaced, kept by its file") << QString() << qsizetype(0);
  QTest::newRow("undone") << u"Ctrl+Z"_s << qsizetype(0);
  QTest::newRow("undone and redone") << u"Ctrl+Z; Ctrl+Shift+Z"_s << qsizetype(0);
  QTest::newRow("typed on") << u"Ctrl+End; type:x"_s << whole;
}

void TestRecovery::replaceAllAndUndo() {
  QFETCH(QString, after);
  QFETCH(qsizetype, snapshotLimit);
  Journal::setSnapshotLimit(snapshotLimit);
  QByteArray file;
  for (int line = 0; line < 400; ++line) // "[[東京]] " and a raw byte
    file += "[[\x93\x8C\x8B\x9E]] \xFF" + QByteArray::number(line) + "\r\n";
  QVERIFY(qmtest::putFile(path(u"many.txt"_s), file));
  DialogScript script(m_dir->path());
  auto first = std::make_unique<Instance>(folder(), script);
  run(*first, script, u"Ctrl+O open:many.txt; Ctrl+F"_s);
  const auto focused = [] {
    QWidget* widget = QApplication::focusWidget();
    return widget ? widget->objectName() : QString();
  };
  QTRY_COMPARE(focused(), u"findText"_s);
  qmtest::typeText(QApplication::focusWidget(), u"東京"_s);
  qmtest::press(Qt::Key_H, Qt::ControlModifier);
  QTRY_COMPARE(focused(), u"replaceText"_s);
  qmtest::typeText(QApplication::focusWidget(), u"京都府"_s);
  qmtest::press(Qt::Key_A, Qt::AltModifier);
  QTRY_VERIFY(!qmtest::documentArea(&first->window)->model()->text().contains(u"東京"_s));
  QCOMPARE(qmtest::documentArea(&first->window)->model()->text().count(u"京都府"_s), 400);
  qmtest::press(Qt::Key_Escape);
  QTRY_VERIFY(!first->window.findChild<QWidget*>(u"FindDialog1"_s)->isVisible());
  // The window comes back active, Memo1 focused, as a window manager makes it.
  QVERIFY(qmtest::showActive(&first->window));
  QCOMPARE(QApplication::focusWidget(), qmtest::documentArea(&first->window));
  run(*first, script, after);
  crashAndRestore(first, script);
}

// A large document is journaled by the file it was read from; when another
// program changes that file, the journal takes the texts themselves.
void TestRecovery::fileChangedByAnotherProgram() {
  Journal::setSnapshotLimit(0);
  DialogScript script(m_dir->path());
  auto first = std::make_unique<Instance>(folder(), script);
  run(*first, script, u"Ctrl+O open:b.txt; type:edited"_s);
  const QString journal = first->journal->path();
  auto basedOnFile = [&] { return parse(qmtest::fileContents(journal)).base.fromFile; };
  QTRY_VERIFY_WITH_TIMEOUT(basedOnFile(), kPatience);
  QVERIFY(qmtest::putFile(path(u"b.txt"_s), "changed elsewhere\r\n"));
  QTRY_VERIFY_WITH_TIMEOUT(!basedOnFile(), kPatience);
  crashAndRestore(first, script);
}

// The restored document's file is the one the crashed program knew: Save
// asks before it writes over what another program wrote since.
void TestRecovery::saveAfterRestoreMindsOtherPrograms() {
  DialogScript script(m_dir->path());
  auto first = std::make_unique<Instance>(folder(), script);
  run(*first, script, u"Ctrl+O open:a.txt; type:mine"_s);
  QTRY_COMPARE_WITH_TIMEOUT(journalView(first->journal->path()), windowView(first->window),
                            kPatience);
  crash(first);
  QVERIFY(qmtest::putFile(path(u"a.txt"_s), "theirs\r\n"));
  script.add(u"ask:Y"_s);
  Instance second(folder(), script);
  run(second, script, u"Ctrl+S ask:N"_s);
  QCOMPARE(qmtest::fileContents(path(u"a.txt"_s)), QByteArray("theirs\r\n"));
  run(second, script, u"Ctrl+S ask:Y"_s);
  QCOMPARE(qmtest::fileContents(path(u"a.txt"_s)), QByteArray("minea\r\n"));
}

// A journal whose edits outgrow the texts is rewritten as the texts.
void TestRecovery::journalStaysSmall() {
  DialogScript script(m_dir->path());
  auto first = std::make_unique<Instance>(folder(), script);
  const QString text = QString(u"記事の本文。"_s).repeated(30000); // 180,000 characters
  qint64 largest = 0;
  for (int round = 0; round < 12; ++round) {
    qmtest::documentArea(&first->window)->selectAll();
    qmtest::documentArea(&first->window)->replaceSelection(text + QString::number(round));
    first->journal->flush();
    first->journal->waitForWriter();
    largest = qMax(largest, qint64(qmtest::fileContents(first->journal->path()).size()));
  }
  // The edits alone came to more than 4 MB; the texts take 360 KB.
  QVERIFY2(largest < 4 * 2 * text.size(), qPrintable(QString::number(largest)));
  crashAndRestore(first, script);
}

void TestRecovery::privateToTheUser() {
  DialogScript script(m_dir->path());
  Instance instance(folder(), script);
  run(instance, script, u"type:secret"_s);
  QTRY_COMPARE_WITH_TIMEOUT(journals().size(), 1, kPatience);
  // Owner, group and others; not what this user happens to be allowed.
  const QFile::Permissions mask(0x7077);
  QCOMPARE(QFileInfo(folder()).permissions() & mask,
           QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  QCOMPARE(QFileInfo(instance.journal->path()).permissions() & mask,
           QFile::ReadOwner | QFile::WriteOwner);
}

QTEST_MAIN(TestRecovery)
#include "tst_recovery.moc"
