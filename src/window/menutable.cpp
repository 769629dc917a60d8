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
// One of the window's holding areas.
using AreaField = qm::TextArea* (TQuillmark::*)() const;

struct Item {
  const char* name;
  const char* caption = nullptr; // nullptr: a separator
  const char* shortcut = "";
  Command command;
  bool checked = false; // the item has a check mark, set at first
};

struct Menu {
  const char* name;
  const char* caption;
  std::vector<Item> items;
};

// An item of the context menu: no shortcut, and the command of the main
// menu's item `twin`.
struct TwinItem {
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
  return [command](TQuillmark& window, bool) { std::invoke(command, window.documentArea()); };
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
  return [command, area](TQuillmark& window, bool) { (window.*command)((window.*area)()); };
}
Command showArea(AreaField area) {
  return
      [area](TQuillmark& window, bool shown) { window.showHoldingArea((window.*area)(), shown); };
}

const std::vector<Menu>& mainMenu() {
  using W = TQuillmark;
  static const std::vector<Menu> menus = {
      {"mnuFile1",
       "ファイル(&F)",
       {
           {"mnuOpen1", "開く(&O)", "Ctrl+O", run(&W::open)},
           {"mnuSave1", "上書き保存(&S)", "Ctrl+S", run(&W::save)},
           {"mnuSaveAs1", "別名保存(&A)", "Shift+Ctrl+S", run(&W::saveAs)},
           {"N2"},
           // Closing the window asks about unsaved changes on its way.
           {"mnuClose1", "終了(&X)", "", run(&QWidget::close)},
       }},
      {"mnuEdit1",
       "編集(&E)",
       {
           {"mnuUndo", "取り消し(&U)", "Ctrl+Z", onDocument(&qm::TextArea::undo)},
           {"N3"},
           {"mnuCut", "切り取り(&T)", "Ctrl+X", onDocument(&qm::TextArea::cut)},
           {"mnuCopy", "コピー(&C)", "Ctrl+C", onDocument(&qm::TextArea::copy)},
           {"mnuPaste", "貼り付け(&P)", "Ctrl+V", onDocument(&qm::TextArea::paste)},
           {"N5"},
           {"mnuSelectAll", "総てを選択(&A)", "Ctrl+A", run(&W::toggleSelectAll)},
           {"N9"},
           {"mnuFont", "フォント設定(&F)", "Ctrl+Alt+F", run(&W::chooseFont)},
           {"mnuWordWrap", "右端で折り返し(&W)", "Ctrl+Alt+W", follow(&W::setWordWrap), true},
       }},
      {"mnuInsert1",
       "タグ挿入(&T)",
       {
           {"mnuTagLink", "[[内部リンク]] (&L)", "Ctrl+L", wrap("[[", "]]")},
           {"mnuTagBold", "'''強い強調／太字'' (&B)", "Ctrl+B", wrap("'''", "'''")},
           {"mnuTagItalic", "''弱い強調／斜体'' (&I)", "Ctrl+I", wrap("''", "''")},
           {"N4"},
           {"mnuTagComment", "<!--コメントアウト-->(&C)", "Ctrl+T", wrap("<!--", "-->")},
           {"mnuNowiki", "&wiki化しない(nowiki)", "Ctrl+W", wrap("<nowiki>", "</nowiki>")},
           {"N8"},
           {"mnuTagExlink1", "[外部リンク] (&E)", "Shift+Ctrl+L", wrap("[", "]")},
           {"mnuRedirect", "リダイレクト(#&REDIRECT)", "Shift+Ctrl+R", wrap("#REDIRECT [[", "]]")},
           {"mnuGetDay", "今日の日付を挿入(&T)", "Shift+Ctrl+D", run(&W::insertDate)},
           {"mnuImageLink", "画像リンク(&G)", "Shift+Ctrl+I", wrap("[[画像:", "]]")},
       }},
      {"mnuMessage1",
       "メッセージ(&M)",
       {
           {"mnuMsgStub", "スタブ宣言(&S)", "Ctrl+Alt+S", follow("{{stub}}")},
           {"mnuMsgAimai", "曖昧さ回避(&D)", "Ctrl+Alt+D", follow("{{aimai}}")},
           {"N1"},
           {"mnuInsSign1", "署名(&G)", "Ctrl+Alt+G", follow(" ~~~~")},
       }},
      {"Heading1",
       "見出し(&H)",
       {
           {"mnuHeading1", "&1段", "Ctrl+1", heading(1)},
           {"mnuHeading2", "&2段", "Ctrl+2", heading(2)},
           {"mnuHeading3", "&3段", "Ctrl+3", heading(3)},
           {"mnuHeading4", "&4段", "Ctrl+4", heading(4)},
           {"mnuHeading5", "&5段", "Ctrl+5", heading(5)},
           {"mnuHeading6", "&6段", "Ctrl+6", heading(6)},
       }},
      {"mnuExEdit2",
       "拡張弐段(&2)",
       {
           {"mnuCut2", "切り取り(&T)", "Shift+Ctrl+X", onArea(&W::cutToArea, &W::topHoldingArea)},
           {"mnuCopy2", "コピー(&C)", "Shift+Ctrl+C", onArea(&W::copyToArea, &W::topHoldingArea)},
           {"mnuPaste2", "貼り付け(&P)", "Shift+Ctrl+V",
            onArea(&W::pasteFromArea, &W::topHoldingArea)},
           {"N7"},
           {"mnuExShow2", "表示(&V)", "", showArea(&W::topHoldingArea), true},
       }},
      {"mnuExEdit3",
       "拡張参段(&3)",
       {
           {"mnuCut3", "切り取り(&T)", "Ctrl+Alt+X", onArea(&W::cutToArea, &W::bottomHoldingArea)},
           {"mnuCopy3", "コピー(&C)", "Ctrl+Alt+C", onArea(&W::copyToArea, &W::bottomHoldingArea)},
           {"mnuPaste3", "貼り付け(&P)", "Ctrl+Alt+V",
            onArea(&W::pasteFromArea, &W::bottomHoldingArea)},
           {"N6"},
           {"mnuExShow3", "表示(&V)", "", showArea(&W::bottomHoldingArea), true},
       }},
  };
  return menus;
}

