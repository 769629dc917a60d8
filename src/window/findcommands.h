#pragma once

#include "search/replacement.h"
#include "search/searcher.h"
#include "window/finddialog.h"

#include <memory>
#include <optional>
#include <QObject>
#include <QPointer>

class QAction;
class QWidget;

namespace qm {

class ShortcutRouter;
class TextArea;
namespace search {
class Haystack;
struct Result;
} // namespace search

// Find and replace in the document, whichever area has the focus: the
// dialog "検索と置換" and the keys that reach it and the search. No menu has
// them; keys of their own do, routed like the menus' shortcuts: Ctrl+F
// opens the dialog, Ctrl+H opens it in the replacement box, F3 and Shift+F3
// find the next and previous match with or without the dialog.
class FindCommands : public QObject {
  Q_OBJECT
public:
  // Searches `document`, whose view selects and shows each match. The keys
  // belong to `window`, which the dialog is a part of, and `router` makes
  // them win over a focused text field, in the window and in the dialog.
  FindCommands(TextArea* document, ShortcutRouter* router, QWidget* window);
  ~FindCommands() override;

  void openFind();
  void openReplace();
  void findNext();
  void findPrevious();
  void replace();
  void replaceAll();

  // The dialog, once it has been opened.
  FindDialog* dialog() const { return m_dialog; }

private:
  FindDialog* makeDialog();
  void open(bool replaceBox);
  bool hasQuery() const;
  struct Replacing {
    search::Searcher searcher;
    search::Replacement replacement;
  };
  // What the dialog holds, to search with.
  search::Searcher dialogSearcher() const;
  // The same, when it can search; otherwise nothing, after saying why.
  std::optional<search::Searcher> usableSearcher();
  // What replacing needs, or nothing after saying why.
  std::optional<Replacing> replacing();
  const search::Haystack& haystack();
  void textEdited(qsizetype from, qsizetype removed, qsizetype added);
  // The match that is the document's selection, if it is one.
  search::Result selectedMatch(const search::Searcher& searcher);
  void find(bool forward);
  void show(const search::Result& result, const QString& wrappedNote);
  void note(const QString& text);
  void dialogClosed();

  TextArea* m_document;
  ShortcutRouter* m_router;
  QWidget* m_window;
  QPointer<FindDialog> m_dialog;
  std::unique_ptr<search::Haystack> m_haystack;
  // The stretch of the haystack's text that edits have changed since it was
  // made: [from, oldEnd) of its text is [from, newEnd) of the text now.
  struct Stale {
    qsizetype from;
    qsizetype oldEnd;
    qsizetype newEnd;
  };
  std::optional<Stale> m_stale;
  // Whether the dialog found a match since it was last opened.
  bool m_found = false;
};

} // namespace qm
