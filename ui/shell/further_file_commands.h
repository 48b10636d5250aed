#pragma once
// File > New from Clipboard and File > Export numbered frames: a document
// made from the clipboard's image, and every animation frame of a document
// written as a numbered PNG file.
#include <QColor>
#include <QString>

#include <vector>

class QImage;
class QWidget;
class WidgetChild;
class WindowServices;

namespace vorn {
class CMangaDocument;
}

// A new canvas window, not yet in the document area, holding the
// clipboard's image at the default resolution; null without an image.
WidgetChild* makeDocumentFromClipboard(WindowServices& services);

// Frame k's file of the numbered-frame export: 000.png, 001.png, ..., then
// 100.png on.
QString numberedFrameFileName(const QString& folder, int frame);

// Asks for a folder and writes the frames there, flattened on the
// background colour unless the user keeps the transparency of a document
// shown on the checkerboard. Writes nothing when any frame's file exists
// already (the first such path is shown). `parent` anchors the questions.
void exportNumberedFrames(WidgetChild& window, QWidget* parent);

// The picture of frame k that the export writes: layer frames[k] alone (over
// the layer at baseIndex while the onion skin's base frame is on), kept
// transparent or drawn over the background, at the document's resolution.
// Rendered a band at a time straight into the picture, which is the one
// copy of the page held. False, `out` untouched, when its memory could not
// be had.
[[nodiscard]] bool numberedFrameImage(vorn::CMangaDocument& document, const std::vector<int>& frames, int k,
                                      int baseIndex, bool transparent, const QColor& background, QImage& out);
