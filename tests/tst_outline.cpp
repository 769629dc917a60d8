// The outline window as a writer uses it: Ctrl+J opens it on the article's
// headings, typing filters them, Enter jumps to one; the marks that do not
// balance are listed and walked with F8 and Shift+F8; the window follows the
// caret and the edits.

#include "support/shownwindow.h"
#include "window/outlinecommands.h"
#include "window/outlinedialog.h"

#include "support/files.h"

#include <QLabel>
#include <QTemporaryDir>
#include <QLineEdit>
#include <QTreeWidget>

using Qt::StringLiterals::operator""_s;

namespace {

const QString kArticle = u"'''東京'''は首都。\n"
                         u"== 概要 ==\n"
                         u"本文。\n"
                         u"== 歴史 ==\n"
                         u"=== 江戸 ===\n"
                         u"<!--\n== 消した節 ==\n-->\n"
                         u"=== [[明治時代|明治]] ===\n"
                         u"==== Tokyo 府 ====\n"
                         u"== 脚注 ==\n"
                         u"<references />\n"_s;

qm::OutlineDialog* outlineDialog(TQuillmark& window) {
  return window.findChild<qm::OutlineDialog*>(QStringLiteral("OutlineDialog1"));
}

QString focusedName() {
  QWidget* w = QApplication::focusWidget();
  return w ? w->objectName() : QString();
}

// The shown headings as a tree: "text(children)" each, in order.
QString shownTree(QTreeWidgetItem* parent) {
  QStringList parts;
  for (int k = 0; k < parent->childCount(); ++k) {
    QTreeWidgetItem* item = parent->child(k);
    if (item->isHidden())
      continue;
    const QString children = shownTree(item);
    parts << item->text(0) + (children.isEmpty() ? QString() : u'(' + children + u')');
  }
  return parts.join(u' ');
}

QTreeWidget* headings(TQuillmark& window) {
  return window.findChild<QTreeWidget*>(QStringLiteral("outlineHeadings"));
}

QTreeWidget* problems(TQuillmark& window) {
  return window.findChild<QTreeWidget*>(QStringLiteral("outlineProblems"));
}

// Ctrl+J from the focused area, until the window has the focus in its box.
void openOutline(ShownWindow& shown) {
  shown.key(Qt::Key_J, Qt::ControlModifier);
  QTRY_COMPARE(focusedName(), QStringLiteral("outlineFilter"));
}

} // namespace

class OutlineTest : public QObject {
  Q_OBJECT
private Q_SLOTS:
  void opensOnTheHeadingsAsATree();
  void headingsOfAnOpenedFile();
  void filterFoldsWidthAndCase_data();
  void filterFoldsWidthAndCase();
  void enterJumpsToTheHeading();
  void escapeGivesTheFocusBack_data();
  void escapeGivesTheFocusBack();
  void currentSectionFollowsTheCaret();
  void listFollowsEdits();
  void problemsAreListedAndChosen();
  void noProblemsSaysSo();
  void f8WalksTheProblems();
};

void OutlineTest::opensOnTheHeadingsAsATree() {
  ShownWindow shown;
  shown.setText(kArticle, 0, 0);
  openOutline(shown);
  qm::OutlineDialog* dialog = outlineDialog(shown.window);
  QVERIFY(dialog->isVisible());
  QCOMPARE(dialog->windowTitle(), u"見出し一覧"_s);
  QCOMPARE(shownTree(headings(shown.window)->invisibleRootItem()),
           u"概要 歴史(江戸 明治(Tokyo 府)) 脚注"_s);
  // Enter on the first heading goes to the main area, the window staying
  // open behind it; Ctrl+J brings it back with the focus in its box.
  shown.key(Qt::Key_Return);
  QTRY_COMPARE(focusedName(), u"Memo1"_s);
  QVERIFY(dialog->isVisible());
  openOutline(shown);
}

