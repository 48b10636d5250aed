#pragma once
// The words for a picture from outside that was refused (picture_file.h):
// every place that opens, drops, pastes or references a picture says it the
// same way. Application thread only.
#include "engine/image/picture_file.h"

#include <QString>

// For a picture whose declared size passes its limit: its size and the
// largest that can be opened. Empty for any other outcome, where the
// caller's own failure text stands alone.
QString pictureRefusalText(const vorn::TPicture& picture);

// A failure text followed by the refusal when there is one, an empty line
// between them.
QString withPictureRefusal(const QString& failure, const vorn::TPicture& picture);
