#pragma once

#include "format/cp932.h"

#include <QByteArray>
#include <QString>
#include <initializer_list>

// Byte fixtures written as numbers, and the escape a raw byte becomes in text.
inline QByteArray bytes(std::initializer_list<unsigned char> list) {
  QByteArray b;
  for (unsigned char c : list)
    b.append(static_cast<char>(c));
  return b;
}

inline QString esc(unsigned char b) { return QString(QChar(qm::cp932::kEscapeBase + b)); }
