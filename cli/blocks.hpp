// A long listing made on two threads and written in order.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "cli/output.hpp"

namespace zenmora::cli {

// Makes the blocks 0 … count−1 of a listing and writes them to `out` in that order, byte for byte
// what making them one after the other would write. The calling thread makes the even blocks and
// a second thread the odd ones, so the two cores share the work while the output keeps its order;
// at most three blocks exist at once (one being written or made here, one made and waiting, one
// being made there). `make(i, text)` appends block i to `text` and may be called on either thread
// at once, so whatever it reads must be safe to share or its own per thread. The first failure in
// block order is thrown, as the sequential listing would have thrown it, after the blocks before
// it have gone out; the other thread is stopped before this returns or throws.
void writeBlocks(Output& out, std::size_t count, const std::function<void(std::size_t, std::string&)>& make);

}  // namespace zenmora::cli
