// Lua's C API reports errors by longjmp, which skips C++ destructors: the
// functions here that can raise keep no object with a destructor alive.
#include "engine/support/lua_sandbox.h"

#include "engine/support/clock.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}

namespace vorn {

namespace {

constexpr int kHookInstructionCount = 1000;

// The sandbox whose protected call runs on this thread, for HostProgress:
// engine work reports through a plain function pointer. Worker threads see
// none.
thread_local CLuaSandbox* t_running = nullptr;
// table.sort looks at the clock once per this many comparisons.
constexpr unsigned kComparisonsPerCheck = 1024;

// Calls the C function in upvalue 1 with the arguments.
int Guarded(lua_State* L)
{
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    lua_call(L, lua_gettop(L) - 1, LUA_MULTRET);
    return lua_gettop(L);
}

// Checks the budget, then calls the C function in upvalue 1: for the
// library functions whose one call walks a whole string, table or heap,
// which a loop would otherwise repeat a hundred times between two looks of
// the count hook.
int Polled(lua_State* L)
{
    CLuaSandbox::Poll(L);
    return Guarded(L);
}

// Replaces table[name] by a closure of wrapper over the old value and the
// extra upvalue, when given.
void WrapGlobal(lua_State* L, int table, const char* name, lua_CFunction wrapper, int extra = -1)
{
    lua_getfield(L, table, name);
    if (lua_isnil(L, -1)) {
        lua_pop(L, 1);
        return;
    }
    int upvalues = 1;
    if (extra >= 0) {
        lua_pushinteger(L, extra);
        ++upvalues;
    }
    lua_pushcclosure(L, wrapper, upvalues);
    lua_setfield(L, table, name);
}

// --- Pattern matching ----------------------------------------------------------
// Lua's matcher backtracks inside C, where no hook reaches it, and recurses
// once per quantified item and capture. Before a call runs, its worst case
// is bounded from the subject's length n and the pattern's items: every
// start position, every step of the pattern, the ways k items that can
// backtrack (a repeat that is not the last item, a balance %b, a
// back-reference) can share out the subject, at most C(n + k, k), and two for
// each optional item.

enum EPatternFunction { kFind, kMatch, kGmatch, kGsub };

// Matcher steps per millisecond assumed when a call's worst case is held
// against the time it has left (the matcher makes 1e5 to 2e5 on this
// machine; the bound above overcounts them).
constexpr double kPatternStepsPerMs = 100000.0;
// Quantified items and captures each hold a C frame of the matcher while the
// rest of the pattern is tried.
constexpr int kMaxPatternDepth = 200;

// The index after the [set] that starts at i (Lua's rules: a ']' right
// after '[' or "[^" belongs to the set; '%' escapes the next byte).
std::size_t SetEnd(const char* p, std::size_t plen, std::size_t i)
{
    std::size_t j = i + 1;
    if (j < plen && p[j] == '^')
        ++j;
    do {
        if (j >= plen)
            return plen;
        if (p[j++] == '%' && j < plen)
            ++j;
    } while (j < plen && p[j] != ']');
    return std::min(plen, j + 1);
}

std::size_t ClassEnd(const char* p, std::size_t plen, std::size_t i)
{
    if (p[i] == '%')
        return std::min(plen, i + 2);
    if (p[i] == '[')
        return SetEnd(p, plen, i);
    return i + 1;
}

struct TPatternCost {
    double steps = 0.0;
    int depth = 0;
};

TPatternCost PatternCost(const char* p, std::size_t plen, std::size_t subjectLength, bool anchorAllowed)
{
    const double subject = static_cast<double>(subjectLength) + 1.0;
    double starts = subject;
    std::size_t i = 0;
    if (anchorAllowed && plen > 0 && p[0] == '^') {
        starts = 1.0;
        i = 1;
    }
    int multiplying = 0;
    int optionals = 0;
    TPatternCost cost;
    while (i < plen) {
        const char c = p[i];
        if (c == '(' || c == ')') {
            ++cost.depth;
            ++i;
            continue;
        }
        if (c == '$' && i + 1 == plen) {
            ++i;
            continue;
        }
        if (c == '%' && i + 1 < plen) {
            const char e = p[i + 1];
            if (e == 'b') {
                ++multiplying;
                i = std::min(plen, i + 4);
                continue;
            }
            if (e == 'f') {
                i = i + 2 < plen && p[i + 2] == '[' ? SetEnd(p, plen, i + 2) : i + 2;
                continue;
            }
            if (e >= '0' && e <= '9') {
                ++multiplying;
                i += 2;
                continue;
            }
        }
        std::size_t next = ClassEnd(p, plen, i);
        if (next < plen) {
            const char q = p[next];
            // The last item, once reached, ends the match: its repeat runs
            // over the subject once, not once per backtracking step.
            const bool last = next + 1 == plen;
            if (q == '*' || q == '+' || q == '-') {
                ++cost.depth;
                multiplying += last ? 0 : 1;
                ++next;
            } else if (q == '?') {
                ++cost.depth;
                optionals += last ? 0 : 1;
                ++next;
            }
        }
        i = next;
    }
    double shares = 1.0;
    for (int k = 1; k <= multiplying; ++k)
        shares *= (subject + k) / k;
    cost.steps = starts * (static_cast<double>(plen) + 1.0) * shares * std::pow(2.0, optionals) + subject;
    return cost;
}

// A pattern without Lua's special characters is searched by plain memory
// comparison in string.find.
bool HasSpecials(const char* p, std::size_t plen)
{
    for (std::size_t i = 0; i < plen; ++i)
        if (p[i] != '\0' && std::strchr("^$*+?.([%-", p[i]))
            return true;
    return false;
}

// Formats a Lua number as Lua 5.1 does, without asking the state.
std::string NumberText(double v)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.14g", v);
    return buffer;
}

} // namespace

