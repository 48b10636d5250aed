/*
 * Compiles a Lua text in a sandbox, keeps the state open, and calls the text's global main over a
 * caller's image. Load has to succeed before a run. A run wraps the image in a fresh context and
 * puts the context's address in the Lua registry beside the program's, where the fs_ functions
 * look both up. The context is unregistered before it dies, and its destructor frees the images
 * the script added. The byte counts tell how much of those images goes against the sandbox's
 * memory cap.
 */
#include "engine/filter/filter_program.h"
#include "engine/filter/filter_program_operations.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

namespace vorn {

// Copied into a program when it is constructed, so a change here reaches only programs made
// afterwards; SetLimits changes an existing one, from its next Load.
TLuaLimits g_filterProgramLimits{256u * 1024u * 1024u, 60000, 60000};

std::string UnsupportedLayerKind(int kind)
{
    return "Unsupported Layer Type: " + std::to_string(kind);
}

namespace {

const char* const kProgramKey = "FS_PROGOBJ";
const char* const kContextKey = "FS_CONTEXT";

// Fallback wording for when Lua left no message on the stack. A null run or handler falls back to
// the prefix and number: a load that gives LUA_ERRRUN (2) reads "Undefined Error on Load: 2".
// memory must not be null, since it is turned into a string unchecked.
std::string StatusText(int status, const char* prefix, const char* run, const char* memory, const char* handler)
{
    switch (status) {
    case LUA_ERRRUN:
        return run ? run : std::string(prefix) + std::to_string(status);
    case LUA_ERRSYNTAX:
        return std::string("Syntax Error on Load");
    case LUA_ERRMEM:
        return memory;
    case LUA_ERRERR:
        return handler ? handler : std::string(prefix) + std::to_string(status);
    default:
        return std::string(prefix) + std::to_string(status);
    }
}

} // namespace

namespace manga_filter_program {

namespace {

template <class T>
std::size_t HeldBytes(const TiledImage<T>* image)
{
    if (!image || !image->tiles)
        return 0;
    using Pixel = typename TiledImage<T>::Pixel;
    constexpr std::size_t kTileBytes = sizeof(Pixel) * kTileSize * kTileSize;
    const std::size_t count = static_cast<std::size_t>(image->tileCount);
    // Each grid position costs a tile pointer and a fill pixel, whether or not its tile exists.
    std::size_t bytes = count * (sizeof(T*) + sizeof(Pixel));
    for (std::size_t i = 0; i < count; ++i)
        if (image->tiles[i])
            bytes += sizeof(T) + kTileBytes;
    // Row buffers are counted at the longer side, rounded up to whole tiles. A grid of 3 by 2
    // tiles with 2 worker buffers counts 3 lines of 3 * kTileSize pixels.
    const std::size_t line = static_cast<std::size_t>(std::max(image->tilesAcross, image->tilesDown)) * kTileSize;
    return bytes + (1 + static_cast<std::size_t>(image->workerRowBufferCount)) * line * sizeof(Pixel);
}

// The bytes of every pixel of the image held in tiles.
template <class T>
std::size_t FullBytes(const TiledImage<T>& image)
{
    using Pixel = typename TiledImage<T>::Pixel;
    // Absent tiles count as well, so the allowance derived from this follows the layer's
    // dimensions and not how much of it is painted.
    return static_cast<std::size_t>(image.tileCount) * kTileSize * kTileSize * sizeof(Pixel);
}

} // namespace

std::size_t TRunContext::ImageBytes(int i) const
{
    if (i < 0 || static_cast<std::size_t>(i) >= images.size())
        return 0;
    const TImageEntry& e = images[static_cast<std::size_t>(i)];
    return HeldBytes(e.image32) + HeldBytes(e.image8);
}

// With a layer of 10 MB when full, 30 MB are free: added images holding 35 MB charge 5 MB, and 25
// MB charge nothing. The comparison before the subtraction keeps the unsigned result from
// wrapping.
std::size_t TRunContext::ChargedImageBytes(std::size_t more) const
{
    std::size_t bytes = more;
    for (std::size_t i = 1; i < images.size(); ++i)
        bytes += HeldBytes(images[i].image32) + HeldBytes(images[i].image8);
    std::size_t free = 0;
    if (!images.empty()) {
        const TImageEntry& layer = images.front();
        if (layer.image32)
            free = FullBytes(*layer.image32);
        else if (layer.image8)
            free = FullBytes(*layer.image8);
    }
    free *= kFreeLayerCopies;
    return bytes > free ? bytes - free : 0;
}

TRunContext::~TRunContext()
{
    // Starts at 1 because entry 0 belongs to the caller; deleting it here would destroy the
    // layer's own store.
    for (std::size_t i = 1; i < images.size(); ++i) {
        delete images[i].image32;
        delete images[i].image8;
        images[i].image32 = nullptr;
        images[i].image8 = nullptr;
        images[i].kind = kImageReleased;
    }
}

} // namespace manga_filter_program

// The table is built and filled on the first call. All programs share the one returned by
// reference, so a changed entry affects every later fs_ call that reads it.
TFilterProgramOperations& FilterProgramOperations()
{
    static TFilterProgramOperations operations = [] {
        TFilterProgramOperations table;
        InstallFilterLibraryOperations(table);
        return table;
    }();
    return operations;
}

// Lua calls this for an error raised outside any protected call, and Lua 5.1 ends the process once
// it returns. Steps that may raise therefore have to go through the sandbox's protected calls.
int FilterProgramPanic(lua_State*)
{
    return 0;
}

int GetFilterScriptObjects(lua_State* L, CMangaFilterProgram** program, manga_filter_program::TRunContext** context)
{
    // Taken before the lookups push anything; each lookup pops its value again, so the caller's
    // arguments keep their indices.
    const int n = lua_gettop(L);
    lua_getfield(L, LUA_REGISTRYINDEX, kProgramKey);
    *program = static_cast<CMangaFilterProgram*>(lua_touserdata(L, -1));
    lua_pop(L, 1);
    lua_getfield(L, LUA_REGISTRYINDEX, kContextKey);
    *context = static_cast<manga_filter_program::TRunContext*>(lua_touserdata(L, -1));
    lua_pop(L, 1);
    return n;
}

CMangaFilterProgram::CMangaFilterProgram(TFilterLogCallback callback, int argument)
    : logCallback(callback), logArgument(argument)
{
}

CMangaFilterProgram::~CMangaFilterProgram()
{
    Close();
}

void CMangaFilterProgram::Close()
{
    // Only the state goes. lastStatus, errorText and cancelled stay readable, which Load relies on
    // when it closes after a failure.
    sandbox.reset();
}

void CMangaFilterProgram::SetLogCallback(TFilterLogCallback callback, int argument)
{
    logCallback = callback;
    logArgument = argument;
}

void CMangaFilterProgram::Log(const std::string& line) const
{
    if (logCallback)
        logCallback(line, logArgument);
}

namespace {

// Set-up steps, run protected by the sandbox with their pointer as argument.
int RegisterProgram(lua_State* L)
{
    void* program = lua_touserdata(L, 1);
    // Light userdata is a bare address that Lua neither owns nor frees, so the program must stay
    // where it is while the state is open.
    lua_pushlightuserdata(L, program);
    lua_setfield(L, LUA_REGISTRYINDEX, kProgramKey);
    RegisterFilterProgramFunctions(L);
    return 0;
}

int RegisterContext(lua_State* L)
{
    void* context = lua_touserdata(L, 1);
    if (context)
        lua_pushlightuserdata(L, context);
    else
        lua_pushnil(L);
    // Storing nil removes the key, after which GetFilterScriptObjects gives a null context.
    lua_setfield(L, LUA_REGISTRYINDEX, kContextKey);
    return 0;
}

} // namespace

bool CMangaFilterProgram::Load(const char* text)
{
    // The earlier program is dropped first, so a failed load leaves nothing loaded, not the old
    // text.
    Close();
    cancelled = false;
    auto fresh = std::make_unique<CLuaSandbox>(limits);
    if (!fresh->IsOpen())
        return false;
    fresh->SetProgress(progress);
    sandbox = std::move(fresh);
    lua_State* L = sandbox->State();
    lua_atpanic(L, &FilterProgramPanic);
    // The fs_ functions are in place before the text runs, but no context is: an fs_ call from the
    // top level finds a null one and changes no image.
    if (!sandbox->Setup(&RegisterProgram, this)) {
        lastStatus = LUA_ERRMEM;
        errorText = "Memory Error on Load";
        Close();
        return false;
    }

    const std::size_t len = text ? std::strlen(text) : 0;
    lastStatus = sandbox->LoadText(text ? text : "", len);
    if (lastStatus != 0) {
        errorText = lua_gettop(L) > 0
            ? sandbox->ErrorText()
            : StatusText(lastStatus, "Undefined Error on Load: ", nullptr, "Memory Error on Load", nullptr);
        Close();
        return false;
    }
    // Running the top level is what defines main; compiling alone does not.
    lastStatus = sandbox->Call(0, LUA_MULTRET);
    // Read before the failure path closes the sandbox that holds the answer.
    cancelled = sandbox->WasCancelled();
    if (lastStatus != 0) {
        errorText = lua_gettop(L) > 0 ? sandbox->ErrorText()
                                      : StatusText(lastStatus, "Undefined Error on Evaluate: ",
                                                   "Running Error on Evaluate", "Memory Error on Evaluate",
                                                   "Error Handler's Error on Evaluate");
        Close();
        return false;
    }
    return true;
}

bool CMangaFilterProgram::RunMain(manga_filter_program::TRunContext* context)
{
    if (!sandbox) {
        errorText = "no filter program is loaded";
        return false;
    }
    lua_State* L = sandbox->State();
    if (!sandbox->Setup(&RegisterContext, context)) {
        lastStatus = LUA_ERRMEM;
        errorText = "Memory Error";
        return false;
    }
    // The lookup of main runs protected too: a metatable on the globals may
    // raise, loop or hoard there.
    const int status = sandbox->CallGlobal("main", {}, 0, true);
    cancelled = sandbox->WasCancelled();
    // The run's images go with its context.
    (void)sandbox->SetHostBytes(0);
    // The context dies with the run; nothing may find it afterwards.
    (void)sandbox->Setup(&RegisterContext, nullptr);
    // kMissing is the sandbox's own result and not a Lua status, so lastStatus keeps its previous
    // value here.
    if (status == CLuaSandbox::kMissing) {
        errorText = "function 'main' is not defined";
        return false;
    }
    lastStatus = status;
    if (lastStatus == 0)
        return true;
    errorText = lua_gettop(L) > 0
        ? sandbox->ErrorText()
        : StatusText(lastStatus, "Undefined Error: ", "Running Error", "Memory Error", "Error Handler's Error");
    // The message has to be read before this clears the stack; the state stays open, and leftovers
    // would otherwise still lie there at the next run.
    lua_settop(L, 0);
    return false;
}

namespace {

template <class TImage>
bool RunOver(CMangaFilterProgram& program, TFilterContext* filter, TImage* image, int kind, int resolution,
             const TBpp32* fore, const TBpp32* back)
{
    if (!program.IsLoaded()) {
        program.errorText = "no filter program is loaded";
        return false;
    }
    if (!image) {
        program.errorText = "no image to run the filter program on";
        return false;
    }
    // The filters the program runs report to its sandbox, which stops them
    // partway once the run is cancelled or out of time.
    TFilterContext routed;
    // Works on a copy, so the caller's context keeps its own progress callback. Without a context
    // the run covers the whole image with no mask.
    if (filter)
        routed = *filter;
    else
        routed.work = TRect(0, 0, image->width, image->height);
    routed.progress = &CLuaSandbox::HostProgress;
    manga_filter_program::TRunContext context;
    // routed is declared before context and so outlives it; the pointer stays valid for the whole
    // run.
    context.filter = &routed;
    context.resolution = resolution;
    // The top byte is forced to 0xff whatever the caller passes: 0x00336699 becomes 0xff336699.
    // Null gives opaque black here and opaque white for the back colour.
    context.foreColor = (fore ? *fore : 0xff000000u) | 0xff000000u;
    context.backColor = (back ? *back : 0xffffffffu) | 0xff000000u;
    manga_filter_program::TImageEntry entry;
    entry.kind = kind;
    // The pointer set here must agree with kind, because the fs_ functions choose the pointer by
    // kind. Run8 and Run32 pass matching pairs.
    if constexpr (std::is_same_v<TImage, TiledImage32>)
        entry.image32 = image;
    else
        entry.image8 = image;
    context.images.push_back(entry);
    return program.RunMain(&context);
}

} // namespace

bool CMangaFilterProgram::Run8(TFilterContext* filter, TiledImage8* image, int resolution, const TBpp32* fore,
                               const TBpp32* back)
{
    return RunOver(*this, filter, image, manga_filter_program::kImage8, resolution, fore, back);
}

bool CMangaFilterProgram::Run32(TFilterContext* filter, TiledImage32* image, int resolution, const TBpp32* fore,
                                const TBpp32* back)
{
    return RunOver(*this, filter, image, manga_filter_program::kImage32, resolution, fore, back);
}

} // namespace vorn
