// Lua's C API reports errors by longjmp, which skips C++ destructors: the
// functions here that can raise keep no object with a destructor alive.
#include "engine/brush/lua_sandbox.h"

#include "engine/support/clock.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}

namespace vorn {

namespace {

// A lower count makes the hook read the clock more often and slows scripts down. Only Lua
// instructions are counted, so time spent inside a C function goes unseen until it returns.
constexpr int kHookInstructionCount = 1000;

// Calls the C function in upvalue 1 with the arguments, then stops the
// script when its budget ran out meanwhile: pcall, xpcall and
// coroutine.resume would otherwise swallow the budget error.
int Guarded(lua_State* L)
{
    // With arguments a and b the stack goes from [a, b] to [f, a, b], so the argument count is 3 -
    // 1 = 2. lua_call consumes all of it, and the top afterwards equals the number of results.
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    lua_call(L, lua_gettop(L) - 1, LUA_MULTRET);
    return lua_gettop(L);
}

// table must be an absolute index, because the pushes here would shift a relative one. The
// original function is popped into upvalue 1 of the wrapper, where Guarded looks for it; a missing
// field stays missing.
void WrapGlobal(lua_State* L, int table, const char* name, lua_CFunction wrapper)
{
    lua_getfield(L, table, name);
    if (lua_isnil(L, -1)) {
        lua_pop(L, 1);
        return;
    }
    lua_pushcclosure(L, wrapper, 1);
    lua_setfield(L, table, name);
}

// Lua's pattern matcher backtracks inside C, where no hook reaches it: a
// subject of n bytes and a pattern with k repeated items can cost about
// n^(k+1) steps. Calls whose bound passes this many steps are refused.
constexpr double kMaxPatternSteps = 1e10;

// Walks the pattern item by item, so a '*' that is escaped or inside a set is not counted as a
// repeat. For a*b? and a subject of 99 bytes it gives 100^2 * 2 = 20000. With three repeats, 315
// bytes still pass (316^4 is just below 1e10) and 316 do not.
double PatternCost(const char* p, std::size_t plen, std::size_t subjectLength)
{
    int repeats = 0;
    int optionals = 0;
    std::size_t i = 0;
    while (i < plen) {
        const char c = p[i];
        std::size_t next = i + 1;
        if (c == '%' && i + 1 < plen) {
            next = i + 2;
            if ((p[i + 1] == 'b') && i + 3 < plen + 1)
                next = std::min(plen, i + 4);
        } else if (c == '[') {
            std::size_t j = i + 1;
            if (j < plen && p[j] == '^')
                ++j;
            // A ']' straight after '[' or '[^' is a member of the set, not its end. An unclosed
            // set runs to the end of the pattern.
            if (j < plen && p[j] == ']')
                ++j;
            while (j < plen && p[j] != ']')
                j += p[j] == '%' ? 2 : 1;
            next = std::min(plen, j + 1);
        }
        if (next < plen) {
            const char q = p[next];
            if (q == '*' || q == '+' || q == '-') {
                ++repeats;
                ++next;
            } else if (q == '?') {
                ++optionals;
                ++next;
            }
        }
        i = next;
    }
    return std::pow(static_cast<double>(subjectLength) + 1.0, repeats + 1) * std::pow(2.0, optionals);
}

// Checks the subject and pattern of string.find, match, gmatch and gsub,
// then calls the library function in upvalue 1.
int GuardedPattern(lua_State* L)
{
    std::size_t slen = 0;
    std::size_t plen = 0;
    const char* subject = lua_tolstring(L, 1, &slen);
    const char* pattern = lua_tolstring(L, 2, &plen);
    const bool plain = lua_toboolean(L, 4) != 0;
    if (subject && pattern && !plain && PatternCost(pattern, plen, slen) > kMaxPatternSteps)
        return luaL_error(L, "pattern too costly for a subject of %d bytes", static_cast<int>(slen));
    return Guarded(L);
}

} // namespace

std::string LuaErrorText(lua_State* L)
{
    if (lua_gettop(L) == 0)
        return std::string();
    std::size_t len = 0;
    if (lua_type(L, -1) == LUA_TSTRING || lua_type(L, -1) == LUA_TNUMBER) {
        const char* s = lua_tolstring(L, -1, &len);
        return std::string(s, len);
    }
    return "(error object is not a string)";
}

CLuaSandbox::CLuaSandbox(const TLuaLimits& limits)
    : limits_(limits)
{
    // lua_newstate already calls Allocate, which works because the members have their initial
    // values by now. enforce_ is still false, so the cap cannot refuse the libraries, though their
    // bytes count in used_.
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
    // Closing runs finalisers; they get one more budget, not forever.
    timedOut_ = false;
    deadlineMs_ = ElapsedMs() + limits_.timeBudgetMs;
    enforce_ = true;
    lua_close(state_);
}

// The allocator function identifies the state and its user data is the sandbox. Coroutines share
// the allocator, so L may be a coroutine too.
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
    // Only growth is refused here, since Lua relies on shrinking a block to succeed. Subtracting
    // osize first keeps the unsigned sum from wrapping: with used_ at 100, a block growing from 40
    // to 60 gives 120.
    if (nsize > osize && self->enforce_ && self->used_ - osize + nsize > self->limits_.memoryBytes) {
        self->memoryRefused_ = true;
        return nullptr;
    }
    void* p = std::realloc(ptr, nsize);
    if (!p)
        return nullptr;
    self->used_ = self->used_ - osize + nsize;
    return p;
}

