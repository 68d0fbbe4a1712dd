// The shared global library: its load code builds the loading thread's table objects
// with the library's own managers, before any program code runs.
#include "dictionary/library/vokglob.h"

namespace {
struct LibraryLoad {
  LibraryLoad() { vok::dict::DictionaryInit(); }
} load;
}  // namespace
