#pragma once
// A whole file read into memory, for the readers of small files from
// outside (settings files, brush files, and the script and tip image a brush
// file carries, colour profiles).
//
// The limit holds for the bytes actually read, not for the length the
// system reported before: a file that grows while it is read (another
// program appending to it), or one whose reported length is not what it
// yields (the kernel's own files), is never read past limit + 1 bytes. Only
// plain files are opened, and the open never waits: a pipe, whose open would
// wait for a writer and whose read might never end, a socket or a device is
// refused, also when it takes the name between the check and the open.
#include <cstdint>
#include <string>
#include <vector>

namespace vorn {

enum class EWholeFileRead {
    kRead,
    // Nothing to read: no such file, a folder, or no permission.
    kNotOpened,
    // Something that is not read: not a plain file, longer than the limit,
    // a failed read, or no memory for it.
    kRefused,
};

// Reads the file at nativePath (the bytes of its name) into out. What is
// reserved follows the file's own length, never the limit, so a small file
// under a large limit costs its size. out is empty unless the result is
// kRead.
[[nodiscard]] EWholeFileRead ReadWholeNativeFile(const char* nativePath, long long limit,
                                                 std::vector<std::uint8_t>& out);

// As ReadWholeNativeFile; true when the file was read.
[[nodiscard]] bool ReadWholeFile(const std::wstring& path, long long limit, std::vector<std::uint8_t>& out);

} // namespace vorn
