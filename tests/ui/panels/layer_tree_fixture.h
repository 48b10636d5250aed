#pragma once
// A small layer tree for the layer panel's tests, bottom to top:
//
//   index 0 "Base"      32-bit
//   index 1 "Clip"      32-bit, clipping
//   index 2 "Mask"      8-bit, mask
//   index 3 "InOpen"    32-bit, inside "Open"
//   index 4 "Open"      folder, open
//   index 5 "InClosed"  32-bit, inside "Closed" (no row: its folder is closed)
//   index 6 "Closed"    folder, closed
//   index 7 "Top"       32-bit
//
// Seven rows are shown; row r (0 at the bottom) holds layer kRowLayer[r].
// At UI scale 1 a row is 40 pixels tall, the top row lies at y 0..39.
#include "ui/kit/document_window.h"

#include "engine/document/engine_settings.h"
#include "engine/document/manga_document.h"
#include "engine/document/manga_layer.h"
#include "engine/view/canvas_view.h"
#include "engine/view/editor.h"
#include "engine/view/tool_controller.h"
#include "engine/view/view_commands.h"

#include <QStringList>
#include <QWidget>

#include <array>
#include <string>
#include <vector>

namespace paneltest {

constexpr int kTreeLayers = 8;
constexpr int kTreeRows = 7;
constexpr std::array<int, kTreeRows> kRowLayer = {0, 1, 2, 3, 4, 6, 7};

// Builds the tree into the editor's document (replacing it), the top layer
// active and the only one selected.
inline void BuildLayerTree(vorn::CMangaEditor& editor, int width = 64, int height = 48)
{
    (void)editor.NewDocument(width, height, 2, 600);
    vorn::CMangaDocument& doc = *editor.Document();
    int index = 0;
    (void)doc.AddLayer32(&index, false);
    (void)doc.AddLayer8(&index, false, 0);
    (void)doc.AddLayer32(&index, false);
    (void)doc.AddFolder(&index, false);
    (void)doc.AddLayer32(&index, false);
    (void)doc.AddFolder(&index, false);
    (void)doc.AddLayer32(&index, false);
    const wchar_t* names[kTreeLayers] = {L"Base", L"Clip", L"Mask", L"InOpen", L"Open", L"InClosed", L"Closed", L"Top"};
    for (int i = 0; i < doc.LayerCount(); ++i) {
        vorn::CMangaLayer* layer = doc.GetLayer(i);
        layer->name = names[i];
        layer->parentId = -1;
        layer->folderOpen = 1;
    }
    doc.GetLayer(1)->clipping = 1;
    doc.GetLayer(2)->masking = 1;
    doc.GetLayer(3)->parentId = doc.GetLayer(4)->id;
    doc.GetLayer(5)->parentId = doc.GetLayer(6)->id;
    doc.GetLayer(6)->folderOpen = 0;
    doc.SetActiveLayer(7);
}

inline std::vector<std::wstring> LayerNames(const vorn::CMangaDocument& doc)
{
    std::vector<std::wstring> names;
    for (int i = 0; i < doc.LayerCount(); ++i)
        names.push_back(doc.GetLayer(i)->name);
    return names;
}

// A layer dragged in the list from one height to another, and where it
// must land.
struct TLayerDrop {
    const char* what;
    int fromY;
    int toY;
    std::vector<std::wstring> order;
    int moved;       // the moved layer's index afterwards
    int parentIndex; // its folder's index afterwards, -1 top level
};

inline int ParentIdOf(const vorn::CMangaDocument& doc, int parentIndex)
{
    return parentIndex < 0 ? -1 : doc.GetLayer(parentIndex)->id;
}

// A canvas window over a real editor for the panels: records which of its
// operations the panels called.
class PanelDocumentWindow : public QWidget, public DocumentWindow {
public:
    PanelDocumentWindow()
    {
        BuildLayerTree(engine);
        engine.ResizeView(400, 300);
    }

    QWidget* widget() override { return this; }
    vorn::CMangaEditor& editor() override { return engine; }
    bool isReady() const override { return ready; }
    void setReady(bool on) override { ready = on; }

    void repaintDirtyArea() override {}
    void requestFullRepaint() override { calls << QStringLiteral("requestFullRepaint"); }
    void updateLayout() override { calls << QStringLiteral("updateLayout"); }
    void invalidateView() override { calls << QStringLiteral("invalidateView"); }
    void clearViewCache() override {}
    void updateCursor() override {}
    QPoint cursorPosition() const override { return {}; }
    void requestPartialRepaint() override {}
    void zoomToFit() override { calls << QStringLiteral("zoomToFit"); }
    void updateWindowTitle(const QString&) override {}

    // The view steps act on the engine's view as the canvas window's do.
    void zoomIn() override { view("zoomIn", [](vorn::CMangaView& v) { v.commands->ZoomIn(); }); }
    void zoomOut() override { view("zoomOut", [](vorn::CMangaView& v) { v.commands->ZoomOut(); }); }
    void rotateViewLeft() override { rotateStep("rotateViewLeft", vorn::CMangaToolController::kRotateViewLeft); }
    void rotateViewRight() override { rotateStep("rotateViewRight", vorn::CMangaToolController::kRotateViewRight); }
    void resetViewRotation() override
    {
        view("resetViewRotation", [](vorn::CMangaView& v) { v.commands->ResetRotation(); });
    }
    void flipView() override { view("flipView", [](vorn::CMangaView& v) { v.commands->ToggleMirror(); }); }

    bool isTransformFloating() const override { return false; }
    bool transformHasChange() const override { return false; }
    void finishTransform(bool) override {}
    void applyTransform() override {}

    void undo() override { (void)engine.Undo(); }
    void redo() override { (void)engine.Redo(); }
    void cut() override {}
    void copy() override {}
    void paste() override {}
    void trimCanvas() override {}
    void changeResolution() override {}
    void resizeCanvas() override {}
    void rotateCanvasLeft() override {}
    void rotateCanvasRight() override {}
    void mirrorCanvas() override {}

    void onKeyPress(QKeyEvent*) override {}
    void onKeyRelease(QKeyEvent*) override {}
    void onPenProximity(QEvent*) override {}
    void addMaterial(int, int, const QByteArray&) override {}

    vorn::CMangaEditor engine;
    bool ready = false;
    QStringList calls;

private:
    void view(const char* name, void (*step)(vorn::CMangaView&))
    {
        calls << QLatin1String(name);
        step(*engine.View());
    }
    void rotateStep(const char* name, int direction)
    {
        calls << QLatin1String(name);
        (void)engine.Tools()->RotateViewStep(direction, engine.View()->Settings().rotateStep);
    }
};

} // namespace paneltest
