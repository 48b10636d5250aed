#pragma once
// The Lua 5.1 state shared by brush scripts and filter programs. Both run
// text written by strangers on the application thread, so the state is
// built to be unable to reach files or the OS and unable to hang or exhaust
// the program:
//   - only the base, math, string and table libraries are opened; dofile,
//     loadfile, print and string.dump are gone; load and loadstring accept
//     text only (a binary chunk is refused before Lua's loader sees it, since
//     Lua 5.1 does not verify bytecode) and no more of it than a script file
//     may hold;
//   - every allocation goes through a counting allocator that refuses to grow
//     past the memory cap while script code runs (Lua reports "not enough
//     memory");
//   - the host enters Lua only through protected calls made here (CallGlobal,
//     Call, Setup), so even the lookup of a global runs under the limits: a
//     metatable on the globals whose __index raises, loops or hoards is
//     stopped like any other script code;
//   - a count hook checks the clock; a call that runs past its own budget, or
//     past what is left of the budget all calls of this state share (one
//     stroke; or all the states of one reading of a brush's settings, which
//     share one account), stops with an error, and pcall/xpcall inside the
//     script cannot catch it: once the budget is spent every protected call
//     rethrows, and an xpcall handler is no longer run (Lua 5.1 runs the
//     handler of an error raised in the hook with hooks off, where nothing
//     would stop it). Coroutines inherit the hook; finalisers, which Lua runs
//     with hooks off, cannot be made (no newproxy, no debug library);
//   - the count hook also reports progress, when the host asks for it, and
//     stops the script as the budget does when the report's answer asks the
//     operation to stop (the user's Cancel);
//   - the library loops that run in C, where no hook reaches, are bounded up
//     front or checked from inside: string.rep refuses results above the
//     memory cap, the pattern functions refuse a subject and pattern whose
//     worst case would not fit in the time left (and patterns nested deeper
//     than the C stack allows), table.sort checks the clock from its
//     comparisons, and the functions whose one call walks a whole string,
//     table or heap (string.upper, lower, reverse and rep, table.concat,
//     insert, remove and maxn, collectgarbage) check it before they start,
//     as the host's functions do below;
//   - the host's own functions whose one call can take milliseconds (drawing,
//     filters) check as the hook does before they start (Poll): the hook
//     runs only every thousand instructions, room for a loop to make a
//     hundred such calls between two of its looks at the clock; the engine
//     work such a call runs reports through HostProgress, which asks that
//     work to stop partway once the call is out of time or cancelled;
//   - memory the host holds or works with for the script (the images of a
//     filter program; the polygon, path and fill lists of a brush script)
//     counts against the same cap (ChargeHost), checked before the host
//     allocates where it can know the size, and text the host keeps after
//     the state is gone (an error message, a setting's name) is bounded by
//     length (kMaxScriptTextBytes), since no state is left to charge it to.
// Application thread only; one sandbox per script, made fresh for each.
#include "engine/support/progress.h"

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>

struct lua_State;
struct lua_Debug;

namespace vorn {

struct TLuaLimits {
    // Bytes the state may hold while script code runs.
    std::size_t memoryBytes = 64u * 1024u * 1024u;
    // Wall-clock milliseconds one protected call may run.
    int timeBudgetMs = 1000;
    // Wall-clock milliseconds all protected calls of one state may run
    // together.
    int totalBudgetMs = 5000;
    // When not 0, the ElapsedMs time no call may run past, whatever its own
    // budget: a whole test of a script (many calls) stays within one limit.
    std::int64_t deadlineMs = 0;
    // Borrowed; when set, the milliseconds spent against totalBudgetMs are
    // counted here instead of in the state, so every state given the same
    // account shares one total budget. Must outlive those states' calls.
    std::int64_t* sharedSpentMs = nullptr;
};

// The largest chunk the state compiles, from a file or from loadstring.
constexpr std::size_t kMaxLuaChunkBytes = 8u * 1024u * 1024u;
// The most text the host takes from one string of a script (LuaValueText,
// ErrorText); of a longer one it keeps both ends, cut at characters,
// joined by " ... ".
constexpr std::size_t kMaxScriptTextBytes = 4096;

class CLuaSandbox {
public:
    // CallGlobal's status when the global is not a function and the call was
    // optional: nothing ran, nothing is on the stack.
    static constexpr int kMissing = -1;

    explicit CLuaSandbox(const TLuaLimits& limits = TLuaLimits());
    ~CLuaSandbox();
    CLuaSandbox(const CLuaSandbox&) = delete;
    CLuaSandbox& operator=(const CLuaSandbox&) = delete;

    // Null when the state could not be made.
    lua_State* State() const { return state_; }
    bool IsOpen() const { return state_ != nullptr; }
    const TLuaLimits& Limits() const { return limits_; }

    // Runs a set-up step of the host (registering functions and values) in
    // protected mode with data as its one light-userdata argument; false when
    // it raised (out of memory).
    bool Setup(int (*step)(lua_State*), void* data);
    // Compiles text (len bytes) as a chunk named by Lua's string-chunk rule
    // (the text itself), so messages read [string "first line..."]:n:.
    // The status of luaL_loadbuffer; a binary or oversized chunk gives
    // LUA_ERRSYNTAX with a message on the stack.
    int LoadText(const char* text, std::size_t len);
    // lua_pcall of the function below the nargs values on top, under the
    // budgets and the memory cap; the status, with the nresults results or
    // the error value on the stack.
    int Call(int nargs, int nresults);
    // Looks the global `name` up and calls it with the numbers, all inside
    // one protected call under the limits. With `optional`, a global that
    // is not a function gives kMissing; otherwise calling it is Lua's error.
    // The results or the error value are on the stack as after Call.
    int CallGlobal(const char* name, std::initializer_list<double> args, int nresults, bool optional);

