#pragma once

#include <functional>
#include <QtGlobal>

namespace qm {

// Told now and then, during a long piece of work, how much of it is done:
// `done` of `total` units (bytes, characters), `total` being -1 when it is
// not known. Returning false asks the work to stop; work that cannot stop
// half-way goes on.
using Progress = std::function<bool(qint64 done, qint64 total)>;

} // namespace qm
