// Every menu item of the window, declared once: its name (the object name
// accessibility and tests find it by), caption, shortcut as the menu shows
// it, check mark and the command it runs. The menus are built from these
// tables and from nothing else; a context-menu item names its main-menu twin
// and runs the same command. A new command is one row here (and, when no
// command of the window does it yet, its implementation).

#include "platform/menubuilder.h"
#include "platform/textarea.h"
#include "window/quillmark.h"
#include "window/shortcutrouter.h"

#include <functional>
#include <QMenu>
#include <QMenuBar>
#include <vector>

namespace {

// What an item does when chosen, given its check mark as it now stands
// (false for an item without one).
using Command = std::function<void(TQuillmark& window, bool checked)>;
using ItemField = QAction* TQuillmark::*;
using MenuField = QMenu* TQuillmark::*;
using AreaField = qm::TextArea* TQuillmark::*;

struct Item {
  ItemField field;
  const char* name;
  const char* caption = nullptr; // nullptr: a separator
  const char* shortcut = "";
  Command command;
  bool checked = false; // the item has a check mark, set at first
};

struct Menu {
  MenuField field;
  const char* name;
  const char* caption;
  std::vector<Item> items;
};

// An item of the context menu: no shortcut, and the command of the main
// menu's item `twin`.
struct TwinItem {
  ItemField field;
  const char* name;
  const char* caption = nullptr; // nullptr: a separator
  const char* twin = nullptr;
};

QString s(const char* utf8) {
  return QString::fromUtf8(utf8);
}

// A command of the window, or of one of its bases.
template <typename F> Command run(F command) {
  return [command](TQuillmark& window, bool) { std::invoke(command, window); };
}

// A command of the document area.
template <typename F> Command onDocument(F command) {
  return [command](TQuillmark& window, bool) { std::invoke(command, window.Memo1); };
}

// A command that takes the item's check mark.
Command follow(void (TQuillmark::*command)(bool)) {
  return [command](TQuillmark& window, bool checked) { (window.*command)(checked); };
}

// The selection wrapped in markup, or followed by it.
Command wrap(const char* prefix, const char* suffix) {
  return [prefix, suffix](TQuillmark& window, bool) { window.wrapSelection(s(prefix), s(suffix)); };
}
Command follow(const char* suffix) {
  return wrap("", suffix);
}

Command heading(int level) {
  return [level](TQuillmark& window, bool) { window.insertHeading(level); };
}

// Commands of a holding area.
Command onArea(void (TQuillmark::*command)(qm::TextArea*), AreaField area) {
  return [command, area](TQuillmark& window, bool) { (window.*command)(window.*area); };
}
Command showArea(AreaField area) {
  return [area](TQuillmark& window, bool shown) { window.showHoldingArea(window.*area, shown); };
}

const std::vector<Menu>& mainMenu() {
  using W = TQuillmark;
  static const std::vector<Menu> menus = {
      {&W::mnuFile1,
       "mnuFile1",
       "ファイル(&F)",
       {
           {&W::mnuOpen1, "mnuOpen1", "開く(&O)", "Ctrl+O", run(&W::open)},
           {&W::mnuSave1, "mnuSave1", "上書き保存(&S)", "Ctrl+S", run(&W::save)},
           {&W::mnuSaveAs1, "mnuSaveAs1", "別名保存(&A)", "Shift+Ctrl+S", run(&W::saveAs)},
           {&W::N2, "N2"},
           // Closing the window asks about unsaved changes on its way.
           {&W::mnuClose1, "mnuClose1", "終了(&X)", "", run(&QWidget::close)},
       }},
      {&W::mnuEdit1,
       "mnuEdit1",
       "編集(&E)",
       {
           {&W::mnuUndo, "mnuUndo", "取り消し(&U)", "Ctrl+Z", onDocument(&qm::TextArea::undo)},
           {&W::N3, "N3"},
           {&W::mnuCut, "mnuCut", "切り取り(&T)", "Ctrl+X", onDocument(&qm::TextArea::cut)},
           {&W::mnuCopy, "mnuCopy", "コピー(&C)", "Ctrl+C", onDocument(&qm::TextArea::copy)},
           {&W::mnuPaste, "mnuPaste", "貼り付け(&P)", "Ctrl+V", onDocument(&qm::TextArea::paste)},
           {&W::N5, "N5"},
           {&W::mnuSelectAll, "mnuSelectAll", "総てを選択(&A)", "Ctrl+A", run(&W::toggleSelectAll)},
           {&W::N9, "N9"},
           {&W::mnuFont, "mnuFont", "フォント設定(&F)", "Ctrl+Alt+F", run(&W::chooseFont)},
           {&W::mnuWordWrap, "mnuWordWrap", "右端で折り返し(&W)", "Ctrl+Alt+W",
            follow(&W::setWordWrap), true},
       }},
      {&W::mnuInsert1,
       "mnuInsert1",
       "タグ挿入(&T)",
       {
           {&W::mnuTagLink, "mnuTagLink", "[[内部リンク]] (&L)", "Ctrl+L", wrap("[[", "]]")},
           {&W::mnuTagBold, "mnuTagBold", "'''強い強調／太字'' (&B)", "Ctrl+B", wrap("'''", "'''")},
           {&W::mnuTagItalic, "mnuTagItalic", "''弱い強調／斜体'' (&I)", "Ctrl+I",
            wrap("''", "''")},
           {&W::N4, "N4"},
           {&W::mnuTagComment, "mnuTagComment", "<!--コメントアウト-->(&C)", "Ctrl+T",
            wrap("<!--", "-->")},
           {&W::mnuNowiki, "mnuNowiki", "&wiki化しない(nowiki)", "Ctrl+W",
            wrap("<nowiki>", "</nowiki>")},
           {&W::N8, "N8"},
           {&W::mnuTagExlink1, "mnuTagExlink1", "[外部リンク] (&E)", "Shift+Ctrl+L",
            wrap("[", "]")},
           {&W::mnuRedirect, "mnuRedirect", "リダイレクト(#&REDIRECT)", "Shift+Ctrl+R",
            wrap("#REDIRECT [[", "]]")},
           {&W::mnuGetDay, "mnuGetDay", "今日の日付を挿入(&T)", "Shift+Ctrl+D",
            run(&W::insertDate)},
           {&W::mnuImageLink, "mnuImageLink", "画像リンク(&G)", "Shift+Ctrl+I",
            wrap("[[画像:", "]]")},
       }},
      {&W::mnuMessage1,
       "mnuMessage1",
       "メッセージ(&M)",
       {
           {&W::mnuMsgStub, "mnuMsgStub", "スタブ宣言(&S)", "Ctrl+Alt+S", follow("{{stub}}")},
           {&W::mnuMsgAimai, "mnuMsgAimai", "曖昧さ回避(&D)", "Ctrl+Alt+D", follow("{{aimai}}")},
           {&W::N1, "N1"},
           {&W::mnuInsSign1, "mnuInsSign1", "署名(&G)", "Ctrl+Alt+G", follow(" ~~~~")},
       }},
      {&W::Heading1,
       "Heading1",
       "見出し(&H)",
       {
           {&W::mnuHeading1, "mnuHeading1", "&1段", "Ctrl+1", heading(1)},
           {&W::mnuHeading2, "mnuHeading2", "&2段", "Ctrl+2", heading(2)},
           {&W::mnuHeading3, "mnuHeading3", "&3段", "Ctrl+3", heading(3)},
           {&W::mnuHeading4, "mnuHeading4", "&4段", "Ctrl+4", heading(4)},
           {&W::mnuHeading5, "mnuHeading5", "&5段", "Ctrl+5", heading(5)},
           {&W::mnuHeading6, "mnuHeading6", "&6段", "Ctrl+6", heading(6)},
       }},
      {&W::mnuExEdit2,
       "mnuExEdit2",
       "拡張弐段(&2)",
       {
           {&W::mnuCut2, "mnuCut2", "切り取り(&T)", "Shift+Ctrl+X",
            onArea(&W::cutToArea, &W::Memo2)},
           {&W::mnuCopy2, "mnuCopy2", "コピー(&C)", "Shift+Ctrl+C",
            onArea(&W::copyToArea, &W::Memo2)},
           {&W::mnuPaste2, "mnuPaste2", "貼り付け(&P)", "Shift+Ctrl+V",
            onArea(&W::pasteFromArea, &W::Memo2)},
           {&W::N7, "N7"},
           {&W::mnuExShow2, "mnuExShow2", "表示(&V)", "", showArea(&W::Memo2), true},
       }},
      {&W::mnuExEdit3,
       "mnuExEdit3",
       "拡張参段(&3)",
       {
           {&W::mnuCut3, "mnuCut3", "切り取り(&T)", "Ctrl+Alt+X", onArea(&W::cutToArea, &W::Memo3)},
           {&W::mnuCopy3, "mnuCopy3", "コピー(&C)", "Ctrl+Alt+C",
            onArea(&W::copyToArea, &W::Memo3)},
           {&W::mnuPaste3, "mnuPaste3", "貼り付け(&P)", "Ctrl+Alt+V",
            onArea(&W::pasteFromArea, &W::Memo3)},
           {&W::N6, "N6"},
           {&W::mnuExShow3, "mnuExShow3", "表示(&V)", "", showArea(&W::Memo3), true},
       }},
  };
  return menus;
}

// The context menu of the document area.
const std::vector<TwinItem>& contextMenu() {
  using W = TQuillmark;
  static const std::vector<TwinItem> items = {
      {&W::conUndo, "conUndo", "直前の操作の取り消し (&U)", "mnuUndo"},
      {&W::conCut1, "conCut1", "切り取り (&T)", "mnuCut"},
      {&W::conCopy1, "conCopy1", "コピー (&C)", "mnuCopy"},
      {&W::conPaste1, "conPaste1", "貼り付け (&P)", "mnuPaste"},
      {&W::N14, "N14"},
      {&W::conTagLink, "conTagLink", "[[内部リンク]] (&L)", "mnuTagLink"},
      {&W::conTagBold, "conTagBold", "'''強い強調／太字''' (&B)", "mnuTagBold"},
      {&W::conTagItalic, "conTagItalic", "''弱い強調／斜体'' (&I)", "mnuTagItalic"},
      {&W::N10, "N10"},
      {&W::conCommentOut, "conCommentOut", "<!--コメントアウト-->(&L)", "mnuTagComment"},
      {&W::conTagNowiki, "conTagNowiki", "&wiki化しない(nowiki)", "mnuNowiki"},
      {&W::conTagExlink1, "conTagExlink1", "[外部リンク](&E)", "mnuTagExlink1"},
      {&W::conRedirect, "conRedirect", "リダイレクト(#&REDIRECT)", "mnuRedirect"},
      {&W::conSelectAll, "conSelectAll", "総て選択 (&A)", "mnuSelectAll"},
      {&W::N12, "N12"},
  };
  return items;
}

// The command of the main menu's item `name`.
const Command& commandOf(const char* name) {
  for (const Menu& menu : mainMenu()) {
    for (const Item& item : menu.items) {
      if (item.caption && qstrcmp(item.name, name) == 0)
        return item.command;
    }
  }
  Q_ASSERT_X(false, "commandOf", name);
  static const Command none;
  return none;
}

} // namespace

