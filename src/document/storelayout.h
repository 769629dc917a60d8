#pragma once

#include <QPlainTextDocumentLayout>

namespace qm {

// The layout of a document's store, as a plain text view needs it, with one
// difference. QPlainTextDocumentLayout counts a change as reaching
// `removed + added` characters from its start, as if the removed ones still
// stood there (checked on Qt 6.4.2). A block laid out again in place, as a
// change of its formats asks (markContentsDirty over the block), then seems
// to reach into the next block, and the view clears two layouts and paints
// all it shows instead of that block. Here a change reaches over the text as it stands
// after it, [from, from + added), or the character at `from` when nothing
// was added; a change that splits or joins blocks changes the block count,
// which the layout handles on its own as before.
class StoreLayout : public QPlainTextDocumentLayout {
public:
  using QPlainTextDocumentLayout::QPlainTextDocumentLayout;

protected:
  void documentChanged(int from, int removed, int added) override;
};

} // namespace qm
