#pragma once

#include "format/codemarks.h"

#include <QByteArrayView>
#include <QString>

namespace qm::textfile {

// Turns a file's bytes into the editor's text as they arrive, piece by
// piece: the text is the same as toText(normalize(bytes)) of all of them,
// however they are cut, but the bytes never need to be held whole. Loading a
// large file thus holds its text and one piece of its bytes, not both whole.
// The text comes with the marks of its raw bytes and of the characters read
// from their other code.
class Decoder {
public:
  // `expectedBytes`: how many bytes will come, for one allocation that fits
  // the text (it never has more units than its file has bytes).
  explicit Decoder(qint64 expectedBytes = 0);
  // Goes on from a text already decoded: the first `used` units of `text`,
  // which hold no marks and no line break waiting for its next byte (the
  // text of ASCII bytes read as UTF-8). The rest of `text` is room.
  Decoder(QString text, qsizetype used);

  void feed(QByteArrayView bytes);
  // The text of everything fed; a lead byte or CR waiting for the next byte
  // is taken as the last one. The decoder is spent afterwards.
  MarkedText finish();

private:
  void makeRoom(qsizetype units);

  QString m_text;
  CodeMarks m_marks;
  qsizetype m_used = 0;
  int m_lead = -1;      // a lead byte whose second byte is still to come
  bool m_cr = false;    // a CR whose next byte is still to come
  bool m_ended = false; // a zero byte ended the text
};

} // namespace qm::textfile
