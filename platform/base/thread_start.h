#pragma once
// Work every new procedure thread does before its procedure runs (the layers above
// the runtime add theirs: the dictionary builds the thread's table objects).
#include <functional>

namespace vok {

// Adds a step once per `key` (a second call with the same key is ignored).
void addThreadStartHook(const void* key, std::function<void()> hook);
// Runs the steps in the order they were added, on the calling thread.
void runThreadStartHooks();

}  // namespace vok