void TQuillmark::createMenus() {
  auto add = [this](QMenu* menu, ItemField field, const char* name, const char* caption,
                    const char* shortcut, const Command& command, bool checked) {
    QAction* action = caption ? qm::makeMenuAction(this, QLatin1String(name), s(caption),
                                                   QLatin1String(shortcut), checked)
                              : qm::makeSeparator(this, QLatin1String(name));
    this->*field = action;
    if (command)
      connect(action, &QAction::triggered, this,
              [this, &command](bool checked) { command(*this, checked); });
    menu->addAction(action);
  };
  auto finish = [](QMenu* menu) {
    qm::assignAutomaticAccessKeys(menu);
    qm::reduceSeparators(menu);
  };

  MainMenu1 = menuBar();
  MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
  for (const Menu& def : mainMenu()) {
    QMenu* menu = MainMenu1->addMenu(s(def.caption));
    menu->setObjectName(QLatin1String(def.name));
    this->*def.field = menu;
    for (const Item& item : def.items)
      add(menu, item.field, item.name, item.caption, item.shortcut, item.command, item.checked);
    finish(menu);
    m_router->addItems(menu->actions());
  }

  PopupMenu1 = new QMenu(this);
  PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
  for (const TwinItem& item : contextMenu()) {
    static const Command none;
    add(PopupMenu1, item.field, item.name, item.caption, "",
        item.twin ? commandOf(item.twin) : none, false);
  }
  finish(PopupMenu1);
  Memo1->setContextMenu(PopupMenu1);
}
