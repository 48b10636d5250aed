#pragma once
// A whole file read into memory, for the readers of small files from
// outside (brush files, and the script and tip image a brush file carries).
#include <cstdint>
#include <string>
#include <vector>

namespace vorn {

// Reads the file into out. What is reserved follows the file's own length,
// never the limit, so a small file under a large limit costs its size. False
// (out empty) when the file cannot be opened or read, or holds more than
// limit bytes, which is found without reading more than limit + 64 KiB of
// it, also where the length the system reports is not the length read (a
// file that grows). False at once for a name that is not a plain file: a
// pipe, whose open would wait for a writer, a socket or a device.
[[nodiscard]] bool ReadWholeFile(const std::wstring& path, long long limit, std::vector<std::uint8_t>& out);

} // namespace vorn
