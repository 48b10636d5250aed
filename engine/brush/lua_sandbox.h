#pragma once
// The Lua 5.1 state shared by brush scripts and filter programs. Both run
// text written by strangers on the application thread, so the state is
// built to be unable to reach files or the OS and unable to hang or exhaust
// the program:
//   - only the base, math, string and table libraries are opened; dofile,
//     loadfile, print and string.dump are gone; load and loadstring accept
//     text only (a binary chunk is refused before Lua's loader sees it, since
//     Lua 5.1 does not verify bytecode);
//   - every allocation goes through a counting allocator that refuses to grow
//     past the memory cap while script code runs (Lua reports "not enough
//     memory");
//   - a count hook checks the clock; a call that runs past its time budget
//     stops with an error, and pcall/xpcall inside the script cannot catch
//     it: once the budget is spent every protected call rethrows;
//   - string.rep refuses results above the memory cap up front (the C loop
//     behind it would otherwise run for seconds without a hook).
// Application thread only; one sandbox per script, made fresh for each.
#include <cstddef>
#include <cstdint>
#include <string>

struct lua_State;
struct lua_Debug;

namespace vorn {

struct TLuaLimits {
    // Bytes the state may hold while script code runs.
    std::size_t memoryBytes = 64u * 1024u * 1024u;
    // Wall-clock milliseconds one protected call may run.
    int timeBudgetMs = 1000;
    // When not 0, the ElapsedMs time no call may run past, whatever its own
    // budget: a whole test of a script (many calls) stays within one limit.
    std::int64_t deadlineMs = 0;
};

class CLuaSandbox {
public:
    explicit CLuaSandbox(const TLuaLimits& limits = TLuaLimits());
    ~CLuaSandbox();
    CLuaSandbox(const CLuaSandbox&) = delete;
    CLuaSandbox& operator=(const CLuaSandbox&) = delete;

    // Null when the state could not be made.
    lua_State* State() const { return state_; }
    bool IsOpen() const { return state_ != nullptr; }
    const TLuaLimits& Limits() const { return limits_; }

    // Compiles text (len bytes) as a chunk named by Lua's string-chunk rule
    // (the text itself), so messages read [string "first line..."]:n:.
    // The status of luaL_loadbuffer; a binary chunk gives LUA_ERRSYNTAX with
    // a message on the stack.
    int LoadText(const char* text, std::size_t len);
    // lua_pcall under the time budget and the memory cap; the status, with
    // the error value on the stack on failure.
    int Call(int nargs, int nresults);
    // True when the last Call was stopped by the time budget.
    bool TimedOut() const { return timedOut_; }
    // True when the last Call ran out of time or was refused memory: a
    // script that hits a limit would hit it again on the next call.
    bool HitLimit() const { return timedOut_ || memoryRefused_; }

    // The sandbox of a state made here (null for any other state).
    static CLuaSandbox* Of(lua_State* L);

private:
    static void* Allocate(void* ud, void* ptr, std::size_t osize, std::size_t nsize);
    static void Hook(lua_State* L, lua_Debug* ar);
    static int OpenLibraries(lua_State* L);
    static int SafePcall(lua_State* L);
    static int SafeXpcall(lua_State* L);
    static int SafeLoadString(lua_State* L);
    static int SafeLoad(lua_State* L);
    static int SafeStringRep(lua_State* L);
    static int NoPrint(lua_State* L);
    // Raises the budget error when the running call is out of time.
    static void CheckBudget(lua_State* L);

    TLuaLimits limits_;
    lua_State* state_ = nullptr;
    std::size_t used_ = 0;
    bool enforce_ = false;
    bool timedOut_ = false;
    bool memoryRefused_ = false;
    std::int64_t deadlineMs_ = 0;
};

// The message Lua left on top of the stack as text (empty when it is not a
// string or number).
std::string LuaErrorText(lua_State* L);

} // namespace vorn