// timedOut_ stays set for the rest of the call, so after the first failure later checks raise
// without asking the clock. lua_error does not return.
void CLuaSandbox::CheckBudget(lua_State* L)
{
    CLuaSandbox* self = Of(L);
    if (!self || !self->enforce_)
        return;
    if (!self->timedOut_ && ElapsedMs() <= self->deadlineMs_)
        return;
    self->timedOut_ = true;
    lua_Debug ar;
    // From the hook, level 0 is the running Lua function and has a line; from SafePcall it is a C
    // function with none. The empty string keeps two values on the stack for lua_concat.
    if (lua_getstack(L, 0, &ar) && lua_getinfo(L, "Sl", &ar) && ar.currentline > 0)
        lua_pushfstring(L, "%s:%d: ", ar.short_src, ar.currentline);
    else
        lua_pushliteral(L, "");
    lua_pushfstring(L, "script stopped: it ran longer than its time budget of %d ms", self->limits_.timeBudgetMs);
    lua_concat(L, 2);
    lua_error(L);
}

void CLuaSandbox::Hook(lua_State* L, lua_Debug*)
{
    CheckBudget(L);
}

// A budget error caught by the original pcall has left timedOut_ set, so the check raises again
// one level further out, until lua_pcall in Call returns it.
int CLuaSandbox::SafePcall(lua_State* L)
{
    Guarded(L);
    CheckBudget(L);
    return lua_gettop(L);
}

int CLuaSandbox::SafeXpcall(lua_State* L)
{
    return SafePcall(L);
}

int CLuaSandbox::NoPrint(lua_State*)
{
    return 0;
}

int CLuaSandbox::SafeLoadString(lua_State* L)
{
    std::size_t len = 0;
    const char* s = luaL_checklstring(L, 1, &len);
    const char* name = luaL_optstring(L, 2, s);
    // Lua 5.1's loader chooses its binary reader by this same first byte. The refusal comes back
    // as nil and a message, the way a syntax error does below.
    if (len > 0 && s[0] == LUA_SIGNATURE[0]) {
        lua_pushnil(L);
        lua_pushliteral(L, "binary chunks are not allowed");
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
    const char* name = luaL_optstring(L, 2, "=(load)");
    // Keeps the reader at index 1 and the name at index 2, where its string cannot be collected
    // while the pointer is in use.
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
        // Takes the piece from the top of the stack, so nothing else may be left above the
        // buffer's own values. Joining the pieces lets the signature test see the start of the
        // whole text.
        luaL_addvalue(&b);
    }
    luaL_pushresult(&b);
    std::size_t len = 0;
    const char* s = lua_tolstring(L, -1, &len);
    if (len > 0 && s[0] == LUA_SIGNATURE[0]) {
        lua_pushnil(L);
        lua_pushliteral(L, "binary chunks are not allowed");
        return 2;
    }
    if (luaL_loadbuffer(L, s, len, name) == 0)
        return 1;
    lua_pushnil(L);
    lua_insert(L, -2);
    return 2;
}

