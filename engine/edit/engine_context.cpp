// The engine context's records, edit mode and pointer button; the document
// factory is in document_factory.cpp.
#include "engine/edit/engine_context.h"

namespace vorn {

namespace {

CEngineContext* g_engineContext = nullptr;

} // namespace

CEngineContext::CEngineContext()
    : snap(std::make_unique<TSnapSettings>()),
      tools(std::make_unique<CToolSettings>()),
      settings(std::make_unique<CEngineSettings>())
{
    SetEditMode(0);
}

CEngineContext::~CEngineContext() = default;

void CEngineContext::SetEditMode(int mode)
{
    editMode = mode;
    switch (mode) {
    case 0:
        settings->useMarginBuffer = true;
        settings->useTileCache = true;
        settings->editModeFlagB = false;
        settings->editModeFlagC = true;
        break;
    case 1:
    case 2:
        settings->useMarginBuffer = false;
        settings->useTileCache = false;
        settings->editModeFlagB = mode == 2;
        settings->editModeFlagC = false;
        break;
    default:
        break;
    }
}

void CEngineContext::ClearStartupFlags()
{
    settings->showRulers = false;
    settings->showGrid = false;
}

void CEngineContext::SetDefaultPointerButton(int button)
{
    defaultPointerButton = static_cast<std::uint8_t>(button & 0xff);
}

CEngineContext* GetEngineContext()
{
    // A throwing constructor releases the allocation and leaves the pointer
    // unset, so the next call tries again.
    if (!g_engineContext)
        g_engineContext = new CEngineContext();
    return g_engineContext;
}

CEngineContext* GetEngineContextWrap()
{
    return GetEngineContext();
}

} // namespace vorn
