#pragma once
// The toolkit-neutral text layer: a font family entry, a text engine that
// owns the installed families and makes renderers, a font device (the
// surface one renderer draws a string on) and the process-wide current
// engine. Two engines exist: "qt" (text_engine_qt.h) and "native"
// (gdi/text_engine_win.h), the one current after start-up.
//
// Engines and their family entries live until the process ends. Everything
// here runs on the application thread and takes no lock.
#include "engine/text/text_renderer.h"

#include <memory>
#include <string>
#include <vector>

namespace vorn {

class CTextRendererBase;

class CFontFamilyBase {
public:
    explicit CFontFamilyBase(const std::wstring& name_);
    CFontFamilyBase(const std::wstring& name_, const std::wstring& displayName_, int charset_, bool forceColumn_);
    virtual ~CFontFamilyBase() = default;

    int GetCharset() const { return charset; }
    const std::wstring& GetDisplayName() const { return displayName; }
    bool GetForceColumn() const { return forceColumn != 0; }
    const std::wstring& GetName() const { return name; }

    int charset = 0;
    std::wstring displayName;
    // Drawing with this family makes the text vertical.
    unsigned char forceColumn = 0;
    std::wstring name;
};

// The surface a renderer draws a string on; each backend has its own kind
// and ignores the others.
class IFontDevice {
public:
    virtual ~IFontDevice() = default;
};

class CTextEngineBase {
public:
    CTextEngineBase() = default;
    CTextEngineBase(const CTextEngineBase&) = delete;
    CTextEngineBase& operator=(const CTextEngineBase&) = delete;
    virtual ~CTextEngineBase() { Clear(); }

    virtual bool GetCapability2() const = 0;
    virtual bool SupportsCharSpacing() const = 0;
    virtual bool SupportsVertical() const = 0;
    virtual bool SupportsStrikeOut() const = 0;
    virtual void BuildFamilyList() = 0;
    // A fresh renderer for one drawing; the caller owns it.
    virtual std::unique_ptr<CTextRendererBase> CreateRenderer() = 0;
    virtual std::wstring GetName() const = 0;

    const std::vector<CFontFamilyBase*>& GetFamilies() const { return families_; }
    // The first family whose name equals `name` code unit by code unit.
    CFontFamilyBase* Find(const std::wstring& name) const;
    CFontFamilyBase* GetDefaultFamily() const { return defaultFamily_; }
    void SetDefaultFamily(CFontFamilyBase* f) { defaultFamily_ = f; }
    CFontFamilyBase* GetSecondFamily() const { return secondFamily_; }
    void SetSecondFamily(CFontFamilyBase* f) { secondFamily_ = f; }
    CFontFamilyBase* GetThirdFamily() const { return thirdFamily_; }
    void SetThirdFamily(CFontFamilyBase* f) { thirdFamily_ = f; }
    void Add(CFontFamilyBase* family) { families_.push_back(family); }
    // Empties the list and forgets the remembered families; the entries are
    // not destroyed (whoever made them keeps them, see KeepFamily).
    void Clear();

protected:
    // Entries made by the engine itself stay alive as long as the engine,
    // across Clear and rebuilds, since styles may still point at them.
    CFontFamilyBase* KeepFamily(std::unique_ptr<CFontFamilyBase> family);

private:
    std::vector<CFontFamilyBase*> families_;
    CFontFamilyBase* defaultFamily_ = nullptr;
    CFontFamilyBase* secondFamily_ = nullptr;
    CFontFamilyBase* thirdFamily_ = nullptr;
    std::vector<std::unique_ptr<CFontFamilyBase>> kept_;
};

// The current engine; when none is set the native engine becomes current.
CTextEngineBase* GetCurrentTextEngine();
void SetCurrentTextEngine(CTextEngineBase* engine);
CTextEngineBase* UseGdiTextEngine();
CTextEngineBase* UseQtTextEngine();
bool IsGdiTextEngineCurrent();

} // namespace vorn
