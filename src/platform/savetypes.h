#pragma once

#include "format/fileformat.h"

#include <QString>
#include <QStringList>

class QFileDialog;

// The save dialog's file type line, which also says how the document will be
// written. A Shift-JIS document (the program's own format) sees the plain
// types; a UTF-8 document sees them marked "UTF-8", selected, and one more
// type that writes the text as Shift-JIS instead.
namespace qm {

// "シフトJIS" or "UTF-8", as messages name them.
QString encodingName(textfile::Encoding encoding);

// The types a document in `encoding` is offered.
QStringList saveTypeFilters(textfile::Encoding encoding);

// Gives `dialog` the file types for a document in `encoding`, keeping the
// kind of file last chosen (text, sed script, HTML) and selecting it in the
// document's own encoding. A dialog that shows the right types already is
// left as it is.
void offerSaveTypes(QFileDialog* dialog, textfile::Encoding encoding);

// The format the type chosen in `dialog` writes: the document's own, or
// Shift-JIS (CR LF, no byte-order mark) when the user chose that.
textfile::FileFormat chosenFormat(const QFileDialog* dialog, const textfile::FileFormat& document);

} // namespace qm
