#pragma once
// Process-wide tuning of the C library's heap, done once at the start of every program
// and benchmark before any thread starts.

namespace vok::platform {

// Keeps freed heap memory in the process instead of handing it back to the kernel at
// every free: drawing a PDF allocates and frees large buffers page after page, and with
// the library's defaults each one was mapped, zeroed by the kernel and unmapped again.
// Safe to call more than once; does nothing where the C library offers no such tuning.
void tuneHeap();

}  // namespace vok::platform
