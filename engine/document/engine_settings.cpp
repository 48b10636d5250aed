/*
 * Keeps the small rules behind the shared settings: the default resolution, the paste position and
 * the zoom table. Both zoom builders start from BuiltZoomSteps, so refining twice gives the same
 * table, not a finer one.
 */
#include "engine/document/engine_settings.h"

namespace vorn {

void CEngineSettings::SetResolution(int dpi)
{
    defaultResolution = dpi == 0 ? 600 : dpi;
}

void CEngineSettings::PendingOffsetFor(int& xOut, int& yOut, const CMangaDocument* document) const
{
    if (document != pendingOwner) {
        xOut = 0;
        yOut = 0;
        return;
    }
    xOut = pendingX;
    yOut = pendingY;
}

void CEngineSettings::SetThumbnailSize(int size)
{
    thumbnailSize = size;
}

int CEngineSettings::ThumbnailSize() const
{
    return thumbnailSize;
}

void CEngineSettings::BuildZoomSteps()
{
    zoomSteps = BuiltZoomSteps();
}

void CEngineSettings::RefineZoomSteps()
{
    zoomSteps = RefinedZoomSteps(BuiltZoomSteps());
}

} // namespace vorn
