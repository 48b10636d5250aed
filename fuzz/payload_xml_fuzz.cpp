// libFuzzer entry for the payloads of a native document's XML part, read
// without a pack (the pack entries have their own target). The first byte
// chooses the reader: 0 the "S" objects of a vector layer (strokes, shapes,
// text objects drawn anew, comic guides, 3D scenes), 1 the text of a text
// layer, 2 the material items of any layer, 3 a standalone "VL" document.
// The rest is the XML text. Each input reads into a fresh document, so no
// state passes from one input to the next.
#include "engine/document/manga_document.h"
#include "engine/document/manga_layer.h"
#include "engine/file/material_xml.h"
#include "engine/file/text_style_payload.h"
#include "engine/file/vector_payload.h"
#include "engine/file/xml_text.h"
#include "fuzz_support.h"

#include <tinyxml.h>

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    vorn::fuzz::StartGuiApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1 || size > (1u << 20))
        return 0;
    const std::uint8_t road = data[0] % 4;
    TiXmlDocument xml;
    // A fragment that does not parse to the end can still hold elements.
    (void)vorn::ParseXmlText(xml, reinterpret_cast<const char*>(data + 1), size - 1, TIXML_ENCODING_UTF8);
    const TiXmlElement* root = xml.FirstChildElement();
    if (!root)
        return 0;
    vorn::CMangaDocument doc(nullptr, nullptr);
    if (!doc.Reset(200, 100))
        return 0;
    vorn::CMangaLayer* layer = doc.layers.AppendNew();
    if (!layer)
        return 0;
    layer->document = &doc;
    layer->kind = road == 1 ? vorn::kLayerText : vorn::kLayerVector;
    if (!layer->Resize(200, 100))
        return 0;
    switch (road) {
    case 0:
        (void)vorn::ReadKvxLayerPayload(*layer, root, nullptr, "layer0vector", nullptr, nullptr);
        break;
    case 1:
        vorn::ReadKvxTextLayer(root, layer->textStyle, nullptr);
        break;
    case 2:
        (void)vorn::ReadKvxMaterial(*layer, root, nullptr, "layer0overlay");
        break;
    default:
        (void)vorn::ReadKvxVectorLayerXml(*layer, &xml, nullptr, nullptr);
        break;
    }
    return 0;
}
