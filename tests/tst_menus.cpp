// The menus as a person sees them: every item's caption, shortcut text and
// check mark, and the context menu's corrections.

#include "platform/menubuilder.h"
#include "support/windowparts.h"
#include "window/quillmark.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

// Each test builds a window of its own and reads the menu actions directly; no menu is opened, so
// nothing here waits for events.
class MenusTest : public QObject {
  Q_OBJECT
private Q_SLOTS:
  void mainMenuBar();
  void items_data();
  void items();
  void shortcutsAreDistinct();
  void contextMenu();
};

// The whole list is compared, so order and number of the menus count as much as the captions,
// ampersands included.
void MenusTest::mainMenuBar() {
  TQuillmark w;
  QStringList captions;
  for (QAction* a : w.menuBar()->actions())
    captions << a->text();
  QCOMPARE(captions, QStringList({"ファイル(&F)", "編集(&E)", "タグ挿入(&T)", "メッセージ(&M)",
                                  "見出し(&H)", "拡張弐段(&2)", "拡張参段(&3)"}));
}

// Each row names a menu by its object name and lists its entries in order. Both bars of an entry
// stay even when a part is empty: "終了(&X)||" has neither shortcut nor check mark.
void MenusTest::items_data() {
  QTest::addColumn<QString>("menu");
  QTest::addColumn<QStringList>("expected"); // caption|shortcut|check, "-" for a separator

  QTest::newRow("file") << "mnuFile1"
                        << QStringList{"開く(&O)|Ctrl+O|", "上書き保存(&S)|Ctrl+S|",
                                       "別名保存(&A)|Shift+Ctrl+S|", "-", "終了(&X)||"};
  QTest::newRow("edit")
      << "mnuEdit1"
      << QStringList{"取り消し(&U)|Ctrl+Z|",         "-",
                     "切り取り(&T)|Ctrl+X|",         "コピー(&C)|Ctrl+C|",
                     "貼り付け(&P)|Ctrl+V|",         "-",
                     "総てを選択(&A)|Ctrl+A|",       "-",
                     "フォント設定(&F)|Ctrl+Alt+F|", "右端で折り返し(&W)|Ctrl+Alt+W|checked"};
  QTest::newRow("insert") << "mnuInsert1"
                          << QStringList{"[[内部リンク]] (&L)|Ctrl+L|",
                                         "'''強い強調／太字'' (&B)|Ctrl+B|",
                                         "''弱い強調／斜体'' (&I)|Ctrl+I|",
                                         "-",
                                         "<!--コメントアウト-->(&C)|Ctrl+T|",
                                         "&wiki化しない(nowiki)|Ctrl+W|",
                                         "-",
                                         "[外部リンク] (&E)|Shift+Ctrl+L|",
                                         "リダイレクト(#&REDIRECT)|Shift+Ctrl+R|",
                                         "今日の日付を挿入(&T)|Shift+Ctrl+D|",
                                         "画像リンク(&G)|Shift+Ctrl+I|"};
  QTest::newRow("message") << "mnuMessage1"
                           << QStringList{"スタブ宣言(&S)|Ctrl+Alt+S|",
                                          "曖昧さ回避(&D)|Ctrl+Alt+D|", "-",
                                          "署名(&G)|Ctrl+Alt+G|"};
  QTest::newRow("heading") << "Heading1"
                           << QStringList{"&1段|Ctrl+1|", "&2段|Ctrl+2|", "&3段|Ctrl+3|",
                                          "&4段|Ctrl+4|", "&5段|Ctrl+5|", "&6段|Ctrl+6|"};
  QTest::newRow("second tier") << "mnuExEdit2"
                               << QStringList{
                                      "切り取り(&T)|Shift+Ctrl+X|", "コピー(&C)|Shift+Ctrl+C|",
                                      "貼り付け(&P)|Shift+Ctrl+V|", "-", "表示(&V)||checked"};
  QTest::newRow("third tier") << "mnuExEdit3"
                              << QStringList{"切り取り(&T)|Ctrl+Alt+X|", "コピー(&C)|Ctrl+Alt+C|",
                                             "貼り付け(&P)|Ctrl+Alt+V|", "-", "表示(&V)||checked"};
}