std::string LuaValueText(lua_State* L, int index)
{
    if (lua_type(L, index) == LUA_TNUMBER)
        return NumberText(lua_tonumber(L, index));
    if (lua_type(L, index) != LUA_TSTRING)
        return std::string();
    std::size_t len = 0;
    const char* s = lua_tolstring(L, index, &len);
    if (len <= kMaxScriptTextBytes)
        return std::string(s, len);
    // Both ends, cut at the first bytes of UTF-8 characters: a message
    // raised through nested calls ends in its cause.
    const auto continuation = [s](std::size_t i) { return (static_cast<unsigned char>(s[i]) & 0xc0) == 0x80; };
    constexpr char kMark[] = " ... ";
    const std::size_t keep = kMaxScriptTextBytes - (sizeof kMark - 1);
    std::size_t headEnd = keep / 2;
    while (headEnd > 0 && continuation(headEnd))
        --headEnd;
    std::size_t tailStart = len - (keep - headEnd);
    while (tailStart < len && continuation(tailStart))
        ++tailStart;
    return std::string(s, headEnd) + kMark + std::string(s + tailStart, len - tailStart);
}

std::string LuaErrorText(lua_State* L)
{
    if (lua_gettop(L) == 0)
        return std::string();
    const int type = lua_type(L, -1);
    if (type == LUA_TSTRING || type == LUA_TNUMBER)
        return LuaValueText(L, -1);
    return "(error object is not a string)";
}

struct CLuaSandbox::TGlobalCall {
    const char* name = nullptr;
    const double* args = nullptr;
    int nargs = 0;
    bool optional = false;
};

CLuaSandbox::CLuaSandbox(const TLuaLimits& limits)
    : limits_(limits)
{
    state_ = lua_newstate(&CLuaSandbox::Allocate, this);
    if (!state_)
        return;
    lua_atpanic(state_, [](lua_State*) { return 0; });
    if (lua_cpcall(state_, &CLuaSandbox::OpenLibraries, this) != 0) {
        lua_close(state_);
        state_ = nullptr;
        return;
    }
    lua_sethook(state_, &CLuaSandbox::Hook, LUA_MASKCOUNT, kHookInstructionCount);
}

