// The rules every document window shares, built on its interface.
#include "ui/kit/document_window.h"

#include "engine/view/editor.h"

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
    return true;
}
