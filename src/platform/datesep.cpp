#include "platform/datesep.h"

namespace qm {

namespace {

bool isDateField(QChar c) {
  return c == QLatin1Char('y') || c == QLatin1Char('M') || c == QLatin1Char('d');
}

} // namespace

QChar dateSeparator(const QLocale& locale) {
  const QString format = locale.dateFormat(QLocale::ShortFormat);
  qsizetype i = 0;
  while (i < format.size() && isDateField(format.at(i)))
    ++i;
  const qsizetype start = i;
  while (i < format.size() && !isDateField(format.at(i)))
    ++i;
  // A locale whose short date spells the month out (such as C's "d MMM
  // yyyy") has only a space there, which is no date separator.
  if (start == 0 || i - start != 1 || i == format.size() || format.at(start).isSpace())
    return QLatin1Char('/');
  return format.at(start);
}

QString formatDate(const QDate& date, QChar separator) {
  return QStringLiteral("%1%2%3%2%4")
      .arg(date.year(), 4, 10, QLatin1Char('0'))
      .arg(separator)
      .arg(date.month(), 2, 10, QLatin1Char('0'))
      .arg(date.day(), 2, 10, QLatin1Char('0'));
}

} // namespace qm
