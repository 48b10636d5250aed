// libFuzzer entry for brush files (.kvz): the input imported as a brush
// file into a fresh record, with script and tip-image folders that are
// emptied of what each input left (an import writes the file it carries).
#include "engine/file/brush_file.h"
#include "engine/brush/brush_info.h"
#include "engine/brush/script_environment.h"
#include "fuzz_support.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > (1u << 22))
        return 0;
    const QString path = vorn::fuzz::WriteInput(QStringLiteral("input.kvz"), data, size);
    if (path.isEmpty())
        return 0;
    static const QString scripts = vorn::fuzz::EmptyFolder(QStringLiteral("scripts"));
    static const QString images = vorn::fuzz::EmptyFolder(QStringLiteral("images"));
    vorn::g_brushScriptFolder = scripts.toStdWString();
    vorn::CBrushInfo brush;
    std::string message;
    (void)vorn::ImportBrushFile(path.toStdWString(), brush, images.toStdWString(), &message);
    vorn::fuzz::ClearFolder(scripts);
    vorn::fuzz::ClearFolder(images);
    return 0;
}
