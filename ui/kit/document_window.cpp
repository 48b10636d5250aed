// The rules every document window shares, built on its interface.
#include "ui/kit/document_window.h"

#include "engine/document/manga_document.h"
#include "engine/document/material_list.h"
#include "engine/view/editor.h"

#include <new>

bool DocumentWindow::isBusy()
{
    return editor().IsBusy();
}

bool DocumentWindow::prepareForOutput()
{
    if (isBusy())
        return false;
    if (isTransformFloating() && transformHasChange())
        applyTransform();
    if (isTransformFloating())
        finishTransform(false);
    // Material overlays are drawn into what goes out: one that still has
    // holes fails the output as memory running out.
    if (vorn::CMangaDocument* document = editor().Document(); document && !vorn::MendMaterialOverlays(*document))
        throw std::bad_alloc();
    return true;
}
