#pragma once
// The signal dispositions the program sets for itself once, first thing at
// start-up, before any thread exists.
//
// SIGXFSZ is ignored. A write past the file-size limit (ulimit -f) would
// otherwise end the program at once, taking the user's unsaved work with
// it; ignored, the write fails with EFBIG instead, and every writer already
// reports a failed write as a failed save that leaves the old file as it
// was.

namespace vorn {

void SetProgramSignalDispositions();

} // namespace vorn
