#pragma once
// Switches the calling thread to the "C" locale for the lifetime of the
// object. QCoreApplication sets the process locale from the user's
// environment, which would otherwise put a decimal comma into numbers that
// go to files (printf-family calls, including those inside Boost's lexical
// conversions, follow the thread's locale). Other threads are not affected.
#include <clocale>
#include <locale.h>

namespace vorn {

class CCLocaleScope {
public:
    CCLocaleScope();
    ~CCLocaleScope();
    CCLocaleScope(const CCLocaleScope&) = delete;
    CCLocaleScope& operator=(const CCLocaleScope&) = delete;

private:
    locale_t previous_ = nullptr;
};

} // namespace vorn
