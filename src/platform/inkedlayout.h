#pragma once

#include "platform/blockink.h"

#include <QList>
#include <QTextLayout>

class QPainter;

namespace qm {

// Draws a block's layout as QTextLayout::draw does (its backgrounds, its
// underlines, the selections), but its text in `ink` rather than in the
// colours of the layout's formats. The stretches between the runs take
// `textColour`; text a selection or a format of the layout gives a colour of
// its own (a selection, the input method's marked clause) is left in that
// colour. The input method's composing text, held in the layout at its
// preedit position, is inked in `textColour`, its underline drawn with it.
// `text` is the layout's text without the composing text: a block's layout
// hands out none of its own.
void drawInked(QPainter* painter, const QTextLayout& layout, const QString& text,
               const QPointF& position, const QList<QTextLayout::FormatRange>& selections,
               const QRectF& clip, const InkRuns& ink, const QColor& textColour);

} // namespace qm
