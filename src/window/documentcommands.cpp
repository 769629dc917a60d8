// Opening and saving the document, and the unsaved-changes question.

#include "document/document.h"
#include "document/documentfile.h"
#include "format/filepath.h"
#include "format/textfile.h"
#include "format/textfileformat.h"
#include "platform/filedialog.h"
#include "platform/messageboxes.h"
#include "platform/modaldialog.h"
#include "platform/notice.h"
#include "platform/savetypes.h"
#include "platform/textarea.h"
#include "window/quillmark.h"

#include <optional>
#include <QCloseEvent>
#include <QDateTime>
#include <QFileDialog>
#include <QFileInfo>

namespace {

QFileDialog* makeFileDialog(QWidget* parent, const char* name, const QStringList& filters) {
  auto* dialog = new qm::FileDialog(parent);
  dialog->setObjectName(QLatin1String(name));
  dialog->setNameFilters(filters);
  dialog->selectNameFilter(filters.first());
  dialog->selectFile(QStringLiteral("*.txt"));
  return dialog;
}

// What Save takes for the document's file: a regular file whose last-write
// time the file system can record (1980 to 2107).
bool isExistingFile(const QString& path) {
  const QFileInfo info(path);
  if (!info.isFile())
    return false;
  const int year = info.lastModified().date().year();
  return year >= 1980 && year <= 2107;
}

QString hex(char32_t c) {
  return QString::number(uint(c), 16).toUpper().rightJustified(4, QLatin1Char('0'));
}

// The character itself, to show in a message; nothing for one that would
// show as nothing or as garbage (a control character, a lone surrogate),
// whose number says it all. (QString::fromUcs4 would drop U+FEFF as a byte
// order mark.)
QString shown(char32_t c) {
  if (!QChar::isPrint(c))
    return QString();
  if (QChar::requiresSurrogates(c)) {
    const QChar pair[2] = {QChar(QChar::highSurrogate(c)), QChar(QChar::lowSurrogate(c))};
    return QString(pair, 2);
  }
  return QString(QChar(char16_t(c)));
}

QString unencodableMessage(const QString& path, const qm::cp932::EncodeResult& encoded,
                           qm::textfile::Encoding encoding) {
  const char32_t c = encoded.badChar;
  // One arg() call: a path may itself hold "%2".
  return QStringLiteral("ファイル %1 に保存できません: %2 行目の文字「%3」(U+%4) は%5で表せません")
      .arg(path, QString::number(encoded.badLine), shown(c), hex(c), qm::encodingName(encoding));
}

QString referencesQuestion(const qm::cp932::EncodeResult& encoded) {
  const char32_t c = encoded.firstReferenceChar;
  return QStringLiteral("シフトJISで表せない文字が %1 個あります (最初は %2 行目の「%3」U+%4)。"
                        "文字参照 (&#%5;) に置き換えて保存しますか？")
      .arg(QString::number(encoded.references), QString::number(encoded.firstReferenceLine),
           shown(c), hex(c), QString::number(uint(c)));
}

QString cutFileQuestion(const QString& path, qint64 bytesLeftOut) {
  return QStringLiteral("ファイル %1 はゼロのバイトから後の %2 バイトが読み込まれていません。"
                        "保存するとその %2 バイトは失われます。上書きしますか？")
      .arg(path, QString::number(bytesLeftOut));
}

// Said at Open in the window's notice line rather than in a box: the file
// opens all the same, and nothing is lost until a save, which asks.
QString cutFileNotice(const QString& path, qint64 bytesLeftOut) {
  return QStringLiteral(
             "ファイル %1 はゼロのバイトまでを読み込みました (後の %2 バイトは読み込まれて"
             "いません)")
      .arg(path, QString::number(bytesLeftOut));
}

} // namespace

QFileDialog* TQuillmark::openDialog() {
  if (m_openDialog)
    return m_openDialog;
  m_openDialog = makeFileDialog(
      this, "OpenDialog1",
      {QStringLiteral("テキストファイル (*.txt)"), QStringLiteral("sedファイル (*.sed *.new)"),
       QStringLiteral("HTMLファイル (*.html *.htm)"), QStringLiteral("すべてのファイル (*.*)")});
  m_openDialog->setAcceptMode(QFileDialog::AcceptOpen);
  m_openDialog->setFileMode(QFileDialog::ExistingFile);
  return m_openDialog;
}

