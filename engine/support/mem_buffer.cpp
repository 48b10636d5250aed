#include "engine/support/mem_buffer.h"

#include "engine/support/file_bytes.h"
#include "engine/support/file_system.h"
#include "engine/support/memory.h"

#include <climits>
#include <cstdio>
#include <cstring>

#include <sys/stat.h>

namespace vorn {

TMemBuffer::~TMemBuffer()
{
    Release();
}

void TMemBuffer::Release()
{
    Free(data);
    data = nullptr;
    size = 0;
}

bool TMemBuffer::Assign(const void* src, int n)
{
    Release();
    if (n < 0 || (n > 0 && !src))
        return false;
    data = Malloc(n);
    if (!data)
        return false;
    size = n;
    if (n > 0)
        std::memcpy(data, src, static_cast<std::size_t>(n));
    return true;
}

bool TMemBuffer::LoadFile(const std::wstring& path, int n)
{
    if (n < 0 || !FileExists(path))
        return false;
    const std::int64_t fileSize = FileSize(path);
    // A size asked beyond the file's end could only end in a short read; it
    // is refused before anything is allocated for it.
    if (fileSize <= 0 || (n == 0 && fileSize > INT_MAX) || n > fileSize)
        return false;
    std::FILE* stream = OpenPlainFileStream(path);
    if (!stream)
        return false;
    Release();
    if (std::fseek(stream, 0, SEEK_SET) != 0) {
        std::fclose(stream);
        return false;
    }
    const int wanted = n != 0 ? n : static_cast<int>(fileSize);
    data = Malloc(wanted);
    if (!data) {
        std::fclose(stream);
        return false;
    }
    size = wanted;
    // A read that races with a cut may yield zeros for the bytes cut.
    struct stat after {};
    const bool whole = std::fread(data, static_cast<std::size_t>(wanted), 1, stream) == 1 &&
                       ::fstat(::fileno(stream), &after) == 0 && after.st_size >= wanted;
    std::fclose(stream);
    return whole;
}

} // namespace vorn