    // The error of the last failed LoadText or call as text: the message on
    // top of the stack, and for memory the cap refused, with the script
    // position where it was refused in Lua's form.
    std::string ErrorText() const;

    // The sandbox of a state made here (null for any other state).
    static CLuaSandbox* Of(lua_State* L);
    // What the count hook does, for a C function of the host to call before
    // work whose one call can take milliseconds: reports progress, and once
    // the running call is out of time or cancelled raises the budget error
    // at the calling script line. Nothing for a state not made here. It
    // raises by longjmp: the caller may not yet hold an object with a
    // destructor.
    static void Poll(lua_State* L);

    // Reports, through the progress throttle, the share of the running
    // call's time budget spent (percent) from the count hook; an answer of 0
    // stops the script like a spent budget, with a message saying it was
    // cancelled. Null (the default) reports nothing. The callback may run
    // the event loop, but must not use this state.
    void SetProgress(TProgressCallback progress) { progress_ = progress; }
    // A progress answer stopped the script; stays set for the state's life.
    bool WasCancelled() const { return cancelled_; }

    // The progress callback for engine work that a host function runs for
    // the running call (a filter over an image): passes the report on as
    // the hook does and answers 0 once the call is out of time or
    // cancelled, so the work can stop partway. It never raises: the host
    // function calls Poll when the work has returned. Answers 1 when no call
    // of a sandbox runs on this thread.
    static int HostProgress(TNumberVariant report);

    // Records that the host now holds `bytes` for the script, counted with
    // the state's own allocations against the memory cap. Always recorded
    // (the memory exists); false when the total grew past the cap while
    // script code runs, the refusal then noted as the allocator notes one.
    // A host function given false frees what it can and calls
    // RaiseMemoryError. The host sets 0 once it freed everything.
    bool SetHostBytes(std::size_t bytes);
    std::size_t HostBytes() const { return hostBytes_; }
    // SetHostBytes of the state's sandbox (true for a state not made here):
    // how a host function charges what it holds or is about to allocate for
    // the running script. Given false, the function charges what it still
    // holds once it gave up the rest, then calls RaiseMemoryError.
    static bool ChargeHost(lua_State* L, std::size_t bytes);
    // Raises the memory error the allocator's refusal gives, which
    // ErrorText words with the cap and the script line noted by the last
    // refusal. Same longjmp rule as Poll.
    static void RaiseMemoryError(lua_State* L);

private:
    struct TGlobalCall;

    static void* Allocate(void* ud, void* ptr, std::size_t osize, std::size_t nsize);
    static void Hook(lua_State* L, lua_Debug* ar);
    static int OpenLibraries(lua_State* L);
    static int CallNamed(lua_State* L);
    static int SafePcall(lua_State* L);
    static int SafeXpcall(lua_State* L);
    static int GuardedHandler(lua_State* L);
    static int SafeLoadString(lua_State* L);
    static int SafeLoad(lua_State* L);
    static int SafeStringRep(lua_State* L);
    static int SafeSort(lua_State* L);
    static int CheckedLess(lua_State* L);
    static int GuardedPattern(lua_State* L);
    static int NoPrint(lua_State* L);
    // True (and from then on) once the running call is out of time or was
    // cancelled.
    static bool OutOfTime(lua_State* L);
    // Raises the budget error after the position text on top of the stack.
    static void RaiseBudgetError(lua_State* L);
    // Raises the budget error, at the running script line, when the running
    // call is out of time.
    static void CheckBudget(lua_State* L);
    // Milliseconds the running call has left (its whole budget outside one).
    std::int64_t RemainingMs() const;
    // Notes where the running script asked for the memory it was refused.
    void NoteRefusal();
    // Reports the share of the running call's budget spent to progress_
    // (through the throttle when throttled), marking the call cancelled on
    // an answer of 0.
    void ReportSpent(bool throttled);

    TLuaLimits limits_;
    lua_State* state_ = nullptr;
    std::size_t used_ = 0;
    // The part of used_ the host holds (SetHostBytes).
    std::size_t hostBytes_ = 0;
    bool enforce_ = false;
    bool timedOut_ = false;
    bool cancelled_ = false;
    TProgressCallback progress_ = nullptr;
    // The running call's deadline comes from what is left of the total.
    bool totalBound_ = false;
    bool missing_ = false;
    bool memoryRefused_ = false;
    // "[string "..."]:n: " of the refused allocation; written without
    // allocating, inside the allocator.
    char refusedAt_[96] = {};
    std::int64_t deadlineMs_ = 0;
    // Start and length of the running call's budget, for progress reports.
    std::int64_t callStartMs_ = 0;
    std::int64_t callBudgetMs_ = 0;
    std::int64_t spentMs_ = 0;
    int callNamedRef_ = 0;
    unsigned comparisons_ = 0;
};

// The message Lua left on top of the stack as text (empty when the stack is
// empty). Reads without running Lua code or allocating in the state.
std::string LuaErrorText(lua_State* L);
// The value at index as text when it is a string or a number, else empty;
// reads like LuaErrorText. At most kMaxScriptTextBytes.
std::string LuaValueText(lua_State* L, int index);

} // namespace vorn
