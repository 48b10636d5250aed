#include "engine/support/c_locale_scope.h"

namespace vorn {
namespace {

locale_t ClassicLocale()
{
    // Made once and kept for the whole run; newlocale only fails when
    // memory is exhausted, and then the scope leaves the locale alone.
    static const locale_t classic = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return classic;
}

} // namespace

CCLocaleScope::CCLocaleScope()
{
    if (locale_t classic = ClassicLocale())
        previous_ = uselocale(classic);
}

CCLocaleScope::~CCLocaleScope()
{
    if (previous_)
        uselocale(previous_);
}

} // namespace vorn
