#include "format/textfileformat.h"
namespace qm::textfile {
QByteArray normalize(QByteArrayView raw) {
  return raw.toByteArray();
}
QString toText(QByteArrayView) {
  return {};
}
cp932::EncodeResult fromText(QStringView) {
  return {};
}
} // namespace qm::textfile
