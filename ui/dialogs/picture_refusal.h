#pragma once
// The words for a picture from outside that was refused or read only in
// part (picture_file.h): every place that opens, drops, pastes or
// references a picture says it the same way. Application thread only.
#include "engine/image/picture_file.h"

#include <QString>

// For a picture too large for its limits (its size and the largest that can
// be opened), one whose content is a format not read there, and one that
// was read damaged. Empty for any other outcome, where the caller's own
// failure text stands alone.
QString pictureRefusalText(const vorn::TPicture& picture);

// A failure text followed by the refusal when there is one, an empty line
// between them.
QString withPictureRefusal(const QString& failure, const vorn::TPicture& picture);
