#pragma once
// Work every new procedure thread does before its procedure runs (the layers above
// the runtime add theirs: the dictionary builds the thread's table objects).
#include <functional>

namespace vok {

// Adds a step once per `key` (a second call with the same key is ignored).
void addThreadStartHook(const void* key, std::function<void()> hook);
// Runs the steps in the order they were added, on the calling thread.
void runThreadStartHooks();

// Work that clears what a thread keeps from one unit of work to the next, run before
// each unit (a web request on a server thread that served another before): the layers
// above add theirs (the dictionary clears the thread's record buffers and globals).
void addWorkStartHook(const void* key, std::function<void()> hook);
void runWorkStartHooks();

}  // namespace vok
