#pragma once

#include <QChar>
#include <QDate>
#include <QLocale>
#include <QString>

namespace qm {

// The date separator of a locale: the single character that follows the
// first field of its short date format; a slash when that cannot be told,
// when it is a space, or when the separator is longer than one character.
QChar dateSeparator(const QLocale& locale);

// The date as year (at least four digits), month and day (two digits each),
// joined by `separator`.
QString formatDate(const QDate& date, QChar separator);

} // namespace qm