QFileDialog* TQuillmark::saveDialog() {
  if (m_saveDialog)
    return m_saveDialog;
  m_saveDialog =
      makeFileDialog(this, "SaveDialog1", qm::saveTypeFilters(qm::textfile::Encoding::ShiftJis));
  m_saveDialog->setAcceptMode(QFileDialog::AcceptSave);
  m_saveDialog->setFileMode(QFileDialog::AnyFile);
  m_saveDialog->setOption(QFileDialog::DontConfirmOverwrite);
  return m_saveDialog;
}

void TQuillmark::open() {
  if (!maybeSave())
    return;
  QFileDialog* dialog = openDialog();
  if (qm::execModal(dialog) != QDialog::Accepted)
    return;
  openDocument(qm::chosenFile(dialog));
}

void TQuillmark::openFile(const QString& path) {
  // A file dropped while Open or Save works (the window repaints and takes
  // events meanwhile) waits for nobody: it is not opened.
  if (m_file->isBusy() || !maybeSave())
    return;
  openDocument(qm::absolutePath(path));
}

// Everything Open does once it has the file's full path, whether the open
// dialog, the command line or a drop named it.
void TQuillmark::openDocument(const QString& path) {
  Q_ASSERT(QFileInfo(path).isAbsolute());
  const QString earlierNotice = m_file->bytesLeftOut() > 0
                                    ? cutFileNotice(m_file->path(), m_file->bytesLeftOut())
                                    : QString();
  if (!loadDocument(path))
    return;
  m_file->setOpened(path);
  qm::clearNotice(this, earlierNotice);
  if (m_file->bytesLeftOut() > 0)
    qm::showNotice(this, cutFileNotice(path, m_file->bytesLeftOut()));
}

void TQuillmark::closeEvent(QCloseEvent* event) {
  // Open and Save let the window repaint while they work; closing it then
  // waits until they are done.
  if (m_file->isBusy()) {
    event->ignore();
    return;
  }
  if (maybeSave())
    event->accept();
  else
    event->ignore();
}

// Whether the command that asks may go on: yes when nothing is unsaved, when
// the user lets the changes go, or when they were saved. The changes are
// never dropped because a save did not happen.
bool TQuillmark::maybeSave() {
  if (!m_documentArea->model()->isModified())
    return true;
  switch (qm::askToSaveChanges(this)) {
  case qm::SaveAnswer::Yes:
    return save();
  case qm::SaveAnswer::No:
    return true;
  case qm::SaveAnswer::Cancel:
    break;
  }
  return false;
}

// Saving leaves the caption and the modified flag as they are: the document
// stays the file last opened.
bool TQuillmark::save() {
  const QString path = m_file->path();
  if (!m_file->isFile() || !isExistingFile(path))
    return saveAs();
  // Another program's work on the file since it was opened or last saved
  // here is not overwritten unasked; No stops the save as a cancelled Save As
  // does.
  if (qm::fileStamp(path) != m_file->stamp() && !qm::askToOverwriteChangedFile(this, path))
    return false;
  return writeDocument(path);
}

// The file type line shows the document's encoding and offers the other.
bool TQuillmark::saveAs() {
  QFileDialog* dialog = saveDialog();
  qm::offerSaveTypes(dialog, m_file->format().encoding);
  if (qm::execModal(dialog) != QDialog::Accepted)
    return false;
  return writeDocument(qm::chosenFile(dialog), qm::chosenFormat(dialog, m_file->format()));
}