int CLuaSandbox::SafeStringRep(lua_State* L)
{
    std::size_t len = 0;
    const char* s = luaL_checklstring(L, 1, &len);
    const lua_Number n = luaL_checknumber(L, 2);
    if (!(n >= 1.0) || len == 0) {
        lua_pushliteral(L, "");
        return 1;
    }
    CLuaSandbox* self = Of(L);
    const std::size_t cap = self ? self->limits_.memoryBytes : static_cast<std::size_t>(64) << 20;
    // Comparing with cap / len avoids an overflow in n * len: for 3 bytes and a cap of 67108864
    // the largest count is 22369621.
    if (n > static_cast<lua_Number>(cap / len))
        return luaL_error(L, "string.rep: a result of %f bytes is larger than the script may hold",
                          static_cast<double>(n) * static_cast<double>(len));
    const std::size_t count = static_cast<std::size_t>(n);
    const std::size_t total = count * len;
    // The collector owns a userdata, so nothing leaks if lua_pushlstring raises. Buffer and result
    // exist together, and both count in used_.
    char* buffer = static_cast<char*>(lua_newuserdata(L, total));
    for (std::size_t i = 0; i < count; ++i)
        std::memcpy(buffer + i * len, s, len);
    lua_pushlstring(L, buffer, total);
    return 1;
}

int CLuaSandbox::OpenLibraries(lua_State* L)
{
    const lua_CFunction openers[] = {luaopen_base, luaopen_math, luaopen_string, luaopen_table};
    const char* names[] = {"", LUA_MATHLIBNAME, LUA_STRLIBNAME, LUA_TABLIBNAME};
    for (int i = 0; i < 4; ++i) {
        lua_pushcfunction(L, openers[i]);
        lua_pushstring(L, names[i]);
        lua_call(L, 1, 0);
    }
    lua_settop(L, 0);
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

    // Method calls such as s:find reach this same table through the string metatable, so replacing
    // its fields changes them as well.
    lua_getfield(L, g, LUA_STRLIBNAME);
    const int str = lua_gettop(L);
    lua_pushnil(L);
    lua_setfield(L, str, "dump");
    for (const char* name : {"find", "match", "gmatch", "gsub"})
        WrapGlobal(L, str, name, &GuardedPattern);
    lua_pushcfunction(L, &CLuaSandbox::SafeStringRep);
    lua_setfield(L, str, "rep");
    lua_settop(L, 0);
    return 0;
}

// text must also end in a zero byte, since it serves as the chunk name. Compiling executes no Lua
// instructions, so enforce_ is set here for the memory cap.
int CLuaSandbox::LoadText(const char* text, std::size_t len)
{
    if (!state_)
        return LUA_ERRMEM;
    if (len > 0 && text[0] == LUA_SIGNATURE[0]) {
        lua_pushliteral(state_, "binary chunks are not allowed");
        return LUA_ERRSYNTAX;
    }
    enforce_ = true;
    timedOut_ = false;
    const int status = luaL_loadbuffer(state_, text, len, text);
    enforce_ = false;
    return status;
}

// The function and its arguments must already be on the stack. With the clock at 5000, a budget of
// 1000 and limits_.deadlineMs at 5400, the deadline is 5400. Calls on one sandbox must not nest,
// as the inner one clears enforce_ on return.
int CLuaSandbox::Call(int nargs, int nresults)
{
    if (!state_)
        return LUA_ERRMEM;
    timedOut_ = false;
    memoryRefused_ = false;
    deadlineMs_ = ElapsedMs() + limits_.timeBudgetMs;
    if (limits_.deadlineMs != 0 && limits_.deadlineMs < deadlineMs_)
        deadlineMs_ = limits_.deadlineMs;
    enforce_ = true;
    const int status = lua_pcall(state_, nargs, nresults, 0);
    enforce_ = false;
    return status;
}

} // namespace vorn
