#pragma once
#include <QString>

// The address of the maker's web services (advert, image posting, random
// reference image). This build has none: with the address empty the advert
// step of start-up is skipped and the services say they are not available.
inline QString webServiceAddress()
{
    return QString();
}
