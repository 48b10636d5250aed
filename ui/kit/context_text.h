/*
 * Shorthands that look up a text by its id in one UiText context, passing the application-wide
 * AppContext instance so that callers need not carry it. The lookup runs anew on each call; no
 * text is kept here in between.
 */
#pragma once
// The texts of the contexts several widgets share, in the application's
// current language.
#include "app/app_context.h"
#include "l10n/uitext.h"

#include <QString>

inline QString brushListText(int id)
{
    return UiText::brushList(AppContext::instance(), id);
}

inline QString commonText(int id)
{
    return UiText::common(AppContext::instance(), id);
}

inline QString envText(int id)
{
    return UiText::environment(AppContext::instance(), id);
}

inline QString generalText(int id)
{
    return UiText::general(AppContext::instance(), id);
}

inline QString newCanvasText(int id)
{
    return UiText::newCanvas(AppContext::instance(), id);
}

inline QString saveText(int id)
{
    return UiText::saveOptions(AppContext::instance(), id);
}

inline QString text3d(int id)
{
    return UiText::perspective3d(AppContext::instance(), id);
}
