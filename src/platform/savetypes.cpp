#include "platform/savetypes.h"

#include <algorithm>
#include <iterator>
#include <QFileDialog>
#include <QLineEdit>

namespace qm {

namespace {

// The kinds of file, by name and pattern.
struct Kind {
  const char16_t* name;
  const char16_t* patterns;
};
constexpr Kind kKinds[] = {
    {u"テキストファイル", u"(*.*)"},
    {u"sedスクリプトファイル", u"(*.sed)"},
    {u"HTML文書", u"(*.html)"},
};

QString filter(const Kind& kind, const QString& encoding) {
  QString text = QString::fromUtf16(kind.name);
  if (!encoding.isEmpty())
    text += QLatin1Char(' ') + encoding;
  return text + QLatin1Char(' ') + QString::fromUtf16(kind.patterns);
}

QString toShiftJis() {
  return filter(kKinds[0], encodingName(textfile::Encoding::ShiftJis));
}

} // namespace

// For UTF-8 the last one converts to Shift-JIS.
QStringList saveTypeFilters(textfile::Encoding encoding) {
  const bool utf8 = encoding == textfile::Encoding::Utf8;
  QStringList list;
  for (const Kind& kind : kKinds)
    list << filter(kind, utf8 ? encodingName(encoding) : QString());
  if (utf8)
    list << filter(kKinds[0], encodingName(textfile::Encoding::ShiftJis));
  return list;
}

QString encodingName(textfile::Encoding encoding) {
  return encoding == textfile::Encoding::Utf8 ? QStringLiteral("UTF-8")
                                              : QStringLiteral("シフトJIS");
}

void offerSaveTypes(QFileDialog* dialog, textfile::Encoding encoding) {
  const QStringList wanted = saveTypeFilters(encoding);
  const QStringList shown = dialog->nameFilters();
  const QString selected = dialog->selectedNameFilter();
  if (shown == wanted && selected != toShiftJis())
    return;
  // The conversion is a choice for one save: next time the document's own
  // encoding is selected again.
  const qsizetype kind = std::max<qsizetype>(0, shown.indexOf(selected));
  // Selecting a type puts its pattern's suffix on the name in the file-name
  // box ("*.txt" would become "*.*"), as if the user had chosen it (Qt
  // 6.4.2): the name stays as it was, the last one chosen.
  auto* box = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
  const QString name = box ? box->text() : QString();
  dialog->setNameFilters(wanted);
  dialog->selectNameFilter(wanted.value(kind < qsizetype(std::size(kKinds)) ? kind : 0));
  if (box)
    box->setText(name);
}

textfile::FileFormat chosenFormat(const QFileDialog* dialog, const textfile::FileFormat& document) {
  if (document.encoding == textfile::Encoding::Utf8 && dialog->selectedNameFilter() == toShiftJis())
    return textfile::FileFormat::shiftJis();
  return document;
}

} // namespace qm
