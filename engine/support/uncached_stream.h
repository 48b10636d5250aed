#pragma once
// A stdio stream over a new file that sends its bytes to the disk without
// passing them through the page cache. A file of some hundred megabytes
// written the usual way needs as many fresh page-cache pages; on a virtual
// machine whose host has taken back the memory freed a while ago, getting
// them costs more than the disk itself. Here the bytes gather in a few
// aligned buffers, which a thread of the stream's own writes straight from
// them (O_DIRECT) while the caller fills the next.
//
// The stream takes writes and seeks anywhere, as a file does. Bytes behind
// the buffer being filled (a header filled in after what follows it) wait
// and are written, with the last partial buffer, by FinishUncached through
// the page cache. A file system that refuses direct writes gets the same
// bytes through the page cache. A failed write fails every later write of
// the stream and the finish.
//
// One thread uses the stream at a time.
#include <cstdio>

namespace vorn {

class CUncachedWriter;

// A write-only stream over fd, an empty file open for writing; writer is
// set to its state, valid until the stream is closed. Null when the file
// system or the process cannot give what the stream needs; fd then stays
// the caller's and untouched, else the stream owns it.
std::FILE* OpenUncachedStream(int fd, CUncachedWriter*& writer);

// Puts every byte written so far into the file (not yet forced to the
// disk); later writes go through the page cache. False when a write failed.
bool FinishUncached(CUncachedWriter& writer);

// The file descriptor under the stream, for syncing it.
int UncachedDescriptor(const CUncachedWriter& writer);

} // namespace vorn
