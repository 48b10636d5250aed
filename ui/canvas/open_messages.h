#pragma once
// What the user reads when opening a file goes wrong or loses something:
// the readers' reasons for refusing a file, the parts of a PSD file a
// document cannot keep and the layers of a native file that did not open
// whole, in the language in force (documentWindow texts).
#include "engine/file/native_save_options.h"
#include "engine/file/psd_format.h"

#include <QImageReader>
#include <QString>

// The reason a reader gives, as one sentence; empty for no error.
QString psdOpenFailureText(vorn::EPsdError error);
QString nativeOpenFailureText(vorn::EKvxReadError error);
QString pictureOpenFailureText(QImageReader::ImageReaderError error);
// Memory for a document could not be had.
QString openOutOfMemoryText();

// The message telling what a PSD file held that was left out: a heading,
// one line per kind with the layers' names (at most a few, then how many
// more), and that saving over the file makes the loss permanent. Empty when
// nothing was left out.
QString psdLossesText(const vorn::TPsdLosses& losses);
// The question before a save over the PSD file a document was opened from
// with losses.
QString psdSaveOverLossesQuestion();

// The message telling which layers of a native file did not open as they
// were saved: those left out and those that opened without some of their
// pixels or objects, by name (a few, then how many more), and that saving
// over the file makes the loss permanent. Empty when every layer opened.
QString nativeLossesText(const vorn::TKvxReadInfo& info);
// The question before a save over the native file a document was opened
// from with layers missing.
QString nativeSaveOverLossesQuestion();
