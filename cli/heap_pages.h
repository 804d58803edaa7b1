#pragma once

#include <QtGlobal>

namespace cli {

// Makes room in the heap, on the main thread, for the document of a handling file of
// this many bytes before it is read, in huge pages where the system gives them for the
// asking (Linux with glibc); elsewhere, and for small files, it does nothing. Only the
// first call counts.
void prepare_heap_for(qint64 file_size);

// The same for a thread other than the main one, which takes its memory from an arena of
// its own: called on that thread before it reads a file of this many bytes. It does
// nothing unless prepare_heap_for made room on the main thread first (its settings keep
// the room made here).
void prepare_thread_heap_for(qint64 file_size);

} // namespace cli
