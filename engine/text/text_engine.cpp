/*
 * Keeps an engine's family list and the process-wide choice of current engine. The list holds
 * plain pointers, while ownership sits in a separate store, so clearing or rebuilding the list
 * does not invalidate pointers handed out earlier.
 */
#include "engine/text/text_engine.h"

#include "engine/text/gdi/text_engine_win.h"
#include "engine/text/text_engine_qt.h"

namespace vorn {

CFontFamilyBase::CFontFamilyBase(const std::wstring& name_) : displayName(name_), name(name_) {}

CFontFamilyBase::CFontFamilyBase(const std::wstring& name_, const std::wstring& displayName_, int charset_,
                                 bool forceColumn_)
    : charset(charset_), displayName(displayName_), forceColumn(forceColumn_ ? 1 : 0), name(name_)
{
}

CFontFamilyBase* CTextEngineBase::Find(const std::wstring& name) const
{
    for (CFontFamilyBase* f : families_)
        if (f && f->name == name)
            return f;
    return nullptr;
}

void CTextEngineBase::Clear()
{
    families_.clear();
    defaultFamily_ = nullptr;
    secondFamily_ = nullptr;
    thirdFamily_ = nullptr;
}

CFontFamilyBase* CTextEngineBase::KeepFamily(std::unique_ptr<CFontFamilyBase> family)
{
    // Growth of the vector moves the owning pointers, not the families, so the returned address
    // stays valid.
    kept_.push_back(std::move(family));
    return kept_.back().get();
}

namespace {

CTextEngineBase* g_currentEngine = nullptr;

} // namespace

CTextEngineBase* GetCurrentTextEngine()
{
    // Setting a null engine therefore means falling back to the native one at the next query.
    if (!g_currentEngine)
        g_currentEngine = GetGdiTextEngine();
    return g_currentEngine;
}

void SetCurrentTextEngine(CTextEngineBase* engine)
{
    g_currentEngine = engine;
}

CTextEngineBase* UseGdiTextEngine()
{
    g_currentEngine = GetGdiTextEngine();
    return g_currentEngine;
}

CTextEngineBase* UseQtTextEngine()
{
    g_currentEngine = GetQtTextEngine();
    return g_currentEngine;
}

bool IsGdiTextEngineCurrent()
{
    // Asking can itself make the native engine current and build its family list on first use.
    return GetCurrentTextEngine() == GetGdiTextEngine();
}

} // namespace vorn
