#pragma once
// DocumentStateOf with what the text dialog edits besides: the text of
// every text layer and text object, and the objects' pixels, so that "the
// text edit left the document as it found it, or its undo gives it back"
// is one comparison.
#include "document_state.h"

#include "engine/document/vector_object.h"

#include <string>

namespace vorn::test {

inline void AddTextLines(TDocState& s, const TTextStyle& style)
{
    s.push_back(static_cast<std::int64_t>(style.lines.size()));
    for (const std::wstring& line : style.lines)
        s.insert(s.end(), line.begin(), line.end());
}

inline TDocState TextEditStateOf(const CMangaDocument& doc)
{
    TDocState s = DocumentStateOf(doc);
    for (int i = 0; i < doc.LayerCount(); ++i) {
        const CMangaLayer& l = *doc.GetLayer(i);
        AddTextLines(s, l.textStyle);
        for (int k = 0; k < l.objects.Count(); ++k) {
            const CMangaVectorObject& o = *l.objects.Get(k);
            AddTextLines(s, o.textStyle);
            s.push_back(o.bpp);
            AddStorePixels(s, o.image32);
            AddStorePixels(s, o.image8);
            AddStorePixels(s, o.image1);
        }
    }
    return s;
}

} // namespace vorn::test
