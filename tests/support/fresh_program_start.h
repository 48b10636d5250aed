#pragma once
// The state a widget test starts from, as the program has it at a first
// start: an empty settings folder, English texts with translation on, no
// debug log, no held keys and no tool in the middle of its work.
#include "app/app_context.h"
#include "app/debug_log.h"
#include "engine/brush/current_tool.h"
#include "engine/support/held_keys.h"

#include "tests/support/fresh_app_data.h"

namespace test_support {

inline void FreshProgramStart()
{
    FreshAppData();
    AppContext* context = AppContext::instance();
    context->setLanguageWithoutTranslator(0);
    context->setTranslationEnabled(true);
    DebugLog::instance().setLogging(false);
    vorn::ClearHeldKeys();
    vorn::GetCurrentTool()->Clear();
}

} // namespace test_support