// A file as Open reads it: CR LF line breaks, short lines joined in stored
// blocks and a heading line longer than a stored block keeps whole. The
// headings are listed, and a jump puts the caret at the start of the
// heading's line.
void OutlineTest::headingsOfAnOpenedFile() {
  QTemporaryDir folder;
  const QString path = folder.filePath(u"article.txt"_s);
  const QByteArray longTitle = QByteArray("\x82\xa0").repeated(12000); // あ
  QByteArray bytes;
  for (int k = 0; k < 40; ++k)
    bytes += "line " + QByteArray::number(k) + "\r\n";
  bytes += "== first ==\r\n";
  for (int k = 0; k < 40; ++k)
    bytes += "line " + QByteArray::number(k) + "\r\n";
  bytes += "=== " + longTitle + " ===\r\nlast";
  QVERIFY(qmtest::putFile(path, bytes));
  ShownWindow shown;
  shown.window.openFile(path);
  QTRY_VERIFY(shown.documentArea()->model()->length() > 12000);
  openOutline(shown);
  QTreeWidget* tree = headings(shown.window);
  QCOMPARE(tree->topLevelItemCount(), 1);
  QCOMPARE(tree->topLevelItem(0)->text(0), u"first"_s);
  QCOMPARE(tree->topLevelItem(0)->child(0)->text(0), QString(12000, u'あ'));
  shown.key(Qt::Key_Down);
  shown.key(Qt::Key_Return);
  QTRY_COMPARE(QApplication::focusWidget(), shown.documentArea());
  const QString text = shown.documentArea()->model()->text();
  QCOMPARE(shown.documentArea()->caretPosition(), text.indexOf(u"=== あ"));
}

void OutlineTest::filterFoldsWidthAndCase_data() {
  QTest::addColumn<QString>("typed");
  QTest::addColumn<QString>("tree");
  QTest::newRow("a heading and those above it") << u"明治"_s << u"歴史(明治)"_s;
  QTest::newRow("case set aside") << u"TOKYO"_s << u"歴史(明治(Tokyo 府))"_s;
  QTest::newRow("full-width letters") << u"ｔｏｋｙｏ"_s << u"歴史(明治(Tokyo 府))"_s;
  QTest::newRow("shown text, not markup") << u"明治時代"_s << u""_s;
  QTest::newRow("several") << u"脚"_s << u"脚注"_s;
}

void OutlineTest::filterFoldsWidthAndCase() {
  QFETCH(QString, typed);
  QFETCH(QString, tree);
  ShownWindow shown;
  shown.setText(kArticle, 0, 0);
  openOutline(shown);
  shown.type(typed);
  QCOMPARE(shownTree(headings(shown.window)->invisibleRootItem()), tree);
}

// Down to the second match, Enter: the caret at the start of its line, the
// line at the top of the view, the main area with the focus, and the next
// key typed lands there.
void OutlineTest::enterJumpsToTheHeading() {
  ShownWindow shown;
  QString text;
  for (int k = 0; k < 200; ++k)
    text += u"本文の行 %1。\n"_s.arg(k);
  text += u"== 目的 ==\n"_s + text + u"== 目標 ==\n"_s + text;
  shown.setText(text, 0, 0);
  openOutline(shown);
  shown.type(u"目"_s);
  shown.key(Qt::Key_Down);
  shown.key(Qt::Key_Return);
  QTRY_COMPARE(QApplication::focusWidget(), shown.documentArea());
  const qsizetype heading = text.indexOf(u"== 目標 ==");
  QCOMPARE(shown.documentArea()->caretPosition(), heading);
  qm::TextArea* area = shown.documentArea();
  // The caret's row is the first one shown.
  QVERIFY(area->cursorRect().top() >= 0);
  QVERIFY(area->cursorRect().top() < area->fontMetrics().height());
  shown.type(u"x"_s);
  QCOMPARE(area->model()->text().mid(heading, 4), u"x== "_s);
}

void OutlineTest::escapeGivesTheFocusBack_data() {
  QTest::addColumn<QString>("from");
  QTest::newRow("main area") << u"Memo1"_s;
  QTest::newRow("holding area") << u"Memo2"_s;
}

void OutlineTest::escapeGivesTheFocusBack() {
  QFETCH(QString, from);
  ShownWindow shown;
  shown.setText(kArticle, 0, 0);
  shown.area(from)->setFocus();
  QTRY_COMPARE(focusedName(), from);
  openOutline(shown);
  shown.key(Qt::Key_Escape);
  QTRY_VERIFY(!outlineDialog(shown.window)->isVisible());
  QTRY_COMPARE(focusedName(), from);
}

void OutlineTest::currentSectionFollowsTheCaret() {
  ShownWindow shown;
  shown.setText(kArticle, 0, 0);
  openOutline(shown);
  qm::OutlineDialog* dialog = outlineDialog(shown.window);
  QCOMPARE(dialog->currentSection(), -1);
  shown.documentArea()->selectRange(kArticle.indexOf(u"本文"), kArticle.indexOf(u"本文"));
  QCOMPARE(dialog->currentSection(), 0);
  shown.documentArea()->selectRange(kArticle.indexOf(u"Tokyo"), kArticle.indexOf(u"Tokyo"));
  QCOMPARE(dialog->currentSection(), 4);
  QTreeWidgetItem* item = headings(shown.window)->topLevelItem(1)->child(1)->child(0);
  QVERIFY(item->font(0).bold());
  QVERIFY(!headings(shown.window)->topLevelItem(0)->font(0).bold());
}