CLuaSandbox::~CLuaSandbox()
{
    if (!state_)
        return;
    // Closing runs no script code: the only finalisers Lua 5.1 runs are
    // those of userdata, which a script cannot make here (OpenLibraries),
    // and Lua would run them with hooks off, past any budget.
    lua_close(state_);
}

CLuaSandbox* CLuaSandbox::Of(lua_State* L)
{
    void* ud = nullptr;
    if (!L || lua_getallocf(L, &ud) != &CLuaSandbox::Allocate)
        return nullptr;
    return static_cast<CLuaSandbox*>(ud);
}

void* CLuaSandbox::Allocate(void* ud, void* ptr, std::size_t osize, std::size_t nsize)
{
    auto* self = static_cast<CLuaSandbox*>(ud);
    if (nsize == 0) {
        std::free(ptr);
        self->used_ -= osize;
        return nullptr;
    }
    if (nsize > osize && self->enforce_ && self->used_ - osize + nsize > self->limits_.memoryBytes) {
        if (!self->memoryRefused_)
            self->NoteRefusal();
        return nullptr;
    }
    void* p = std::realloc(ptr, nsize);
    if (!p)
        return nullptr;
    self->used_ = self->used_ - osize + nsize;
    return p;
}

void CLuaSandbox::NoteRefusal()
{
    memoryRefused_ = true;
    refusedAt_[0] = '\0';
    if (!state_)
        return;
    // Reads the call records only: no allocation, no Lua code.
    lua_Debug ar;
    for (int level = 0; level < 4 && lua_getstack(state_, level, &ar); ++level) {
        if (lua_getinfo(state_, "Sl", &ar) && ar.currentline > 0) {
            std::snprintf(refusedAt_, sizeof refusedAt_, "%s:%d: ", ar.short_src, ar.currentline);
            return;
        }
    }
}

std::string CLuaSandbox::ErrorText() const
{
    if (!state_)
        return "not enough memory";
    const std::string text = LuaErrorText(state_);
    if (!memoryRefused_ || text != "not enough memory")
        return text;
    return std::string(refusedAt_) + "not enough memory: a script may hold at most "
        + std::to_string(limits_.memoryBytes >> 20) + " MiB";
}

std::int64_t CLuaSandbox::RemainingMs() const
{
    if (!enforce_)
        return limits_.timeBudgetMs;
    return std::max<std::int64_t>(0, deadlineMs_ - ElapsedMs());
}

bool CLuaSandbox::OutOfTime(lua_State* L)
{
    CLuaSandbox* self = Of(L);
    if (!self || !self->enforce_)
        return false;
    if (!self->timedOut_ && !self->cancelled_ && ElapsedMs() < self->deadlineMs_)
        return false;
    self->timedOut_ = true;
    return true;
}

void CLuaSandbox::RaiseBudgetError(lua_State* L)
{
    const CLuaSandbox* self = Of(L);
    if (self->cancelled_)
        lua_pushliteral(L, "script stopped: cancelled");
    else if (self->totalBound_)
        lua_pushfstring(L, "script stopped: its calls ran longer than their time budget of %d ms together",
                        self->limits_.totalBudgetMs);
    else
        lua_pushfstring(L, "script stopped: it ran longer than its time budget of %d ms",
                        self->limits_.timeBudgetMs);
    lua_concat(L, 2);
    lua_error(L);
}

void CLuaSandbox::CheckBudget(lua_State* L)
{
    if (!OutOfTime(L))
        return;
    // The position of the innermost script function running, as Lua's own
    // messages give it.
    lua_Debug ar;
    for (int level = 0; level < 4 && lua_getstack(L, level, &ar); ++level) {
        if (lua_getinfo(L, "Sl", &ar) && ar.currentline > 0) {
            lua_pushfstring(L, "%s:%d: ", ar.short_src, ar.currentline);
            RaiseBudgetError(L);
        }
    }
    lua_pushliteral(L, "");
    RaiseBudgetError(L);
}