// The context menu of the document area.
const std::vector<TwinItem>& contextMenu() {
  using W = TQuillmark;
  static const std::vector<TwinItem> items = {
      {"conUndo", "直前の操作の取り消し (&U)", "mnuUndo"},
      {"conCut1", "切り取り (&T)", "mnuCut"},
      {"conCopy1", "コピー (&C)", "mnuCopy"},
      {"conPaste1", "貼り付け (&P)", "mnuPaste"},
      {"N14"},
      {"conTagLink", "[[内部リンク]] (&L)", "mnuTagLink"},
      {"conTagBold", "'''強い強調／太字''' (&B)", "mnuTagBold"},
      {"conTagItalic", "''弱い強調／斜体'' (&I)", "mnuTagItalic"},
      {"N10"},
      {"conCommentOut", "<!--コメントアウト-->(&L)", "mnuTagComment"},
      {"conTagNowiki", "&wiki化しない(nowiki)", "mnuNowiki"},
      {"conTagExlink1", "[外部リンク](&E)", "mnuTagExlink1"},
      {"conRedirect", "リダイレクト(#&REDIRECT)", "mnuRedirect"},
      {"conSelectAll", "総て選択 (&A)", "mnuSelectAll"},
      {"N12"},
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
  auto add = [this](QMenu* menu, const char* name, const char* caption, const char* shortcut,
                    const Command& command, bool checked) {
    QAction* action = caption ? qm::makeMenuAction(this, QLatin1String(name), s(caption),
                                                   QLatin1String(shortcut), checked)
                              : qm::makeSeparator(this, QLatin1String(name));
    if (command)
      connect(action, &QAction::triggered, this,
              [this, &command](bool checked) { command(*this, checked); });
    menu->addAction(action);
  };
  auto finish = [](QMenu* menu) {
    qm::assignAutomaticAccessKeys(menu);
    qm::reduceSeparators(menu);
  };

  QMenuBar* bar = menuBar();
  bar->setObjectName(QStringLiteral("MainMenu1"));
  for (const Menu& def : mainMenu()) {
    QMenu* menu = bar->addMenu(s(def.caption));
    menu->setObjectName(QLatin1String(def.name));
    for (const Item& item : def.items)
      add(menu, item.name, item.caption, item.shortcut, item.command, item.checked);
    finish(menu);
    m_router->addItems(menu->actions());
  }

  auto* context = new QMenu(this);
  context->setObjectName(QStringLiteral("PopupMenu1"));
  static const Command none;
  for (const TwinItem& item : contextMenu())
    add(context, item.name, item.caption, "", item.twin ? commandOf(item.twin) : none, false);
  finish(context);
  m_documentArea->setContextMenu(context);
}
