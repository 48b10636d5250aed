#pragma once
// The engine edit context of a canvas window: its tool controller's, or,
// for a window without one, the editor's document, view and history.
#include "ui/kit/document_window.h"

#include "engine/edit/edit_context.h"
#include "engine/view/canvas_view.h"
#include "engine/view/editor.h"
#include "engine/view/tool_controller.h"

inline vorn::TEditContext editContextOf(DocumentWindow& window)
{
    vorn::CMangaEditor& editor = window.editor();
    if (editor.Tools())
        return editor.Tools()->EditContext();
    vorn::TEditContext context;
    context.view = editor.View();
    context.history = editor.History();
    context.document = editor.Document();
    return context;
}