void CLuaSandbox::Poll(lua_State* L)
{
    Hook(L, nullptr);
}

void CLuaSandbox::ReportSpent(bool throttled)
{
    if (!progress_ || !enforce_ || cancelled_)
        return;
    const double spent = static_cast<double>(ElapsedMs() - callStartMs_);
    const double percent = callBudgetMs_ > 0 ? std::min(100.0, 100.0 * spent / callBudgetMs_) : 100.0;
    TNumberVariant report;
    report.SetNumber(percent);
    if ((throttled ? ReportProgressPercent(progress_, percent) : progress_(report)) == 0)
        cancelled_ = true;
}

void CLuaSandbox::Hook(lua_State* L, lua_Debug*)
{
    if (CLuaSandbox* self = Of(L))
        self->ReportSpent(true);
    CheckBudget(L);
}

int CLuaSandbox::HostProgress(TNumberVariant)
{
    CLuaSandbox* self = t_running;
    if (!self || !self->enforce_)
        return 1;
    // The work's own report has just passed the throttle.
    self->ReportSpent(false);
    return OutOfTime(self->state_) ? 0 : 1;
}

bool CLuaSandbox::SetHostBytes(std::size_t bytes)
{
    const std::size_t others = used_ - hostBytes_;
    const bool grew = bytes > hostBytes_;
    used_ = others + bytes;
    hostBytes_ = bytes;
    if (!grew || !enforce_ || used_ <= limits_.memoryBytes)
        return true;
    NoteRefusal();
    return false;
}

bool CLuaSandbox::ChargeHost(lua_State* L, std::size_t bytes)
{
    CLuaSandbox* self = Of(L);
    return !self || self->SetHostBytes(bytes);
}

void CLuaSandbox::RaiseMemoryError(lua_State* L)
{
    lua_pushliteral(L, "not enough memory");
    lua_error(L);
}

// pcall, xpcall and coroutine.resume would otherwise swallow the budget
// error: once it is raised, the script stops when the protected call returns.
int CLuaSandbox::SafePcall(lua_State* L)
{
    Guarded(L);
    CheckBudget(L);
    return lua_gettop(L);
}

// The script's handler is called only while the budget lasts. The budget's
// own error is raised inside the count hook, and Lua 5.1 calls the handler
// right there, with hooks off: a handler that looped would never be stopped.
int CLuaSandbox::GuardedHandler(lua_State* L)
{
    lua_settop(L, 1);
    if (OutOfTime(L))
        return 1;
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    lua_call(L, 1, 1);
    return 1;
}

int CLuaSandbox::SafeXpcall(lua_State* L)
{
    luaL_checkany(L, 2);
    lua_settop(L, 2);
    lua_pushcclosure(L, &CLuaSandbox::GuardedHandler, 1);
    return SafePcall(L);
}

int CLuaSandbox::NoPrint(lua_State*)
{
    return 0;
}

int CLuaSandbox::GuardedPattern(lua_State* L)
{
    std::size_t slen = 0;
    std::size_t plen = 0;
    const char* subject = lua_tolstring(L, 1, &slen);
    const char* pattern = lua_tolstring(L, 2, &plen);
    const auto function = static_cast<EPatternFunction>(lua_tointeger(L, lua_upvalueindex(2)));
    if (subject && pattern) {
        TPatternCost cost;
        if (function == kFind && (lua_toboolean(L, 4) || !HasSpecials(pattern, plen))) {
            // memchr and memcmp: far cheaper per byte than a matcher step.
            cost.steps = (static_cast<double>(slen) + 1.0) * (static_cast<double>(plen) / 64.0 + 1.0);
        } else {
            cost = PatternCost(pattern, plen, slen, function != kGmatch);
        }
        if (cost.depth > kMaxPatternDepth)
            return luaL_error(L, "pattern too complex: more than %d repeats and captures", kMaxPatternDepth);
        const CLuaSandbox* self = Of(L);
        const double allowed = static_cast<double>(self ? self->RemainingMs() : 0) * kPatternStepsPerMs;
        if (cost.steps > allowed)
            return luaL_error(L, "pattern too costly for a subject of %d bytes in the time left",
                              static_cast<int>(std::min<std::size_t>(slen, 0x7fffffff)));
    }
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    lua_call(L, lua_gettop(L) - 1, LUA_MULTRET);
    return lua_gettop(L);
}

