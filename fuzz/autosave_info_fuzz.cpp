// libFuzzer entry for the auto-save information file, read at start to
// name the document an auto-saved file belongs to.
#include "engine/file/autosave_writer.h"
#include "fuzz_support.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > (1u << 20))
        return 0;
    const QString path = vorn::fuzz::WriteInput(QStringLiteral("auto_save_path.xml"), data, size);
    if (!path.isEmpty())
        (void)vorn::ReadKvwappPath(path.toStdWString());
    return 0;
}
