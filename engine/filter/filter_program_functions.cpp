// The fs_ functions and FS_ constants of filter programs. Each call writes
// exactly two log lines (entry with the parameters after defaults, exit
// with the results) and raises no Lua error over its arguments: bad values, a
// missing image kind, a full list, too few arguments or a call at load time
// (no run context yet) change nothing and return the usual results. A call
// first checks the time budget as the count hook does, and stops the
// program before it writes or changes anything once the budget is spent or
// the run cancelled: one filter call can take seconds, and the hook looks
// at the clock only every thousand instructions, room for a loop to make a
// hundred calls in between. The filters report to the sandbox
// (CLuaSandbox::HostProgress), which stops them partway on a cancel or a
// spent budget; the call then stops the program after its last log line.
// The images the run makes, beyond room for a few copies of the layer,
// count against the program's memory cap with its Lua heap, by the rule
// brush scripts follow (CLuaSandbox::ChargeHost): a call that takes the run
// past it stops the program with the cap's memory error (the only errors
// the functions raise). fs_duplicate, which knows the size of its copy,
// is refused before it makes it; fs_create drops the image it made first.
// A filter, copy or new image that could not be had for memory, or that
// left a tile it could not make, stops the program with the same error
// instead of letting it go on as if the call had done its work.
//
// Filters act on the last image of the run's list; fs_size on image 0.
// Integer parameters are rounded to nearest (ties to even) as scripts for
// this interface expect, not truncated as Lua 5.1 on x86-64 does.
#include "engine/filter/filter_program.h"

#include "engine/blend/paint_op.h"
#include "engine/blend/row_blend.h"
#include "engine/compose/tiled_blit.h"
#include "engine/filter/bilateral_grid.h"
#include "engine/filter/filter_value_apply.h"
#include "engine/filter/through_mask.h"
#include "engine/support/number_format.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

extern "C" {
#include <lua.h>
}

namespace vorn {

using manga_filter_program::TImageEntry;
using manga_filter_program::TRunContext;
namespace mfp = manga_filter_program;

namespace {

int RoundedInt(lua_State* L, int index)
{
    const double v = lua_tonumber(L, index);
    if (!(v == v))
        return 0;
    return static_cast<int>(std::nearbyint(std::clamp(v, -2147483648.0, 2147483647.0)));
}

std::string Join(std::initializer_list<std::string> values, bool trailing)
{
    std::string out;
    bool first = true;
    for (const std::string& v : values) {
        if (!first)
            out += ", ";
        out += v;
        first = false;
    }
    if (trailing && !first)
        out += ", ";
    return out;
}

std::string Num(double v)
{
    return FormatDouble(v);
}

std::string Int(int v)
{
    return std::to_string(v);
}

std::string Colour(TBpp32 c)
{
    return std::to_string(static_cast<unsigned>(c));
}

// One call: its program, run context, argument count and log lines. Made
// first in every fs_ function, before any object with a destructor, since
// the budget check may raise.
struct TCall {
    lua_State* L = nullptr;
    const char* name = "";
    CMangaFilterProgram* program = nullptr;
    TRunContext* context = nullptr;
    int n = 0;