// table.sort compares in C; each comparison goes through here, so a sort of
// a large or hostile table still meets the clock.
int CLuaSandbox::CheckedLess(lua_State* L)
{
    if (CLuaSandbox* self = Of(L); self && ++self->comparisons_ % kComparisonsPerCheck == 0)
        CheckBudget(L);
    if (lua_isnil(L, lua_upvalueindex(1))) {
        lua_pushboolean(L, lua_lessthan(L, 1, 2));
        return 1;
    }
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    lua_call(L, 2, 1);
    return 1;
}

int CLuaSandbox::SafeSort(lua_State* L)
{
    luaL_checktype(L, 1, LUA_TTABLE);
    if (!lua_isnoneornil(L, 2))
        luaL_checktype(L, 2, LUA_TFUNCTION);
    lua_settop(L, 2);
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_pushvalue(L, 1);
    lua_pushvalue(L, 2);
    lua_pushcclosure(L, &CLuaSandbox::CheckedLess, 1);
    lua_call(L, 2, 0);
    return 0;
}

int CLuaSandbox::SafeLoadString(lua_State* L)
{
    std::size_t len = 0;
    const char* s = luaL_checklstring(L, 1, &len);
    const char* name = luaL_optstring(L, 2, s);
    if (len > 0 && s[0] == LUA_SIGNATURE[0]) {
        lua_pushnil(L);
        lua_pushliteral(L, "binary chunks are not allowed");
        return 2;
    }
    if (len > kMaxLuaChunkBytes) {
        lua_pushnil(L);
        lua_pushliteral(L, "the chunk is larger than a script may be");
        return 2;
    }
    if (luaL_loadbuffer(L, s, len, name) == 0)
        return 1;
    lua_pushnil(L);
    lua_insert(L, -2);
    return 2;
}

int CLuaSandbox::SafeLoad(lua_State* L)
{
    if (lua_type(L, 1) == LUA_TSTRING)
        return SafeLoadString(L);
    luaL_checktype(L, 1, LUA_TFUNCTION);
    lua_settop(L, 2);
    luaL_Buffer b;
    luaL_buffinit(L, &b);
    for (;;) {
        lua_pushvalue(L, 1);
        lua_call(L, 0, 1);
        if (lua_isnil(L, -1)) {
            lua_pop(L, 1);
            break;
        }
        if (!lua_isstring(L, -1))
            return luaL_error(L, "reader function must return a string");
        if (lua_objlen(L, -1) == 0) {
            lua_pop(L, 1);
            break;
        }
        luaL_addvalue(&b);
    }
    luaL_pushresult(&b);
    // The text now stands where loadstring expects it, the chunk name after.
    lua_replace(L, 1);
    if (lua_isnoneornil(L, 2)) {
        lua_pushliteral(L, "=(load)");
        lua_replace(L, 2);
    }
    return SafeLoadString(L);
}