// Caption, shortcut text as the menu shows it, and check mark of every item,
// and the key that the shortcut really binds.
void MenusTest::items() {
  QFETCH(QString, menu);
  QFETCH(QStringList, expected);
  TQuillmark w;
  QMenu* m = qmtest::menu(&w, menu);
  QVERIFY(m);
  QStringList shown;
  for (QAction* a : m->actions()) {
    // A separator is noted by a dash alone, so its visibility needs a check of its own; a hidden
    // one would otherwise pass.
    if (a->isSeparator()) {
      QVERIFY(a->isVisible());
      shown << "-";
      continue;
    }
    const QString shortcut = qm::shortcutTextOf(a);
    // The shown text and the bound key are separate things, so the text is parsed back and
    // compared. Parsing accepts the modifiers in any order, so "Shift+Ctrl+S" equals the key that
    // Qt itself writes as "Ctrl+Shift+S". An empty text must go with no shortcut at all.
    QCOMPARE(a->shortcut(), QKeySequence(shortcut, QKeySequence::PortableText));
    shown << qm::captionOf(a) + "|" + shortcut + "|" + (a->isChecked() ? "checked" : "");
  }
  QCOMPARE(shown, expected);
}

// Qt treats a shortcut shared by two enabled actions as ambiguous and triggers neither, so a
// duplicate would disable both commands.
void MenusTest::shortcutsAreDistinct() {
  TQuillmark w;
  QSet<QKeySequence> seen;
  // The window owns the menu items; its file dialogs own actions of their own.
  for (QAction* a : w.findChildren<QAction*>(QString(), Qt::FindDirectChildrenOnly)) {
    // Items without a shortcut all have the same empty sequence and would count as duplicates of
    // each other.
    if (a->shortcut().isEmpty())
      continue;
    QVERIFY2(!seen.contains(a->shortcut()), qPrintable(a->shortcut().toString()));
    seen.insert(a->shortcut());
  }
  // The sum of the shortcuts listed in items_data: 3 file, 7 edit, 9 insert, 3 message, 6 heading
  // and 3 for each of the two tiers. A new shortcut has to be added there and counted here.
  QCOMPARE(seen.size(), 34);
}

// The comment item repeats the internal link's L, so it is shown with Z;
// the trailing separator is never shown; no item has a shortcut.
void MenusTest::contextMenu() {
  TQuillmark w;
  QStringList shown;
  for (QAction* a : qmtest::menu(&w, "PopupMenu1")->actions()) {
    // Checked before the visibility test, so it holds for hidden entries too.
    QVERIFY(a->shortcut().isEmpty());
    if (a->isVisible())
      shown << (a->isSeparator() ? QStringLiteral("-") : a->text());
  }
  // The access letters are all different, which lets a single key press choose an item;
  // contextMenuTwins in the markup tests relies on that.
  QCOMPARE(shown, QStringList({"直前の操作の取り消し (&U)", "切り取り (&T)", "コピー (&C)",
                               "貼り付け (&P)", "-", "[[内部リンク]] (&L)",
                               "'''強い強調／太字''' (&B)", "''弱い強調／斜体'' (&I)", "-",
                               "<!--コメントアウト-->(&Z)", "&wiki化しない(nowiki)",
                               "[外部リンク](&E)", "リダイレクト(#&REDIRECT)", "総て選択 (&A)"}));
  // The list above would look the same if the separator did not exist, so it is looked up by name
  // and must be there but hidden.
  QAction* trailing = qmtest::action(&w, "N12");
  QVERIFY(trailing);
  QVERIFY(!trailing->isVisible());
}

QTEST_MAIN(MenusTest)
#include "tst_menus.moc"