    TCall(lua_State* state, const char* functionName) : L(state), name(functionName)
    {
        CLuaSandbox::Poll(L);
        n = GetFilterScriptObjects(L, &program, &context);
    }
    void Log(const std::string& line) const
    {
        if (program)
            program->Log(line);
    }
    void Enter(const std::string& values) const
    {
        Log(std::string(name) + (values.empty() ? " called" : " called with: " + values));
    }
    // The exit log line, then Settle: a filter that grew an image, or that
    // a cancel stopped partway, stops the program here.
    void Finished() const
    {
        Log(std::string(name) + " finished");
        Settle();
    }
    // The run's images, and `more` bytes of an image about to be made,
    // charged to the memory cap; false when they take it past the cap (the
    // memory is counted all the same).
    bool Charge(std::size_t more = 0) const
    {
        return !context || CLuaSandbox::ChargeHost(L, context->ChargedImageBytes(more));
    }
    // What every call that may run a filter or grow an image ends with,
    // once no object with a destructor is alive: the memory error past the
    // cap, else the budget check of Poll.
    void Settle() const
    {
        if (!Charge())
            CLuaSandbox::RaiseMemoryError(L);
        CLuaSandbox::Poll(L);
    }
    void Returns(const std::string& values) const { Log(std::string(name) + " returns: " + values); }
    // Fewer arguments than the function reads: a no-op.
    bool TooFew(int needed) const
    {
        if (n >= needed)
            return false;
        Log(std::string(name) + " called with " + std::to_string(n) + " arguments, needs " + std::to_string(needed)
            + "; ignored");
        return true;
    }
    TImageEntry* Target() const
    {
        return context && !context->images.empty() ? &context->images.back() : nullptr;
    }
    TiledImage32* Target32() const
    {
        TImageEntry* e = Target();
        return e && e->kind == mfp::kImage32 ? e->image32 : nullptr;
    }
    TiledImage8* Target8() const
    {
        TImageEntry* e = Target();
        return e && e->kind == mfp::kImage8 ? e->image8 : nullptr;
    }
    const TFilterContext* Filter() const { return context ? context->filter : nullptr; }
    int Count() const { return context ? static_cast<int>(context->images.size()) : 0; }
};

const TFilterProgramOperations& Ops()
{
    return FilterProgramOperations();
}

// The program's context, or one over the whole image without a selection.
template <class T>
TFilterContext FsRunContext(const TFilterContext* given, const TiledImage<T>& image)
{
    if (given)
        return *given;
    TFilterContext whole;
    whole.work = TRect(0, 0, image.width, image.height);
    return whole;
}

// After a call's exit line: a filter that could not run (its work memory,
// a copy or a tile ran out) stops the program with the memory error, as an
// image past the cap does, instead of letting it go on as if the filter had
// run. A cancel or a spent budget, which also stop a filter, has stopped
// the program in Finished already.
void StopUnlessRan(lua_State* L, bool ran)
{
    if (!ran)
        CLuaSandbox::RaiseMemoryError(L);
}

// run() on an image: false when the filter said it could not run, or when
// a tile it wrote could not be made (its place then reads as before, a hole
// in the result that the filter's own answer does not show).
template <class T, class TRun>
bool RanWhole(const TiledImage<T>& image, TRun&& run)
{
    const std::uint32_t missed = image.MissedTiles();
    const bool ran = run();
    return ran && image.MissedTiles() == missed;
}

// run32 or run8 on the last image of the list, by its kind; true when there
// is none.
template <class TRun32, class TRun8>
bool RunOnTarget(const TCall& c, TRun32&& run32, TRun8&& run8)
{
    if (TiledImage32* image = c.Target32())
        return RanWhole(*image, [&] { return run32(*image); });
    if (TiledImage8* image = c.Target8())
        return RanWhole(*image, [&] { return run8(*image); });
    return true;
}

// The filter value on the last image of the list, through the same road
// the filter commands take; an image of a kind the value does not take is
// left as it is, which is no failure. False when the filter could not run.
bool ApplyToTarget(const TCall& c, const TFilterValue& value)
{
    return RunOnTarget(
        c, [&](TiledImage32& image) { return ApplyFilterValue(value, FsRunContext(c.Filter(), image), image); },
        [&](TiledImage8& image) {
            return !FilterValueTakesGrey(value) || ApplyFilterValue(value, FsRunContext(c.Filter(), image), image);
        });
}

// --- Functions without parameters -------------------------------------------

// run(c) gives whether its filter ran.
template <class TRun>
int NoParameter(lua_State* L, const char* name, TRun&& run)
{
    TCall c(L, name);
    c.Enter("");
    const bool ran = run(c);
    c.Finished();
    StopUnlessRan(L, ran);
    return 0;
}

// An operation of the table on the target; a null entry changes nothing.
bool Apply(const TCall& c, TFilterProgramOperations::TOp32 op32, TFilterProgramOperations::TOp8 op8)
{
    return RunOnTarget(
        c, [&](TiledImage32& image) { return !op32 || op32(c.Filter(), image); },
        [&](TiledImage8& image) { return !op8 || op8(c.Filter(), image); });
}

int Param1(lua_State* L)
{
    return NoParameter(L, "fs_param1", [](const TCall&) { return true; });
}
int GrayscaleAvg(lua_State* L)
{
    return NoParameter(L, "fs_grayscale_avg", [](const TCall& c) {
        return Apply(c, Ops().grayscaleAverage32, TFilterProgramOperations::TOp8{});
    });
}
int GrayscaleY(lua_State* L)
{
    return NoParameter(L, "fs_grayscale_y", [](const TCall& c) { return ApplyToTarget(c, TGrayscaleFilter{}); });
}
int Transparent(lua_State* L)
{
    return NoParameter(L, "fs_transparent",
                       [](const TCall& c) { return Apply(c, Ops().transparent32, TFilterProgramOperations::TOp8{}); });
}
int Opaque(lua_State* L)
{
    return NoParameter(L, "fs_opaque",
                       [](const TCall& c) { return Apply(c, Ops().opaque32, TFilterProgramOperations::TOp8{}); });
}
int Inverse(lua_State* L)
{
    return NoParameter(L, "fs_inverse", [](const TCall& c) { return Apply(c, Ops().invert32, Ops().invert8); });
}
int BinaryAuto(lua_State* L)
{
    return NoParameter(L, "fs_binary_auto",
                       [](const TCall& c) { return Apply(c, Ops().binarizeAuto32, Ops().binarizeAuto8); });
}
int Mask(lua_State* L)
{
    // Only on an image the program added: the layer itself changes only
    // inside the selection, and multiplying it by the selection would clear
    // everything outside.
    return NoParameter(L, "fs_mask", [](const TCall& c) {
        return !(c.Count() > 1 && Ops().contextMask && c.Filter() && Ops().contextMask(c.Filter()))
            || Apply(c, Ops().maskOpacity32, Ops().maskOpacity8);
    });
}

// --- The image list ----------------------------------------------------------

int Size(lua_State* L)
{
    TCall c(L, "fs_size");
    c.Enter("");
    int w = 0;
    int h = 0;
    int bits = 0;
    const int dpi = c.context ? c.context->resolution : 0;
    if (c.context && !c.context->images.empty()) {
        const TImageEntry& e = c.context->images.front();
        if (e.kind == mfp::kImage32 && e.image32) {
            w = e.image32->width;
            h = e.image32->height;
            bits = 32;
        } else if (e.kind == mfp::kImage8 && e.image8) {
            w = e.image8->width;
            h = e.image8->height;
            bits = 8;
        } else if (e.kind == mfp::kImage1) {
            bits = 1;
        }
    }
    lua_pushinteger(L, w);
    lua_pushinteger(L, h);
    lua_pushinteger(L, bits);
    lua_pushinteger(L, dpi);
    c.Returns(Join({Int(w), Int(h), Int(bits), Int(dpi)}, false));
    return 4;
}

// A new entry of the given kind and size; false when it cannot be made.
bool AppendImage(TRunContext& context, int kind, int w, int h, const TImageEntry* copyOf)
{
    TImageEntry entry;
    entry.kind = kind;
    if (kind == mfp::kImage32) {
        auto* image = new TiledImage32();
        const bool ok = copyOf ? image->Assign(*copyOf->image32) : image->Resize(w, h);
        if (!ok) {
            delete image;
            return false;
        }
        entry.image32 = image;
    } else {
        auto* image = new TiledImage8();
        const bool ok = copyOf ? image->Assign(*copyOf->image8) : image->Resize(w, h);
        if (!ok) {
            delete image;
            return false;
        }
        entry.image8 = image;
    }
    context.images.push_back(entry);
    return true;
}

// Frees entry i (1 and up) and moves the later ones down.
void DropImage(TRunContext& context, int i)
{
    TImageEntry& e = context.images[static_cast<std::size_t>(i)];
    delete e.image32;
    delete e.image8;
    context.images.erase(context.images.begin() + i);
}

// The result of fs_create and fs_duplicate: the new image's index, unless
// it took the run past the memory cap, was refused before it was made or
// could not be made for memory (`refused`); then the image is dropped, -1
// logged and the program stopped with the memory error. A call that had
// nothing to make (no such image, a full list) gives -1 and runs on.
int PushNewIndex(const TCall& c, int index, bool refused = false)
{
    const bool fits = !refused && (index < 0 || c.Charge());
    if (!fits) {
        if (index >= 0)
            DropImage(*c.context, c.Count() - 1);
        (void)c.Charge();
        index = -1;
    }
    lua_pushinteger(c.L, index);
    c.Returns(Int(index));
    if (!fits)
        CLuaSandbox::RaiseMemoryError(c.L);
    return 1;
}

int Create(lua_State* L)
{
    TCall c(L, "fs_create");
    c.Enter("");
    int index = -1;
    bool refused = false;
    if (c.context && !c.context->images.empty() && c.Count() < mfp::kMaxImages) {
        const TImageEntry& first = c.context->images.front();
        const int old = c.Count();
        if (first.kind == mfp::kImage32 && first.image32) {
            if (AppendImage(*c.context, mfp::kImage32, first.image32->width, first.image32->height, nullptr))
                index = old;
            else
                refused = true;
        } else if (first.kind == mfp::kImage8 && first.image8) {
            if (AppendImage(*c.context, mfp::kImage8, first.image8->width, first.image8->height, nullptr))
                index = old;
            else
                refused = true;
        }
    }
    return PushNewIndex(c, index, refused);
}

int Duplicate(lua_State* L)
{
    TCall c(L, "fs_duplicate");
    const int i = c.n == 0 ? c.Count() - 1 : RoundedInt(L, -1);
    c.Enter(Int(i));
    int index = -1;
    bool refused = false;
    if (c.context && i >= 0 && i < c.Count() && c.Count() < mfp::kMaxImages) {
        const TImageEntry source = c.context->images[static_cast<std::size_t>(i)];
        const bool usable = (source.kind == mfp::kImage32 && source.image32)
            || (source.kind == mfp::kImage8 && source.image8);
        // The copy holds what its source holds: charged before it is made.
        refused = usable && !c.Charge(c.context->ImageBytes(i));
        const int old = c.Count();
        if (usable && !refused) {
            if (AppendImage(*c.context, source.kind, 0, 0, &source))
                index = old;
            else
                refused = true;
        }
    }
    return PushNewIndex(c, index, refused);
}

int Remove(lua_State* L)
{
    TCall c(L, "fs_remove");
    const int i = c.n == 0 ? c.Count() - 1 : RoundedInt(L, -1);
    c.Enter(Int(i));
    if (c.context && i >= 1 && i < c.Count())
        DropImage(*c.context, i);
    lua_pushinteger(L, c.Count());
    c.Returns(Int(c.Count()));
    return 1;
}

int Blend(lua_State* L)
{
    TCall c(L, "fs_blend");
    int s = 0;
    int d = 0;
    if (c.n == 0) {
        s = c.Count() - 1;
        d = c.Count() - 2;
    } else if (c.n == 1) {
        s = RoundedInt(L, -1);
        // The image before s; the lowest int has none (and no image).
        d = s > std::numeric_limits<int>::min() ? s - 1 : s;
    } else {
        s = RoundedInt(L, -2);
        d = RoundedInt(L, -1);
    }
    c.Enter(Join({Int(s), Int(d)}, false));
    const int count = c.Count();
    bool ran = true;
    if (c.context && s >= 0 && s < count && d >= 0 && d < count && s != d) {
        TImageEntry& src = c.context->images[static_cast<std::size_t>(s)];
        TImageEntry& dst = c.context->images[static_cast<std::size_t>(d)];
        bool allowed = true;
        bool throughMask = false;
        if (d == 0 && Ops().contextMask && c.Filter() && Ops().contextMask(c.Filter())) {
            // Only the selected part may reach the target: the source is
            // multiplied by the selection first. Without that filter the
            // blend would paint outside the selection, so it does not run.
            // An 8-bit row replaces whole rows, zeros included: it goes
            // through the selection instead.
            if (src.kind == mfp::kImage32 && Ops().maskOpacity32)
                ran = RanWhole(*src.image32, [&] { return Ops().maskOpacity32(c.Filter(), *src.image32); });
            else if (src.kind == mfp::kImage8)
                throughMask = true;
            else
                allowed = false;
        }
        allowed = allowed && ran;
        if (allowed && dst.kind == mfp::kImage32 && src.kind == mfp::kImage32) {
            TPaintOp32 op;
            op.mode = EPaintMode::kColourNormal;
            op.opacity = 255;
            // Blit's false only tells that nothing met, and the images share
            // one size: what can fail is a tile of the destination.
            ran = RanWhole(*dst.image32, [&] {
                (void)dst.image32->Blit(op, 0, 0, *src.image32);
                return true;
            });
        } else if (allowed && dst.kind == mfp::kImage8 && src.kind == mfp::kImage32) {
            TPaintOp8 op;
            op.mode = EPaintMode::kColourNormal;
            op.opacity = 255;
            ran = RanWhole(*dst.image8, [&] {
                BlitTiled32To8(op, *dst.image8, 0, 0, *src.image32, 0, 0, src.image32->width, src.image32->height);
                return true;
            });
        } else if (allowed && dst.kind == mfp::kImage8 && src.kind == mfp::kImage8) {
            // Rows whose whole band of source tiles is empty are skipped; any
            // other row replaces the destination row, empty parts included.
            TiledImage8& from = *src.image8;
            const auto replaceRows = [&from](const TFilterContext&, TiledImage8& to) {
                const int w = std::min(from.width, to.width);
                const int h = std::min(from.height, to.height);
                TPaintOp8 op;
                op.mode = EPaintMode::kColourNormal;
                op.opacity = 255;
                for (int y = 0; y < h && w > 0 && from.rowBuffer && to.rowBuffer && &from != &to; ++y) {
                    if (!from.RowHasContent(0, y, from.width))
                        continue;
                    const TBpp8* in = from.ReadRow(from.rowBuffer, 0, y, w);
                    TBpp8* out = to.ReadRow(to.rowBuffer, 0, y, w);
                    if (!in || !out)
                        continue;
                    BlendRow8To8(op, in, 0, out, 0, w);
                    (void)to.WriteRow(out, 0, y, w);
                }
            };
            ran = RanWhole(*dst.image8, [&] {
                if (throughMask)
                    return RunThroughMask<CImage8>(*c.Filter(), *dst.image8, replaceRows);
                replaceRows(TFilterContext(), *dst.image8);
                return true;
            });
        }
    }
    c.Finished();
    StopUnlessRan(L, ran);
    return 0;
}

// --- Functions with parameters ------------------------------------------------

int Binary(lua_State* L)
{
    TCall c(L, "fs_binary");
    const int t = c.n == 0 ? 128 : RoundedInt(L, -1);
    c.Enter(Int(t));
    const bool ran = RunOnTarget(
        c, [&](TiledImage32& image) { return !Ops().binarize32 || Ops().binarize32(c.Filter(), image, t); },
        [&](TiledImage8& image) { return !Ops().binarize8 || Ops().binarize8(c.Filter(), image, t); });
    c.Finished();
    StopUnlessRan(L, ran);
    return 0;
}

// One integer read from the top; the filter value filterOf(v) runs when
// accept(v).
template <class TAccept, class TValueOf>
int OneInt(lua_State* L, const char* name, bool lowByte, TAccept&& accept, TValueOf&& filterOf)
{
    TCall c(L, name);
    if (c.TooFew(1)) {
        c.Finished();
        return 0;
    }
    int v = RoundedInt(L, -1);
    if (lowByte)
        v &= 255;
    c.Enter(Int(v));
    const bool ran = !accept(v) || ApplyToTarget(c, filterOf(v));
    c.Finished();
    StopUnlessRan(L, ran);
    return 0;
}

// One real read from the top; run(c, v), which gives whether its filter
// ran, when it is positive.
template <class TRun>
int OneReal(lua_State* L, const char* name, TRun&& run)
{
    TCall c(L, name);
    if (c.TooFew(1)) {
        c.Finished();
        return 0;
    }
    const double v = lua_tonumber(L, -1);
    c.Enter(Num(v));
    const bool ran = !(v > 0.0) || run(c, v);
    c.Finished();
    StopUnlessRan(L, ran);
    return 0;
}

int Posterize(lua_State* L)
{
    return OneInt(L, "fs_posterize", false, [](int v) { return v > 0; },
                  [](int v) { return TPosterizeFilter{v}; });
}
int OpacityLowCut(lua_State* L)
{
    return OneInt(L, "fs_opacity_lowcut", true, [](int) { return true; },
                  [](int v) { return TOpacityLowCutFilter{v}; });
}
int OpacityHomogen(lua_State* L)
{
    return OneInt(L, "fs_opacity_homogen", true, [](int) { return true; },
                  [](int v) { return TOpacityUniformFilter{v}; });
}
int Mosaic(lua_State* L)
{
    // A cell needs at least one pixel.
    return OneInt(L, "fs_mosaic", false, [](int v) { return v >= 1; },
                  [](int v) { return TMosaicFilter{v, v, true}; });
}
int OpacityPosterize(lua_State* L)
{
    return OneReal(L, "fs_opacity_posterize",
                   [](const TCall& c, double v) { return ApplyToTarget(c, TOpacityGradingFilter{v}); });
}
int GaussianBlur(lua_State* L)
{
    // A sigma for the fast blur, not the blur filter's radius: the two
    // differ, so this one stays in the operation table.
    return OneReal(L, "fs_gaussian_blur", [](const TCall& c, double sigma) {
        return RunOnTarget(
            c,
            [&](TiledImage32& image) {
                return !Ops().gaussianBlur32 || Ops().gaussianBlur32(c.Filter(), image, sigma);
            },
            [&](TiledImage8& image) { return !Ops().gaussianBlur8 || Ops().gaussianBlur8(c.Filter(), image, sigma); });
    });
}

int Morphology(lua_State* L, const char* name, TFilterProgramOperations::TIntOp8 op)
{
    TCall c(L, name);
    const int count = c.n == 0 ? 1 : RoundedInt(L, -1);
    c.Enter(Int(count));
    const bool ran = !(count > 0 && op)
        || RunOnTarget(
                         c, [](TiledImage32&) { return true; },
                         [&](TiledImage8& image) { return op(c.Filter(), image, count); });
    c.Finished();
    StopUnlessRan(L, ran);
    return 0;
}
int Dilation(lua_State* L)
{
    return Morphology(L, "fs_dilation", Ops().dilate8);
}
int Erosion(lua_State* L)
{
    return Morphology(L, "fs_erosion", Ops().erode8);
}

int Hsv(lua_State* L)
{
    TCall c(L, "fs_hsv");
    if (c.TooFew(3)) {
        c.Finished();
        return 0;
    }
    const double h = lua_tonumber(L, -3);
    const double s = lua_tonumber(L, -2);
    const double v = lua_tonumber(L, -1);
    c.Enter(Join({Num(h), Num(s), Num(v)}, false));
    const bool ran = ApplyToTarget(c, THsvFilter{h, s, v});
    c.Finished();
    StopUnlessRan(L, ran);
    return 0;
}

TLevel ReadLevelArgs(lua_State* L, int n)
{
    TLevel a;
    if (n < 1 || n > 5)
        return a;
    a.gamma = lua_tonumber(L, 1);
    if (n >= 2)
        a.outBlack = RoundedInt(L, 2);
    if (n >= 3)
        a.outWhite = RoundedInt(L, 3);
    if (n >= 4)
        a.inBlack = RoundedInt(L, 4);
    if (n >= 5)
        a.inWhite = RoundedInt(L, 5);
    return a;
}

bool LevelArgsValid(const TLevel& a)
{
    return a.gamma > 0.0 && a.outBlack >= 0 && a.outWhite <= 255 && a.inBlack >= 0 && a.inWhite <= 255;
}

std::string LevelLine(const TLevel& a)
{
    return Join({Num(a.gamma), Int(a.outBlack), Int(a.outWhite), Int(a.inBlack), Int(a.inWhite)}, true);
}

int Level(lua_State* L)
{
    TCall c(L, "fs_level");
    const TLevel a = ReadLevelArgs(L, c.n);
    c.Enter(LevelLine(a));
    const bool ran = !LevelArgsValid(a) || ApplyToTarget(c, TLevelsFilter{a});
    c.Finished();
    StopUnlessRan(L, ran);
    return 0;
}

int ExtractLine(lua_State* L)
{
    TCall c(L, "fs_extract_line");
    const TLevel a = ReadLevelArgs(L, c.n);
    c.Enter(LevelLine(a));
    // 8-bit images are left alone, not given the levels.
    const bool ran = !LevelArgsValid(a) || ApplyToTarget(c, TExtractLineFilter{a, false});
    c.Finished();
    StopUnlessRan(L, ran);
    return 0;
}

int BinaryHalftone(lua_State* L)
{
    TCall c(L, "fs_binary_halftone");
    if (c.TooFew(2)) {
        c.Finished();
        return 0;
    }
    const int type = RoundedInt(L, -2);
    const double lines = lua_tonumber(L, -1);
    c.Enter(Join({Int(type), Num(lines)}, false));
    const int dpi = c.context ? c.context->resolution : 0;
    const bool ran = !(type >= 1 && type <= 3 && lines > 0.0)
        || RunOnTarget(
                         c,
                         [&](TiledImage32& image) {
                             return !Ops().binaryHalftone32
                                 || Ops().binaryHalftone32(c.Filter(), image, type, lines, dpi);
                         },
                         [&](TiledImage8& image) {
                             return !Ops().binaryHalftone8
                                 || Ops().binaryHalftone8(c.Filter(), image, type, lines, dpi);
                         });
    c.Finished();
    StopUnlessRan(L, ran);
    return 0;
}

int Bilateral(lua_State* L)
{
    TCall c(L, "fs_bilateral");
    TBilateralParams a;
    if (c.n >= 1 && c.n <= 4) {
        int* fields[4] = {&a.spatialStep, &a.rangeStep, &a.iterations, &a.channelMode};
        for (int k = 0; k < c.n; ++k)
            *fields[k] = RoundedInt(L, k + 1);
    }
    c.Enter(Join({Int(a.spatialStep), Int(a.rangeStep), Int(a.iterations), Int(a.channelMode)}, false));
    // Steps or passes past the filter's limits, and grids past its bound
    // (small steps over a large image), leave the image as it is: the filter
    // refuses them, which is no failure of memory.
    bool ran = true;
    if (a.spatialStep > 0 && a.rangeStep > 0 && a.iterations > 0 && a.Usable()) {
        const TImageEntry* target = c.Target();
        const bool bounded = target
            && (target->kind == mfp::kImage32
                    ? BilateralGridsWithinBound(target->image32->width, target->image32->height, a)
                    : target->kind == mfp::kImage8
                    && BilateralGridsWithinBound(target->image8->width, target->image8->height, a));
        ran = ApplyToTarget(c, TBilateralFilter{a}) || !bounded;
    }
    c.Finished();
    StopUnlessRan(L, ran);
    return 0;
}

int Perlin(lua_State* L)
{
    TCall c(L, "fs_perlin");
    TPerlinParams a;
    if (c.context)
        a.SetColors(c.context->foreColor, c.context->backColor);
    a.RandomizeZ();
    if (c.n >= 1 && c.n <= 10) {
        for (int k = 1; k <= c.n; ++k) {
            switch (k) {
            case 1: a.writeMode = RoundedInt(L, k); break;
            case 2: a.zMode = RoundedInt(L, k); break;
            case 3: a.scaleX = lua_tonumber(L, k); break;
            case 4: a.scaleY = lua_tonumber(L, k); break;
            case 5: a.densityDivisor = lua_tonumber(L, k); break;
            case 6: a.period = RoundedInt(L, k); break;
            case 7: a.octaves = RoundedInt(L, k); break;
            case 8: a.persistence = lua_tonumber(L, k); break;
            case 9: a.angle = lua_tonumber(L, k); break;
            default: a.zValue = lua_tonumber(L, k); break;
            }
        }
    }
    c.Enter(Join({Int(a.writeMode), Int(a.zMode), Num(a.scaleX), Num(a.scaleY), Num(a.densityDivisor), Int(a.period),
                  Int(a.octaves), Num(a.persistence), Num(a.angle), Num(a.zValue), Colour(a.foreColor),
                  Colour(a.backColor)},
                 true));
    const bool valid = a.scaleX > 0.0 && a.scaleY > 0.0 && a.densityDivisor > 0.0
        && a.angle >= -1.5707963267948966 && a.angle <= 1.5707963267948966 && a.zValue >= 0.0;
    const bool ran = !valid || ApplyToTarget(c, TPerlinNoiseFilter{a, 0});
    c.Finished();
    StopUnlessRan(L, ran);
    return 0;
}

struct TGlobal {
    const char* name;
    lua_CFunction function;
    int value;
};

// Constants and functions interleaved, in the order programs have seen them.
const TGlobal kGlobals[] = {
    {"FS_BILATERAL_CH_YCRCB", nullptr, 0},
    {"FS_BILATERAL_CH_RGB", nullptr, 1},
    {"FS_BILATERAL_CH_Y", nullptr, 2},
    {"FS_BILATERAL_CH_AVG", nullptr, 3},
    {"fs_bilateral", Bilateral, 0},
    {"fs_binary", Binary, 0},
    {"fs_binary_auto", BinaryAuto, 0},
    {"FS_BINARY_HT_CIRCLE", nullptr, 1},
    {"FS_BINARY_HT_XLINE", nullptr, 2},
    {"FS_BINARY_HT_YLINE", nullptr, 3},
    {"fs_binary_halftone", BinaryHalftone, 0},
    {"fs_blend", Blend, 0},
    {"fs_create", Create, 0},
    {"fs_dilation", Dilation, 0},
    {"fs_duplicate", Duplicate, 0},
    {"fs_erosion", Erosion, 0},
    {"fs_extract_line", ExtractLine, 0},
    {"fs_gaussian_blur", GaussianBlur, 0},
    {"fs_grayscale_avg", GrayscaleAvg, 0},
    {"fs_grayscale_y", GrayscaleY, 0},
    {"fs_hsv", Hsv, 0},
    {"fs_inverse", Inverse, 0},
    {"fs_level", Level, 0},
    {"fs_mask", Mask, 0},
    {"fs_mosaic", Mosaic, 0},
    {"fs_opacity_homogen", OpacityHomogen, 0},
    {"fs_opacity_lowcut", OpacityLowCut, 0},
    {"fs_opacity_posterize", OpacityPosterize, 0},
    {"fs_opaque", Opaque, 0},
    {"fs_param1", Param1, 0},
    {"FS_PERLIN_WT_COPY", nullptr, 0},
    {"FS_PERLIN_WT_NORMAL", nullptr, 1},
    {"FS_PERLIN_WT_ALPHA", nullptr, 4},
    {"FS_PERLIN_ZT_FIXED", nullptr, 0},
    {"FS_PERLIN_ZT_DENSITY", nullptr, 1},
    {"fs_perlin", Perlin, 0},
    {"fs_posterize", Posterize, 0},
    {"fs_size", Size, 0},
    {"fs_transparent", Transparent, 0},
    {"fs_remove", Remove, 0},
};

} // namespace

void RegisterFilterProgramFunctions(lua_State* L)
{
    for (const TGlobal& g : kGlobals) {
        if (g.function)
            lua_pushcclosure(L, g.function, 0);
        else
            lua_pushnumber(L, g.value);
        lua_setfield(L, LUA_GLOBALSINDEX, g.name);
    }
}

} // namespace vorn