int CLuaSandbox::SafeStringRep(lua_State* L)
{
    Poll(L);
    std::size_t len = 0;
    const char* s = luaL_checklstring(L, 1, &len);
    const lua_Number n = luaL_checknumber(L, 2);
    if (!(n >= 1.0) || len == 0) {
        lua_pushliteral(L, "");
        return 1;
    }
    CLuaSandbox* self = Of(L);
    const std::size_t cap = self ? self->limits_.memoryBytes : static_cast<std::size_t>(64) << 20;
    if (n > static_cast<lua_Number>(cap / len))
        return luaL_error(L, "string.rep: a result of %f bytes is larger than the script may hold",
                          static_cast<double>(n) * static_cast<double>(len));
    const std::size_t count = static_cast<std::size_t>(n);
    const std::size_t total = count * len;
    char* buffer = static_cast<char*>(lua_newuserdata(L, total));
    for (std::size_t i = 0; i < count; ++i)
        std::memcpy(buffer + i * len, s, len);
    lua_pushlstring(L, buffer, total);
    return 1;
}

int CLuaSandbox::OpenLibraries(lua_State* L)
{
    auto* self = static_cast<CLuaSandbox*>(lua_touserdata(L, 1));
    const lua_CFunction openers[] = {luaopen_base, luaopen_math, luaopen_string, luaopen_table};
    const char* names[] = {"", LUA_MATHLIBNAME, LUA_STRLIBNAME, LUA_TABLIBNAME};
    for (int i = 0; i < 4; ++i) {
        lua_pushcfunction(L, openers[i]);
        lua_pushstring(L, names[i]);
        lua_call(L, 1, 0);
    }
    lua_settop(L, 0);
    lua_pushcfunction(L, &CLuaSandbox::CallNamed);
    self->callNamedRef_ = luaL_ref(L, LUA_REGISTRYINDEX);

    lua_pushvalue(L, LUA_GLOBALSINDEX);
    const int g = lua_gettop(L);
    // newproxy is the one way a script makes a userdata with a finaliser,
    // code that would run at collection time, outside any budget.
    for (const char* name : {"dofile", "loadfile", "newproxy"}) {
        lua_pushnil(L);
        lua_setfield(L, g, name);
    }
    lua_pushcfunction(L, &CLuaSandbox::NoPrint);
    lua_setfield(L, g, "print");
    lua_pushcfunction(L, &CLuaSandbox::SafeLoadString);
    lua_setfield(L, g, "loadstring");
    lua_pushcfunction(L, &CLuaSandbox::SafeLoad);
    lua_setfield(L, g, "load");
    WrapGlobal(L, g, "pcall", &CLuaSandbox::SafePcall);
    WrapGlobal(L, g, "xpcall", &CLuaSandbox::SafeXpcall);

    lua_getfield(L, g, "coroutine");
    if (lua_istable(L, -1))
        WrapGlobal(L, lua_gettop(L), "resume", &CLuaSandbox::SafePcall);
    lua_pop(L, 1);

    WrapGlobal(L, g, "collectgarbage", &Polled);

    lua_getfield(L, g, LUA_TABLIBNAME);
    const int table = lua_gettop(L);
    WrapGlobal(L, table, "sort", &CLuaSandbox::SafeSort);
    for (const char* name : {"concat", "insert", "remove", "maxn"})
        WrapGlobal(L, table, name, &Polled);
    lua_pop(L, 1);

    lua_getfield(L, g, LUA_STRLIBNAME);
    const int str = lua_gettop(L);
    lua_pushnil(L);
    lua_setfield(L, str, "dump");
    const struct {
        const char* name;
        EPatternFunction function;
    } patterns[] = {{"find", kFind}, {"match", kMatch}, {"gmatch", kGmatch}, {"gsub", kGsub}};
    for (const auto& p : patterns)
        WrapGlobal(L, str, p.name, &CLuaSandbox::GuardedPattern, p.function);
    for (const char* name : {"upper", "lower", "reverse"})
        WrapGlobal(L, str, name, &Polled);
    lua_pushcfunction(L, &CLuaSandbox::SafeStringRep);
    lua_setfield(L, str, "rep");
    lua_settop(L, 0);
    return 0;
}

bool CLuaSandbox::Setup(int (*step)(lua_State*), void* data)
{
    return state_ && lua_cpcall(state_, step, data) == 0;
}

