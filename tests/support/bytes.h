#pragma once

#include "format/cp932.h"

#include <initializer_list>
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QStringView>

// Byte fixtures written as numbers, and the escape a raw byte becomes in text.
inline QByteArray bytes(std::initializer_list<unsigned char> list) {
  QByteArray b;
  for (unsigned char c : list)
    b.append(static_cast<char>(c));
  return b;
}

inline QString esc(unsigned char b) {
  return QString(QChar(qm::cp932::kEscapeBase + b));
}

// The bytes a text takes in a file, a line break ("\n") as CR LF, counted
// the slow and obvious way: character by character.
inline qint64 bytesOf(QStringView text) {
  qint64 n = 0;
  for (QChar c : text)
    n += c == QLatin1Char('\n') ? 2 : qm::cp932::byteWidth(c.unicode());
  return n;
}

// Marks written as "index=code" in hex, separated by spaces ("0=80 3=ED40"),
// so that tables read at a glance.
inline QString marksOf(const qm::CodeMarks& marks) {
  QStringList parts;
  for (const qm::CodeMark& mark : marks)
    parts << QString::number(mark.index) + QLatin1Char('=') +
                 QString::number(mark.code, 16).toUpper().rightJustified(2, QLatin1Char('0'));
  return parts.join(QLatin1Char(' '));
}

inline qm::CodeMarks marksFrom(const QString& described) {
  qm::CodeMarks marks;
  for (const QString& part : described.split(QLatin1Char(' '), Qt::SkipEmptyParts))
    marks.push_back({part.section(QLatin1Char('='), 0, 0).toLongLong(),
                     quint16(part.section(QLatin1Char('='), 1).toUInt(nullptr, 16))});
  return marks;
}
