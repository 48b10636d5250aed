/*
 * Turns the measured reach of a layer move into a short status notice, where a PendingMoveWatch
 * has to be built before the call that may commit the move and told after it.
 */
#include "ui/kit/move_reach_notice.h"

#include "app/app_context.h"
#include "l10n/uitext.h"
#include "ui/kit/document_edit_context.h"
#include "ui/kit/window_services.h"

namespace {

constexpr int kMovedPartWayTextId = 147;
constexpr int kNotMovedTextId = 148;

} // namespace

QString moveReachNotice(const vorn::TMoveReach& reach)
{
    if (!reach.CutShort())
        return QString();
    return UiText::documentWindow(AppContext::instance(), reach.Refused() ? kNotMovedTextId : kMovedPartWayTextId);
}

void tellMoveReach(WindowServices* services, const vorn::TMoveReach& reach)
{
    if (services && reach.CutShort())
        services->showStatusNotice(moveReachNotice(reach));
}

PendingMoveWatch::PendingMoveWatch(DocumentWindow& window) : window(window)
{
    if (window.editor().Document())
        reach = vorn::PendingMoveReach(editContextOf(window));
}

void PendingMoveWatch::tell(WindowServices* services) const
{
    if (!reach.CutShort() || !window.editor().Document())
        return;
    const vorn::TMoveReach left = vorn::PendingMoveReach(editContextOf(window));
    // Nothing asked on the second measurement means no move is pending any more, so the reach
    // taken beforehand is the one to tell.
    if (left.askedX == 0 && left.askedY == 0)
        tellMoveReach(services, reach);
}