// Open's own work: the file's text goes into the document area a piece at a
// time, so that the window repaints meanwhile and a long load can be
// cancelled, which leaves the document area untouched.
bool TQuillmark::loadDocument(const QString& path) {
  using Error = qm::textfile::ReadResult::Error;
  const qm::DocumentFile::BusyScope busy(m_file);
  qm::BusyFeedback feedback(this, QStringLiteral("ファイル %1 を開いています").arg(path), true,
                            m_busyDelays);
  // Reading takes about a fifth of the time, putting the text in the rest.
  const qm::textfile::ReadResult read =
      qm::textfile::readFile(path, m_fileSizeLimit, feedback.stage(0, 20));
  switch (read.error) {
  case Error::None:
    break;
  case Error::Cancelled:
    return false;
  case Error::CannotOpen:
    feedback.finish();
    qm::showError(this, QStringLiteral("ファイル %1 は開けません").arg(path));
    return false;
  case Error::TooLarge:
    feedback.finish();
    qm::showError(this, QStringLiteral("文字列の大きさが メモ の制限を越えました"));
    return false;
  }
  // Reloading the text already there keeps caret, undo step and modified
  // flag.
  if (!m_documentArea->model()->holds(read.text) &&
      !m_documentArea->model()->loadText(read.text, feedback.stage(20, 100)))
    return false;
  m_file->setLoaded(read.stamp, read.bytesLeftOut, read.format);
  return true;
}

bool TQuillmark::writeDocument(const QString& path) {
  return writeDocument(path, m_file->format());
}

// In Shift-JIS, characters that code page 932 cannot hold are written as
// numeric character references once the user agrees; the window keeps the
// characters themselves. The answer Yes holds for this document until a file
// is loaded. UTF-8 holds them all.

bool TQuillmark::writeDocument(const QString& path, const qm::textfile::FileFormat& format) {
  using Error = qm::textfile::WriteResult::Error;
  // The bytes after a zero byte that Open left out are lost only when the
  // user says so; No leaves the file as it is.
  const bool overCutFile =
      m_file->bytesLeftOut() > 0 && qm::fileStamp(path).sameFile(m_file->cutFile());
  if (overCutFile && !qm::askYesNo(this, cutFileQuestion(path, m_file->bytesLeftOut())))
    return false;
  const qm::DocumentFile::BusyScope busy(m_file);
  std::optional<qm::BusyFeedback> feedback;
  feedback.emplace(this, QStringLiteral("ファイル %1 に保存しています").arg(path), false,
                   m_busyDelays);
  const qm::MarkedText text = m_documentArea->model()->markedText();
  const qm::textfile::SaveBytes save =
      qm::textfile::saveBytes(text, format, qm::textfile::Unencodable::Reference);
  const qm::cp932::EncodeResult& encoded = save.check;
  if (!encoded.ok()) {
    feedback->finish();
    qm::showError(this, unencodableMessage(path, encoded, format.encoding));
    return false;
  }
  if (encoded.references > 0 && !m_file->referencesAccepted()) {
    // The question is no time the program is busy; the writing after it is.
    feedback.reset();
    if (!qm::askYesNo(this, referencesQuestion(encoded)))
      return false;
    m_file->setReferencesAccepted(true);
    feedback.emplace(this, QStringLiteral("ファイル %1 に保存しています").arg(path), false,
                     m_busyDelays);
  }
  // Written under any of its names, the document's own file is afterwards
  // what this program wrote, and what Save compares with.
  const bool documentFile =
      m_file->isFile() && qm::fileStamp(path).sameFile(qm::fileStamp(m_file->path()));
  // What cannot be written is known; writing the bytes is the rest, most of
  // the time a slow disk takes.
  feedback->stage(0, 30)(1, 1);
  const qm::textfile::WriteResult written = qm::textfile::writeFile(path, save.pieces);
  feedback->finish();
  switch (written.error) {
  case Error::None:
    if (documentFile) {
      m_file->setStamp(written.stamp);
      m_file->setFormat(format);
    }
    if (overCutFile)
      m_file->setCut({}, 0);
    m_file->noteWritten(path, text);
    return true;
  case Error::CannotCreate:
    qm::showError(this, QStringLiteral("ファイル %1 を作成できません").arg(path));
    break;
  case Error::WriteFailed:
    if (written.keptCopy.isEmpty())
      qm::showError(this, QStringLiteral("ストリームへの書き込みエラー"));
    else
      qm::showError(
          this,
          QStringLiteral("ストリームへの書き込みエラー。ファイル %1 の元の内容は %2 にあります")
              .arg(path, written.keptCopy));
    break;
  }
  return false;
}
