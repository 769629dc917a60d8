#pragma once

#include "format/fileformat.h"

#include <QByteArrayView>
#include <QString>

namespace qm::textfile {

// Reads a file's bytes as UTF-8 text, piece by piece, and finds out on the
// way whether they are: every sequence well-formed (no overlong forms, no
// surrogates, nothing past U+10FFFF) and no zero byte, which no text file
// holds. Line breaks are folded to "\n" as for Shift-JIS (CR LF, a lone CR
// and a lone LF each give one), and which kinds the file had is noted, so
// that Save can write them back. A byte-order mark at the very start is
// dropped from the text and noted.
//
// Until the first byte that is not ASCII (or is zero) the text is what the
// Shift-JIS decoder would give for the same bytes: handOver() tells where
// that was and how much of the text it had made, so that a file that turns
// out not to be UTF-8 need be read again only from there.
class Utf8Decoder {
public:
  // `expectedBytes`: how many bytes will come, for one allocation that fits
  // the text (it never has more units than its file has bytes).
  explicit Utf8Decoder(qint64 expectedBytes = 0);

  // False once the bytes fed are no UTF-8 text; feeding more then does
  // nothing.
  bool feed(QByteArrayView bytes);
  // Whether all bytes fed were UTF-8 text: a character cut off at the end
  // is not.
  bool finish();

  bool failed() const { return m_failed; }
  // Whether there was a character of more than one byte.
  bool hadMultiByte() const { return m_multiByte; }
  bool hadByteOrderMark() const { return m_byteOrderMark; }
  // The line ends to write back: LF when the file had only LF (or no line
  // break at all), CR LF when it had only CR LF or a mix (lone CRs count as
  // a mix).
  LineEnds lineEnds() const;

  struct HandOver {
    qint64 offset = -1;  // the first byte that was not ASCII, or zero
    qsizetype units = 0; // the text's units before it
  };
  HandOver handOver() const { return m_handOver; }

  // The text so far (after finish(), all of it); the decoder is spent
  // afterwards. Of a decoder that failed, only the first handOver().units
  // are text; the buffer is kept for whoever goes on from there.
  QString takeText();
  qsizetype used() const { return m_used; }

private:
  void makeRoom(qsizetype units);
  // A whole sequence, checked; false if it is none.
  bool put(const unsigned char* s, int length, char16_t*& out);
  void noteHandOver(qint64 offset, qsizetype units) {
    if (m_handOver.offset < 0)
      m_handOver = {offset, units};
  }

  QString m_text;
  qsizetype m_used = 0;
  qint64 m_offset = 0; // bytes fed before the current piece
  unsigned char m_partial[4] = {};
  int m_partialLength = 0; // bytes of a sequence cut by the end of a piece
  bool m_cr = false;       // a CR whose next byte is still to come
  bool m_failed = false;
  bool m_multiByte = false;
  bool m_byteOrderMark = false;
  bool m_lf = false;     // a lone LF
  bool m_crLf = false;   // a CR LF
  bool m_loneCr = false; // a lone CR
  HandOver m_handOver;
};

} // namespace qm::textfile
