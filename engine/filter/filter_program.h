#pragma once
// Filter programs: a Lua 5.1 text defining a global `main`, run once over
// the pixels of a layer as image 0 of a small image list. `main` works only
// through the fs_ functions (filter_program_functions.cpp), which change the
// images of the list in place and write two log lines per call.
//
// The state is the sandbox of engine/support/lua_sandbox.h (base, math,
// string and table libraries; no files, no OS, no bytecode; a time budget
// and a memory cap), so a program from a stranger can neither reach the
// system nor hang or exhaust the program. Failures come back as false plus
// an error text and a Lua status; nothing is shown or raised.
//
// The fs_ functions whose filter the menu commands also run (levels, HSV,
// posterize, mosaic, opacity, bilateral, Perlin noise, ...) build that
// filter's value and apply it through ApplyFilterValue
// (filter_value_apply.h), as the commands do. The others reach their
// filters through the operation table FilterProgramOperations(): an fs_
// function whose filter is not in the table checks its arguments and logs
// as usual, and changes nothing. GUI thread only.
#include "engine/image/tiled_image.h"
#include "engine/support/lua_sandbox.h"
#include "engine/support/pixel_types.h"

#include <memory>
#include <string>
#include <vector>

struct lua_State;

namespace vorn {

struct TFilterContext;

using TFilterLogCallback = void (*)(const std::string& line, int argument);

// The limits a new program takes: filter programs may run real filters over
// large images, so a generous budget, still finite, for the load and the
// run together. Tests shorten it.
extern TLuaLimits g_filterProgramLimits;

// "Unsupported Layer Type: <kind>", the error text of a run on a layer of a
// kind programs do not take.
std::string UnsupportedLayerKind(int kind);

namespace manga_filter_program {

// Kinds use the layer-kind numbers.
constexpr int kImage1 = 0;
constexpr int kImage8 = 1;
constexpr int kImage32 = 2;
constexpr int kImageReleased = 6;
// The list holds at most this many images, image 0 included.
constexpr int kMaxImages = 10;
// Copies of image 0 the run's images may hold outside the memory cap.
constexpr int kFreeLayerCopies = 3;

struct TImageEntry {
    int kind = kImageReleased;
    TiledImage32* image32 = nullptr;
    TiledImage8* image8 = nullptr;
};

// The images of one run. Entry 0 is borrowed (the layer's store or a preview
// image); entries 1 and up are owned and freed with the context, and
// charged to the program's memory cap while the run lasts.
class TRunContext {
public:
    TRunContext() = default;
    virtual ~TRunContext();
    TRunContext(const TRunContext&) = delete;
    TRunContext& operator=(const TRunContext&) = delete;

    // Not owned; handed to every engine filter the run calls. May be null.
    TFilterContext* filter = nullptr;
    std::vector<TImageEntry> images;
    // The memory the images the run made (entries 1 and up) hold (tiles,
    // grids and row buffers) beyond room for kFreeLayerCopies full copies of
    // image 0. The script's memory cap counts it: a program may work on a few
    // copies of a page of any size, as duplicate, blur and blend programs
    // do, while its images stay bounded by the page. With `more`: as if
    // those images held that many bytes more (an image about to be made).
    std::size_t ChargedImageBytes(std::size_t more = 0) const;
    // The bytes entry i holds (tiles, grids and row buffers); 0 for none.
    std::size_t ImageBytes(int i) const;
    int resolution = 0;
    TBpp32 foreColor = 0xff000000u;
    TBpp32 backColor = 0xffffffffu;
};

} // namespace manga_filter_program

class CMangaFilterProgram {
public:
    CMangaFilterProgram() = default;
    CMangaFilterProgram(TFilterLogCallback callback, int argument);
    virtual ~CMangaFilterProgram();
    CMangaFilterProgram(const CMangaFilterProgram&) = delete;
    CMangaFilterProgram& operator=(const CMangaFilterProgram&) = delete;

