#pragma once

#include <QtGlobal>

namespace cli {

// Makes room in the heap, on the main thread, for the document of a handling file of
// this many bytes before it is read, in huge pages where the system gives them for the
// asking (Linux with glibc); elsewhere, and for small files, it does nothing. Only the
// first call counts.
void prepare_heap_for(qint64 file_size);

} // namespace cli
