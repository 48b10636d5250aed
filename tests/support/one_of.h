#pragma once
// Matching a message against '|'-separated alternatives, for tests whose
// input may be stopped by either of two limits (memory or time) depending on
// the machine's speed.
#include <algorithm>
#include <string>

namespace test_support {

// True when the text holds one of the '|'-separated alternatives.
inline bool HasOneOf(const std::string& text, const std::string& alternatives)
{
    std::size_t from = 0;
    while (from <= alternatives.size()) {
        const std::size_t bar = std::min(alternatives.find('|', from), alternatives.size());
        if (text.find(alternatives.substr(from, bar - from)) != std::string::npos)
            return true;
        from = bar + 1;
    }
    return false;
}

}  // namespace test_support
