#include "format/cp932.h"
namespace qm::cp932 {
QString decode(QByteArrayView) {
  return {};
}
EncodeResult encode(QStringView) {
  return {};
}
int byteWidth(char16_t c) {
  return c < 0x80 ? 1 : 2;
}
} // namespace qm::cp932
