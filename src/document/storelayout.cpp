/*
 * Shrinks the removed count before the base layout sees a change.
 */
#include "document/storelayout.h"

#include <algorithm>

namespace qm {

void StoreLayout::documentChanged(int from, int removed, int added) {
  // Removed 5, added 5 passes 0 and 5; removed 5, added 0 passes 1 and 0.
  QPlainTextDocumentLayout::documentChanged(from, added > 0 ? 0 : std::min(removed, 1), added);
}

} // namespace qm