// A heading typed while the window is open shows once the typing pauses;
// one taken out goes.
void OutlineTest::listFollowsEdits() {
  ShownWindow shown;
  shown.setText(kArticle, 0, 0);
  openOutline(shown);
  for (int k = 0; k < 5; ++k)
    shown.key(Qt::Key_Down);
  shown.key(Qt::Key_Return);
  QTRY_COMPARE(focusedName(), u"Memo1"_s);
  QCOMPARE(shown.documentArea()->caretPosition(), kArticle.indexOf(u"== 脚注"));
  shown.key(Qt::Key_End, Qt::ControlModifier);
  shown.type(u"== 関連項目 ==\n"_s);
  QTRY_COMPARE(shownTree(headings(shown.window)->invisibleRootItem()),
               u"概要 歴史(江戸 明治(Tokyo 府)) 脚注 関連項目"_s);
  shown.documentArea()->selectRange(0, kArticle.indexOf(u"== 歴史"));
  shown.key(Qt::Key_Delete);
  QTRY_COMPARE(shownTree(headings(shown.window)->invisibleRootItem()),
               u"歴史(江戸 明治(Tokyo 府)) 脚注 関連項目"_s);
}

void OutlineTest::problemsAreListedAndChosen() {
  ShownWindow shown;
  const QString text = u"{{Infobox\n|名前 = 東京\n== 概要 ==\n[[東京\n本文 ]]\n"_s;
  shown.setText(text, 0, 0);
  openOutline(shown);
  QTreeWidget* list = problems(shown.window);
  QVERIFY(list->isVisible());
  QStringList rows;
  for (int k = 0; k < list->topLevelItemCount(); ++k) {
    QTreeWidgetItem* row = list->topLevelItem(k);
    rows << row->text(0) + u'|' + row->text(1) + u'|' + row->text(2);
  }
  QCOMPARE(rows, QStringList({u"1|{{|{{Infobox"_s, u"4|[[|[[東京"_s, u"5|]]|本文 ]]"_s}));
  QVERIFY(!shown.window.findChild<QLabel*>(u"outlineNoProblems"_s)->isVisible());
  // Tab into the list, its last row, Enter: the mark selected.
  shown.key(Qt::Key_Tab);
  shown.key(Qt::Key_Tab);
  QTRY_COMPARE(focusedName(), u"outlineProblems"_s);
  shown.key(Qt::Key_End);
  shown.key(Qt::Key_Return);
  QTRY_COMPARE(QApplication::focusWidget(), shown.documentArea());
  const qsizetype at = text.indexOf(u"]]");
  QCOMPARE(shown.documentArea()->selectedRange().from, at);
  QCOMPARE(shown.documentArea()->selectedRange().to, at + 2);
}

void OutlineTest::noProblemsSaysSo() {
  ShownWindow shown;
  shown.setText(kArticle, 0, 0);
  openOutline(shown);
  QLabel* none = shown.window.findChild<QLabel*>(u"outlineNoProblems"_s);
  QVERIFY(none->isVisible());
  QCOMPARE(none->text(), u"問題は見つかりませんでした。"_s);
  QVERIFY(!problems(shown.window)->isVisible());
}

// F8 and Shift+F8 from the caret without the window, around the ends.
void OutlineTest::f8WalksTheProblems() {
  ShownWindow shown;
  const QString text = u"a ]] b\n{{c\nd <ref>e\n"_s;
  const qsizetype closing = text.indexOf(u"]]");
  const qsizetype braces = text.indexOf(u"{{");
  const qsizetype ref = text.indexOf(u"<ref>");
  shown.setText(text, int(braces) + 1, 0);
  const auto selected = [&] {
    const qm::TextArea::Range range = shown.documentArea()->selectedRange();
    return text.mid(range.from, range.to - range.from) + u'@' + QString::number(range.from);
  };
  shown.key(Qt::Key_F8);
  QCOMPARE(selected(), u"<ref>@"_s + QString::number(ref));
  shown.key(Qt::Key_F8);
  QCOMPARE(selected(), u"]]@"_s + QString::number(closing));
  shown.key(Qt::Key_F8);
  QCOMPARE(selected(), u"{{@"_s + QString::number(braces));
  shown.key(Qt::Key_F8, Qt::ShiftModifier);
  QCOMPARE(selected(), u"]]@"_s + QString::number(closing));
  shown.key(Qt::Key_F8, Qt::ShiftModifier);
  QCOMPARE(selected(), u"<ref>@"_s + QString::number(ref));
  QVERIFY(!outlineDialog(shown.window) || !outlineDialog(shown.window)->isVisible());
}

QTEST_MAIN(OutlineTest)
#include "tst_outline.moc"
