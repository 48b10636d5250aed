#pragma once
// Picture files (PNG, JPEG, BMP, GIF) opened as new 32-bit layers above the
// active one, at the document's paste origin. Application thread.
#include "engine/image/picture_file.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace vorn {

struct TEditContext;

// The name of the one undo step File > Open as Layer makes.
inline constexpr char kOpenAsLayerUndoName[] = "File open as layer";

// The suffixes taken, in any case.
bool IsLayerPictureSuffix(const QString& path);

// One file read and, when it decodes (also when damaged), pasted as a layer
// (a step with an empty name). False, reading nothing, for a path of another
// suffix. The read's result goes to outPicture (may be null) without its
// pixels, so the caller can tell why a file was refused or that it was
// damaged.
bool OpenPictureAsLayer(const TEditContext& context, const QString& path, TPicture* outPicture);

// File > Open as Layer: every path through OpenPictureAsLayer, the layers
// added as one undo step kOpenAsLayerUndoName. afterEach (may be null) hears
// of each file taken with its read's result before the next one is read.
// Returns the number of layers added; no paths records nothing.
int OpenPicturesAsLayers(const TEditContext& context, const QStringList& paths,
                         const std::function<void(const QString& path, const TPicture& picture)>& afterEach);

} // namespace vorn
