#pragma once
// Process start-up setting of the C library's heap, applied once by every program's
// main (and the benchmarks) before any thread starts.
//
// With glibc's defaults a process gives freed memory at the top of its heap back to the
// kernel as soon as 128 KiB are free, and serves blocks from 128 KiB up (its threshold
// grows later) with their own mappings, unmapped again when freed. Drawing a PDF, laying
// out a report or reading a large result set frees and takes such blocks all the time:
// every give-back shrinks the heap, flushes address translations on every processor the
// process runs on, and the next block faults its pages in afresh. Measured on the PDF
// output, the kernel's part of that work was about a fifth of the drawing's time.
namespace vok::platform {

// Keeps up to 64 MiB of freed memory at the heap's top, grows the heap 16 MiB at a time
// and serves blocks below 32 MiB from the heap. A setting the environment already gives
// (MALLOC_TRIM_THRESHOLD_, MALLOC_TOP_PAD_, MALLOC_MMAP_THRESHOLD_) is left as given.
// Does nothing on a C library without these settings.
void tuneHeap();

}  // namespace vok::platform