    // Compiles and runs the text's top level in a fresh state; the state
    // stays open for runs when that worked. text must end in a NUL byte.
    bool Load(const char* text);
    // Calls `main` with context as the run's images.
    bool RunMain(manga_filter_program::TRunContext* context);
    bool Run8(TFilterContext* filter, TiledImage8* image, int resolution, const TBpp32* fore, const TBpp32* back);
    bool Run32(TFilterContext* filter, TiledImage32* image, int resolution, const TBpp32* fore,
               const TBpp32* back);
    // Keeps the text GetErrorText gives, for a run refused before it
    // started.
    void SetErrorText(const std::string& text) { errorText = text; }

    int GetLastStatus() const { return lastStatus; }
    const std::string& GetErrorText() const { return errorText; }
    void SetLogCallback(TFilterLogCallback callback, int argument);
    void Log(const std::string& line) const;
    void Close();
    bool IsLoaded() const { return sandbox != nullptr; }
    // Limits of the next Load's state.
    void SetLimits(const TLuaLimits& newLimits) { limits = newLimits; }
    // Reports the progress of the load and of main from the script's count
    // hook (the share of the call's time budget spent); an answer of 0 stops
    // the program as a spent budget does, and WasCancelled tells so. Taken
    // by the next Load.
    void SetProgress(TProgressCallback callback) { progress = callback; }
    // The last Load or run was stopped by a progress answer of 0.
    bool WasCancelled() const { return cancelled; }

    std::unique_ptr<CLuaSandbox> sandbox;
    int lastStatus = 0;
    std::string errorText;
    TFilterLogCallback logCallback = nullptr;
    int logArgument = 0;
    TLuaLimits limits = g_filterProgramLimits;
    TProgressCallback progress = nullptr;
    bool cancelled = false;
};

// The program and the run context registered in the state; the result is
// the number of values on the stack (inside a C function: its arguments).
// Either pointer is null when it is not registered.
int GetFilterScriptObjects(lua_State* L, CMangaFilterProgram** program,
                           manga_filter_program::TRunContext** context);

// Lua panic handler of filter programs: does nothing.
int FilterProgramPanic(lua_State* L);

// Sets the fs_ functions and FS_ constants as globals of the state.
void RegisterFilterProgramFunctions(lua_State* L);

// The engine filters without a filter value that the fs_ functions run.
// Each entry is null until the filter library sets it; the context may be null. An fs_ function with a
// null entry changes nothing. Each answers false when its filter could not
// run (its work memory, a copy or its screen could not be had); a tile it
// could not make shows in the image's missed tiles instead.
struct TFilterProgramOperations {
    using TOp32 = bool (*)(const TFilterContext*, TiledImage32&);
    using TOp8 = bool (*)(const TFilterContext*, TiledImage8&);
    using TIntOp32 = bool (*)(const TFilterContext*, TiledImage32&, int);
    using TIntOp8 = bool (*)(const TFilterContext*, TiledImage8&, int);
    using TRealOp32 = bool (*)(const TFilterContext*, TiledImage32&, double);
    using TRealOp8 = bool (*)(const TFilterContext*, TiledImage8&, double);

    TOp32 grayscaleAverage32 = nullptr;
    TOp32 transparent32 = nullptr;
    TOp32 opaque32 = nullptr;
    TOp32 invert32 = nullptr;
    TOp8 invert8 = nullptr;
    TOp32 binarizeAuto32 = nullptr;
    TOp8 binarizeAuto8 = nullptr;
    TIntOp32 binarize32 = nullptr;
    TIntOp8 binarize8 = nullptr;
    // Multiply by the selection only; the entry clears the work rectangle of
    // its copy of the context itself.
    TOp32 maskOpacity32 = nullptr;
    TOp8 maskOpacity8 = nullptr;
    // The selection mask of a context (null: none), for fs_mask and fs_blend.
    const TiledImage8* (*contextMask)(const TFilterContext*) = nullptr;
    bool (*binaryHalftone32)(const TFilterContext*, TiledImage32&, int type, double lines, int dpi) = nullptr;
    bool (*binaryHalftone8)(const TFilterContext*, TiledImage8&, int type, double lines, int dpi) = nullptr;
    TRealOp32 gaussianBlur32 = nullptr;
    TRealOp8 gaussianBlur8 = nullptr;
    TIntOp8 dilate8 = nullptr;
    TIntOp8 erode8 = nullptr;
};

TFilterProgramOperations& FilterProgramOperations();

} // namespace vorn