int CLuaSandbox::LoadText(const char* text, std::size_t len)
{
    if (!state_)
        return LUA_ERRMEM;
    if (len > 0 && text[0] == LUA_SIGNATURE[0]) {
        lua_pushliteral(state_, "binary chunks are not allowed");
        return LUA_ERRSYNTAX;
    }
    if (len > kMaxLuaChunkBytes) {
        lua_pushliteral(state_, "the script is larger than 8 MiB");
        return LUA_ERRSYNTAX;
    }
    enforce_ = true;
    timedOut_ = false;
    memoryRefused_ = false;
    // Compiling a large text takes time too: it counts against the total.
    const std::int64_t start = ElapsedMs();
    const int status = luaL_loadbuffer(state_, text, len, text);
    enforce_ = false;
    (limits_.sharedSpentMs ? *limits_.sharedSpentMs : spentMs_) += ElapsedMs() - start;
    return status;
}

int CLuaSandbox::Call(int nargs, int nresults)
{
    if (!state_)
        return LUA_ERRMEM;
    timedOut_ = false;
    memoryRefused_ = false;
    std::int64_t& spent = limits_.sharedSpentMs ? *limits_.sharedSpentMs : spentMs_;
    const std::int64_t start = ElapsedMs();
    const std::int64_t left = std::max<std::int64_t>(0, limits_.totalBudgetMs - spent);
    totalBound_ = left < limits_.timeBudgetMs;
    deadlineMs_ = start + std::min<std::int64_t>(limits_.timeBudgetMs, left);
    if (limits_.deadlineMs != 0 && limits_.deadlineMs < deadlineMs_) {
        deadlineMs_ = limits_.deadlineMs;
        totalBound_ = false;
    }
    callStartMs_ = start;
    callBudgetMs_ = deadlineMs_ - start;
    enforce_ = true;
    CLuaSandbox* const outer = t_running;
    t_running = this;
    const int status = lua_pcall(state_, nargs, nresults, 0);
    t_running = outer;
    enforce_ = false;
    spent += ElapsedMs() - start;
    return status;
}

int CLuaSandbox::CallNamed(lua_State* L)
{
    const auto* call = static_cast<const TGlobalCall*>(lua_touserdata(L, 1));
    lua_settop(L, 0);
    lua_getfield(L, LUA_GLOBALSINDEX, call->name);
    if (call->optional && !lua_isfunction(L, -1)) {
        Of(L)->missing_ = true;
        return 0;
    }
    // A state whose shared budget is spent runs nothing more; no script line
    // is running, so the message names where the function was defined.
    if (OutOfTime(L)) {
        lua_Debug ar;
        lua_pushvalue(L, -1);
        if (lua_isfunction(L, -1) && lua_getinfo(L, ">S", &ar) && ar.linedefined > 0)
            lua_pushfstring(L, "%s:%d: ", ar.short_src, ar.linedefined);
        else
            lua_pushliteral(L, "");
        RaiseBudgetError(L);
    }
    luaL_checkstack(L, call->nargs, "too many arguments");
    for (int i = 0; i < call->nargs; ++i)
        lua_pushnumber(L, call->args[i]);
    lua_call(L, call->nargs, LUA_MULTRET);
    return lua_gettop(L);
}

int CLuaSandbox::CallGlobal(const char* name, std::initializer_list<double> args, int nresults, bool optional)
{
    if (!state_)
        return LUA_ERRMEM;
    TGlobalCall call;
    call.name = name;
    call.args = args.begin();
    call.nargs = static_cast<int>(args.size());
    call.optional = optional;
    missing_ = false;
    lua_rawgeti(state_, LUA_REGISTRYINDEX, callNamedRef_);
    lua_pushlightuserdata(state_, &call);
    const int status = Call(1, nresults);
    if (status == 0 && missing_) {
        lua_pop(state_, nresults);
        return kMissing;
    }
    return status;
}

} // namespace vorn
