#pragma once

// The recovery journal at start: what earlier instances left behind is
// offered, and then this window is journaled until it closes.

#include "recovery/journal.h"
#include "recovery/replay.h"

#include <memory>

class QWidget;

namespace qm::journal {

// Offers, newest first, each journal in `folder` whose instance is no
// longer running and which holds unsaved work, in boxes over `window`; the
// first one the user takes is restored into `journaled` (its three texts,
// path and caret; the document counts as modified) and journaled on from
// there, and the others wait for the next start. A journal that cannot be
// read is set aside with a word in the error box. Without a restore a new
// journal is started. Destroying the journal is the clean end that removes
// it; nullptr when no journal can be kept.
std::unique_ptr<Journal> startJournal(const Journaled& journaled, QWidget* window,
                                      const QString& folder = Folder::defaultPath());

// Puts what a journal holds into `journaled`: its three texts, path and
// caret, the document counting as modified. Nothing changes when the
// journal's texts cannot be put together.
BaseProblem restoreInto(const Journaled& journaled, const Contents& contents);

} // namespace qm::journal
