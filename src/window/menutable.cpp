// Every menu item of the window, declared once: the field that holds it, its
// name, caption, shortcut as the menu shows it, check mark and handler. The
// menus are built from these tables and from nothing else.

#include "platform/menubuilder.h"
#include "platform/textarea.h"
#include "window/quillmark.h"
#include "window/shortcutrouter.h"

#include <QMenu>
#include <QMenuBar>
#include <vector>

namespace {

using Handler = void (TQuillmark::*)();
using ItemField = QAction* TQuillmark::*;
using MenuField = QMenu* TQuillmark::*;

struct Item {
  ItemField field;
  const char* name;
  const char* caption; // nullptr: a separator
  const char* shortcut = "";
  Handler handler = nullptr;
  bool checked = false;
};

struct Menu {
  MenuField field;
  const char* name;
  const char* caption;
  std::vector<Item> items;
};

#define SEPARATOR(n)                                                                               \
  Item {                                                                                           \
    &TQuillmark::n, #n, nullptr                                                                    \
  }
#define ITEM(n, caption, shortcut)                                                                 \
  Item {                                                                                           \
    &TQuillmark::n, #n, caption, shortcut, &TQuillmark::n##Click                                   \
  }
#define CHECKED(n, caption, shortcut)                                                              \
  Item {                                                                                           \
    &TQuillmark::n, #n, caption, shortcut, &TQuillmark::n##Click, true                             \
  }

const std::vector<Menu>& mainMenu() {
  static const std::vector<Menu> menus = {
      {&TQuillmark::mnuFile1,
       "mnuFile1",
       "ファイル(&F)",
       {
           ITEM(mnuOpen1, "開く(&O)", "Ctrl+O"),
           ITEM(mnuSave1, "上書き保存(&S)", "Ctrl+S"),
           ITEM(mnuSaveAs1, "別名保存(&A)", "Shift+Ctrl+S"),
           SEPARATOR(N2),
           ITEM(mnuClose1, "終了(&X)", ""),
       }},
      {&TQuillmark::mnuEdit1,
       "mnuEdit1",
       "編集(&E)",
       {
           ITEM(mnuUndo, "取り消し(&U)", "Ctrl+Z"),
           SEPARATOR(N3),
           ITEM(mnuCut, "切り取り(&T)", "Ctrl+X"),
           ITEM(mnuCopy, "コピー(&C)", "Ctrl+C"),
           ITEM(mnuPaste, "貼り付け(&P)", "Ctrl+V"),
           SEPARATOR(N5),
           ITEM(mnuSelectAll, "総てを選択(&A)", "Ctrl+A"),
           SEPARATOR(N9),
           ITEM(mnuFont, "フォント設定(&F)", "Ctrl+Alt+F"),
           CHECKED(mnuWordWrap, "右端で折り返し(&W)", "Ctrl+Alt+W"),
       }},
      {&TQuillmark::mnuInsert1,
       "mnuInsert1",
       "タグ挿入(&T)",
       {
           ITEM(mnuTagLink, "[[内部リンク]] (&L)", "Ctrl+L"),
           ITEM(mnuTagBold, "'''強い強調／太字'' (&B)", "Ctrl+B"),
           ITEM(mnuTagItalic, "''弱い強調／斜体'' (&I)", "Ctrl+I"),
           SEPARATOR(N4),
           ITEM(mnuTagComment, "<!--コメントアウト-->(&C)", "Ctrl+T"),
           ITEM(mnuNowiki, "&wiki化しない(nowiki)", "Ctrl+W"),
           SEPARATOR(N8),
           ITEM(mnuTagExlink1, "[外部リンク] (&E)", "Shift+Ctrl+L"),
           ITEM(mnuRedirect, "リダイレクト(#&REDIRECT)", "Shift+Ctrl+R"),
           ITEM(mnuGetDay, "今日の日付を挿入(&T)", "Shift+Ctrl+D"),
           ITEM(mnuImageLink, "画像リンク(&G)", "Shift+Ctrl+I"),
       }},
      {&TQuillmark::mnuMessage1,
       "mnuMessage1",
       "メッセージ(&M)",
       {
           ITEM(mnuMsgStub, "スタブ宣言(&S)", "Ctrl+Alt+S"),
           ITEM(mnuMsgAimai, "曖昧さ回避(&D)", "Ctrl+Alt+D"),
           SEPARATOR(N1),
           ITEM(mnuInsSign1, "署名(&G)", "Ctrl+Alt+G"),
       }},
      {&TQuillmark::Heading1,
       "Heading1",
       "見出し(&H)",
       {
           ITEM(mnuHeading1, "&1段", "Ctrl+1"),
           ITEM(mnuHeading2, "&2段", "Ctrl+2"),
           ITEM(mnuHeading3, "&3段", "Ctrl+3"),
           ITEM(mnuHeading4, "&4段", "Ctrl+4"),
           ITEM(mnuHeading5, "&5段", "Ctrl+5"),
           ITEM(mnuHeading6, "&6段", "Ctrl+6"),
       }},
      {&TQuillmark::mnuExEdit2,
       "mnuExEdit2",
       "拡張弐段(&2)",
       {
           ITEM(mnuCut2, "切り取り(&T)", "Shift+Ctrl+X"),
           ITEM(mnuCopy2, "コピー(&C)", "Shift+Ctrl+C"),
           ITEM(mnuPaste2, "貼り付け(&P)", "Shift+Ctrl+V"),
           SEPARATOR(N7),
           CHECKED(mnuExShow2, "表示(&V)", ""),
       }},
      {&TQuillmark::mnuExEdit3,
       "mnuExEdit3",
       "拡張参段(&3)",
       {
           ITEM(mnuCut3, "切り取り(&T)", "Ctrl+Alt+X"),
           ITEM(mnuCopy3, "コピー(&C)", "Ctrl+Alt+C"),
           ITEM(mnuPaste3, "貼り付け(&P)", "Ctrl+Alt+V"),
           SEPARATOR(N6),
           CHECKED(mnuExShow3, "表示(&V)", ""),
       }},
  };
  return menus;
}

// The context menu of Memo1; its items have no shortcuts.
const std::vector<Item>& popupMenu() {
  static const std::vector<Item> items = {
      ITEM(conUndo, "直前の操作の取り消し (&U)", ""),
      ITEM(conCut1, "切り取り (&T)", ""),
      ITEM(conCopy1, "コピー (&C)", ""),
      ITEM(conPaste1, "貼り付け (&P)", ""),
      SEPARATOR(N14),
      ITEM(conTagLink, "[[内部リンク]] (&L)", ""),
      ITEM(conTagBold, "'''強い強調／太字''' (&B)", ""),
      ITEM(conTagItalic, "''弱い強調／斜体'' (&I)", ""),
      SEPARATOR(N10),
      ITEM(conCommentOut, "<!--コメントアウト-->(&L)", ""),
      ITEM(conTagNowiki, "&wiki化しない(nowiki)", ""),
      ITEM(conTagExlink1, "[外部リンク](&E)", ""),
      ITEM(conRedirect, "リダイレクト(#&REDIRECT)", ""),
      ITEM(conSelectAll, "総て選択 (&A)", ""),
      SEPARATOR(N12),
  };
  return items;
}

#undef SEPARATOR
#undef ITEM
#undef CHECKED

} // namespace

void TQuillmark::createMenus() {
  auto fill = [this](QMenu* menu, const std::vector<Item>& items) {
    for (const Item& item : items) {
      QAction* action =
          item.caption
              ? qm::makeMenuAction(this, QLatin1String(item.name), QString::fromUtf8(item.caption),
                                   QLatin1String(item.shortcut), item.checked)
              : qm::makeSeparator(this, QLatin1String(item.name));
      this->*item.field = action;
      if (item.handler)
        connect(action, &QAction::triggered, this, [this, h = item.handler] { (this->*h)(); });
      menu->addAction(action);
    }
    qm::assignAutomaticAccessKeys(menu);
    qm::reduceSeparators(menu);
  };

  MainMenu1 = menuBar();
  MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
  for (const Menu& def : mainMenu()) {
    QMenu* menu = MainMenu1->addMenu(QString::fromUtf8(def.caption));
    menu->setObjectName(QLatin1String(def.name));
    this->*def.field = menu;
    fill(menu, def.items);
    m_router->addItems(menu->actions());
  }

  PopupMenu1 = new QMenu(this);
  PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
  fill(PopupMenu1, popupMenu());
  Memo1->setContextMenu(PopupMenu1);
}
