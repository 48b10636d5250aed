// Commands that write into a layer, run once with each of their allocations
// refused in turn: a command either says it failed and leaves the document
// and its undo list as they were, or says it worked and leaves what a run
// with all the memory it wanted leaves. A tile a store cannot make must
// never turn into a result with a hole that passes for success. Every case
// is swept over the checked allocations (the nothrow forms, tiles among
// them); a case sound against any allocation failing is swept over all.
#include "edit_fixture.h"

#include "engine/brush/tool_settings.h"
#include "engine/document/material_list.h"
#include "engine/edit/auto_select.h"
#include "engine/edit/canvas_size_commands.h"
#include "engine/edit/clipboard_commands.h"
#include "engine/edit/document_commands.h"
#include "engine/edit/edit_frame.h"
#include "engine/edit/fill_clear_commands.h"
#include "engine/edit/filter_command.h"
#include "engine/edit/filter_pattern.h"
#include "engine/edit/filter_program_run.h"
#include "engine/edit/frame_division.h"
#include "engine/edit/free_transform.h"
#include "engine/edit/gradient_commands.h"
#include "engine/edit/gradient_kernels.h"
#include "engine/edit/layer_move_commands.h"
#include "engine/edit/layer_order_commands.h"
#include "engine/edit/layer_panel_commands.h"
#include "engine/edit/layer_rotate_command.h"
#include "engine/edit/layer_structure_commands.h"
#include "engine/edit/layer_transform_command.h"
#include "engine/edit/material_commands.h"
#include "engine/edit/merge_all_layers.h"
#include "engine/edit/mirror_commands.h"
#include "engine/edit/selection_commands.h"
#include "engine/edit/selection_grow_commands.h"
#include "engine/edit/shape_commands.h"
#include "engine/edit/shape_selection_commands.h"
#include "engine/edit/text_layer_commands.h"
#include "engine/filter/filter_program.h"
#include "engine/filter/texture_fill.h"
#include "engine/image/image1.h"
#include "engine/image/image32.h"
#include "engine/image/image8.h"
#include "engine/text/gdi/text_engine_win.h"
#include "engine/text/text_style.h"
#include "support/failing_allocations.h"
#include "support/failing_new.h"
#include "support/frame_and_picture.h"
#include "support/multithreading_switch.h"

#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace vorn::test {
namespace whole_write_sweep_test {

// An image across every tile column and row of the document, with its
// pixels varying so a missed tile cannot read as its neighbours.
CImage32 Picture32()
{
    CImage32 image;
    EXPECT_TRUE(image.Resize(kDocW - 20, kDocH - 10));
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            image.SetPixel(x, y, 0xff000000u | static_cast<std::uint32_t>(x * 7 + y * 13) * 2654435761u >> 8);
    return image;
}

// The picture make() gives, made on the first call only.
template <auto make>
const auto& Pasted()
{
    static const auto picture = make();
    return picture;
}

CImage8 Picture8()
{
    CImage8 image;
    EXPECT_TRUE(image.Resize(kDocW - 20, kDocH - 10));
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            image.SetPixel(x, y, static_cast<std::uint8_t>(1 + (x * 3 + y) % 250));
    return image;
}

CImage1 Picture1()
{
    CImage1 image;
    EXPECT_TRUE(image.Resize(kDocW - 20, kDocH - 10));
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            image.SetPixel(x, y, (x + y) % 3 == 0 ? 1 : 0);
    return image;
}

struct TSweepCase {
    const char* name;
    // Readies the fixture's document for the command.
    std::function<void(EditFixture&)> prepare;
    // Runs the command; false when it says it failed.
    std::function<bool(const TEditContext&)> run;
    // Sound also when an allocation that throws fails, not only one whose
    // caller checks for null (a tile).
    bool anyAllocation = true;
    // A success leaves a step that undoes the command exactly. Off for a
    // call that records no step, and where the command's own record can
    // still lose its payload to memory running out while the command goes
    // on: only the result is compared there.
    bool stepChecked = true;
    // Swept over the checked allocations too: false for a command that
    // needs no tile, where no checked refusal can make it fail.
    bool checkedAllocations = true;
};

void SelectAcross(EditFixture& f)
{
    // Over tiles the layers leave absent, so the command has tiles to make.
    f.SelectRect(5, 5, kDocW - 10, kDocH - 10, 200);
}

// The selection tools' settings (anti-aliased, as by default; rounded
// corners when asked) over the selection SelectAcross makes.
template <bool Round>
void ReadySelectTools(EditFixture& f)
{
    static CToolSettings settings;
    settings.selectRound = Round;
    f.context.toolSettings = &settings;
    SelectAcross(f);
}

// The fill-shape tools anti-aliased, drawing into the given layer.
template <int Layer>
void ReadyFillTools(EditFixture& f)
{
    static CToolSettings settings;
    settings.fillAA = true;
    f.context.toolSettings = &settings;
    f.doc->SetActiveLayer(Layer);
}

// A progress callback that never asks to stop: a round pass that fails
// under it has run out of memory.
int KeepGoing(TNumberVariant)
{
    return 1;
}

// A ramp from black to white across the selection on the given layer.
void ReadyGradation(EditFixture& f, int layer)
{
    static CToolSettings settings;
    settings.SetForeColor(0xff000000u);
    settings.SetBackColor(0xffffffffu);
    settings.gradientType = kGradientForeToBack;
    f.context.toolSettings = &settings;
    f.doc->SetActiveLayer(layer);
    SelectAcross(f);
}

// Noise over the selection, on tiles the layer has not made yet.
bool RunNoise(const TEditContext& c, bool* outOfMemory)
{
    CMangaFilterProgram program;
    if (!program.Load("function main() fs_perlin(FS_PERLIN_WT_NORMAL, FS_PERLIN_ZT_FIXED, 9, 7, 1, 0, 3, 0.5, "
                      "0.3, 2.5) end"))
        return false;
    const TBpp32 fore = 0xff000000u;
    const TBpp32 back = 0xffffffffu;
    const bool ran = RunFilterProgramOnCurrentLayer(program, c.document, &c, &fore, &back, outOfMemory);
    if (outOfMemory) {
        EXPECT_NE(ran, *outOfMemory) << program.GetErrorText();
    }
    return ran;
}

bool RunNoiseProgram(const TEditContext& c)
{
    return RunNoise(c, nullptr);
}

// The noise program's run, which under refused tiles can fail only for
// memory: it must say that it was memory that ran out, whenever it fails.
bool RunNoiseProgramTellingMemory(const TEditContext& c)
{
    bool outOfMemory = true;
    return RunNoise(c, &outOfMemory);
}

// A selection, and a frame and a picture among the material items of the
// 32-bit layer, so the turn has an overlay to draw.
void TurnReady(EditFixture& f)
{
    SelectAcross(f);
    CMangaMaterialList& materials = f.doc->GetLayer(0)->materials;
    TMaterialState placed;
    placed.x0 = 20;
    placed.y0 = 30;
    placed.x1 = 160;
    placed.y1 = 90;
    placed.fw = 3;
    placed.x = 200;
    placed.y = 120;
    placed.rot = 0.3;
    AddFrameAndPicture(materials, Picture32(), placed);
    materials.ResizeOverlay(kDocW, kDocH);
    materials.Render();
}

// Folder 5 holds a layer of every depth and the text layer; a part of its
// 32-bit member held as a fill value, which a cut must make tiles for.
void FillFolder(EditFixture& f)
{
    for (int i = 1; i <= 3; ++i)
        f.doc->GetLayer(i)->parentId = 5;
    f.doc->GetLayer(4)->store32.SetTileFill(1, 0, 0xff808080u);
    f.doc->GetLayer(4)->RebuildLevels();
    f.doc->SetActiveLayer(5);
}

// The active layer's pixels lifted, halved and moved onto tiles the layers
// have not made yet; false when the lift or the commit says it failed.
bool TransformHalved(const TEditContext& c)
{
    CFreeTransform transform;
    transform.BeginTransform(*c.document);
    // A lift that cannot be had leaves the layers whole and says so by
    // floating nothing.
    if (!transform.IsFloating())
        return false;
    transform.scaleX = transform.scaleY = 0.5;
    transform.offsetX = 70;
    transform.offsetY = 35;
    return TransformLayer(c, transform, 1) == kUpdateMoved;
}

// A text layer as the text tool makes one: added, then committed with the
// dialog's text (made before, as the dialog has it); false when either says
// it failed.
bool AddTextLayerAndCommit(const TEditContext& c)
{
    TTextStyle style;
    style.engine = GetGdiTextEngine();
    style.lines = {L"Balloon", L"text"};
    int index = -1;
    if (!c.document->AddTextLayer(&index, true))
        return false;
    return CommitNewTextLayer(*c.document, *c.history, index, style);
}

// The text layer with a text drawn, as the text tool leaves one.
void DrawnTextLayer(EditFixture& f)
{
    CMangaLayer& layer = *f.doc->GetLayer(3);
    layer.textStyle.engine = GetGdiTextEngine();
    layer.textStyle.lines = {L"Before"};
    ASSERT_TRUE(layer.RenderText(layer.textStyle));
    f.doc->SetActiveLayer(3);
}

// The text dialog's OK on the text layer: the copy kept when it opened,
// then the edited text committed; false when either says it failed.
bool EditTextLayer(const TEditContext& c)
{
    CMangaLayer& layer = *c.document->GetLayer(3);
    CMangaLayer before;
    if (!before.Assign(layer, c.document))
        return false;
    TTextStyle edited = layer.textStyle;
    edited.lines = {L"After the edit", L"on two lines"};
    return CommitTextLayerEdit(*c.document, *c.history, 3, before, edited);
}

// Folder 5 composited in its own buffer (not passed through) and the fill
// tools' target layer active.
void CompositedFolder(EditFixture& f)
{
    f.doc->GetLayer(5)->mode = kBlendNormal;
    f.doc->SetActiveLayer(0);
}

// A vector layer above the folder (index 6), active, holding a 32-bit and
// an 8-bit picture, each across tile edges of its own store.
void AddPictureLayer(EditFixture& f)
{
    CMangaLayer* layer = f.AppendVectorLayer();
    ASSERT_NE(layer, nullptr);
    CMangaVectorObject* picture32 = f.doc->AddVectorObject(layer, -1);
    ASSERT_NE(picture32, nullptr);
    ASSERT_TRUE(picture32->SetImageFrom32(Picture32(), kVectorImage));
    picture32->SetPosition(12, 7);
    CMangaVectorObject* picture8 = f.doc->AddVectorObject(layer, -1);
    ASSERT_NE(picture8, nullptr);
    ASSERT_TRUE(picture8->SetImageFrom8(Picture8(), kVectorImage));
    picture8->SetPosition(3, 9);
    f.doc->SetActiveLayer(6);
}

// The page turn's selection and material items, and the picture layer.
void PictureObjectsReady(EditFixture& f)
{
    TurnReady(f);
    AddPictureLayer(f);
}

// Gaps between divided frames in pixels, as the tool settings give them.
void DivideInPixels(EditFixture& f)
{
    static CToolSettings settings;
    settings.divideUseDefaultGaps = false;
    settings.divideUnitX = settings.divideUnitY = 0;
    f.context.toolSettings = &settings;
}

// A vector layer (index 6, active) holding a rectangle frame, a line and a
// hidden ellipse, the frame and the line selected.
void AddFrameLayer(EditFixture& f)
{
    DivideInPixels(f);
    CMangaLayer* layer = f.AppendVectorLayer();
    ASSERT_NE(layer, nullptr);
    f.doc->AddVectorObject(layer, -1)->SetRectFrame(20, 20, 240, 150, 3);
    TPointList points;
    points.Push(1.5, 2);
    points.Push(60, 70.25);
    f.doc->AddVectorObject(layer, -1)->SetLine(points, false, 0.5, 3);
    CMangaVectorObject* hidden = f.doc->AddVectorObject(layer, -1);
    hidden->SetEllipse(5, 5, 10, 10);
    hidden->visible = false;
    layer->objects.SelectOnly(0);
    layer->objects.SetSelected(1, true);
    f.doc->SetActiveLayer(6);
}

// A soft-edged selection over part of the active layer, not a rectangle.
void SelectShaped(EditFixture& f, int layer)
{
    f.doc->SetActiveLayer(layer);
    f.SelectSoftDisc(9);
    f.Mask().shape = kSelectionOther;
}

// The 32-bit layer's frame item current, beside a picture item.
void FrameItemCurrent(EditFixture& f)
{
    TurnReady(f);
    f.doc->SetActiveLayer(0);
    f.doc->GetLayer(0)->materials.items.SelectOnly(0);
}

// A frame and a turned picture among the material items of the given
// layer, drawn and made active, the frame current; gaps between divided
// frames in pixels. Each item holds only the fields of its kind, as the
// commands and files make them: a step keeps no others.
void MaterialsOn(EditFixture& f, int layer)
{
    DivideInPixels(f);
    CMangaMaterialList& materials = f.doc->GetLayer(layer)->materials;
    TMaterialState frame;
    frame.x0 = 20;
    frame.y0 = 30;
    frame.x1 = 160;
    frame.y1 = 90;
    frame.fw = 3;
    materials.AddFrame(frame, true, false);
    TMaterialState picture;
    picture.x = 200;
    picture.y = 120;
    picture.rot = 0.3;
    ASSERT_TRUE(materials.AddBitmap(Picture32(), picture, false));
    materials.items.SelectOnly(0);
    materials.Render();
    f.doc->SetActiveLayer(layer);
}

// A vector layer (index 6, active) holding one text object, drawn from its
// style as the text tool leaves it.
void AddTextObjectLayer(EditFixture& f)
{
    CMangaLayer* layer = f.AppendVectorLayer();
    ASSERT_NE(layer, nullptr);
    CMangaVectorObject* object = f.doc->AddVectorObject(layer, -1);
    ASSERT_NE(object, nullptr);
    object->MakeText(L"");
    object->textStyle.engine = GetGdiTextEngine();
    object->textStyle.lines = {L"Before"};
    ASSERT_TRUE(object->RenderText(object->textStyle));
    f.doc->SetActiveLayer(6);
}

// The text dialog's OK on the text object: its style when the dialog
// opened, and the edited text committed.
bool EditTextObject(const TEditContext& c)
{
    const TTextStyle saved = c.document->GetLayer(6)->objects.Get(0)->textStyle;
    TTextStyle edited = saved;
    edited.lines = {L"After the edit", L"on two lines"};
    return CommitTextObjectEdit(*c.document, *c.history, 6, 0, saved, edited);
}

// The picture of the material adds, made on the first call only; a 32-bit
// layer takes it as it is.
CImage32& Tone()
{
    static CImage32 picture = Picture32();
    return picture;
}

const std::vector<TSweepCase>& Cases()
{
    static const std::vector<TSweepCase> cases = {
        // The new layer's own making can still run out of memory once it is
        // in the list, before its step is recorded: checked allocations only.
        // The pictures are made once, before the sweep refuses anything.
        {"Paste32", [](EditFixture&) { (void)Pasted<Picture32>(); },
         [](const TEditContext& c) { return PasteImage32At(c, Pasted<Picture32>(), 10, 5, "Paste (32bpp)") == 0; },
         false},
        {"Paste8", [](EditFixture&) { (void)Pasted<Picture8>(); },
         [](const TEditContext& c) { return PasteImage8At(c, Pasted<Picture8>(), 10, 5, "Paste (8bpp)") == 0; }, false},
        {"Paste1", [](EditFixture&) { (void)Pasted<Picture1>(); },
         [](const TEditContext& c) { return PasteImage1At(c, Pasted<Picture1>(), 10, 5, "Paste (1bpp)") == 0; }, false},
        // The step of a fill through a selection is recorded after the
        // fill, from the copy kept before it: a record that runs out of
        // memory puts the copy back.
        {"FillSelection32",
         [](EditFixture& f) {
             f.doc->SetActiveLayer(0);
             SelectAcross(f);
         },
         [](const TEditContext& c) { return FillSelection(c, 0xff20a040u) != kUpdateNone; }},
        {"FillSelection8",
         [](EditFixture& f) {
             f.doc->SetActiveLayer(1);
             SelectAcross(f);
         },
         [](const TEditContext& c) { return FillSelection(c, 0xff808080u) != kUpdateNone; }},
        {"FillSelection1",
         [](EditFixture& f) {
             f.doc->SetActiveLayer(2);
             SelectAcross(f);
         },
         [](const TEditContext& c) { return FillSelection(c, 0xff000000u) != kUpdateNone; }},
        // The whole layer kept, filled keeping its alpha, compared and
        // recorded after.
        {"FillKeepingAlpha32",
         [](EditFixture& f) {
             f.doc->GetLayer(0)->protectAlpha = true;
             f.doc->SetActiveLayer(0);
         },
         [](const TEditContext& c) { return FillSelection(c, 0xff20a040u) != kUpdateNone; }},
        // Recorded before they write, and the passes of a grown or shrunk
        // layer make tiles of their own.
        {"LayerExtend8", [](EditFixture& f) { f.doc->SetActiveLayer(1); },
         [](const TEditContext& c) {
             LayerExtend(c, 3, nullptr);
             return true;
         }},
        {"LayerShrink1", [](EditFixture& f) { f.doc->SetActiveLayer(2); },
         [](const TEditContext& c) {
             LayerShrink(c, 2, nullptr);
             return true;
         }},
        {"FillBorder32",
         [](EditFixture& f) {
             f.doc->SetActiveLayer(0);
             SelectAcross(f);
         },
         [](const TEditContext& c) {
             return FillBorder(c, 0xff20a040u, kBorderOnEdge, 6, false, nullptr) != kUpdateNone;
         }},
        // A program's reach is known only once it ran: the layer is kept
        // whole before and compared after. Lua's own allocations are its
        // allocator's, not refused here: checked allocations only.
        {"FilterProgram32",
         [](EditFixture& f) {
             f.doc->SetActiveLayer(0);
             SelectAcross(f);
         },
         [](const TEditContext& c) { return RunNoiseProgram(c); }, false},
        {"FilterProgram8",
         [](EditFixture& f) {
             f.doc->SetActiveLayer(1);
             SelectAcross(f);
         },
         [](const TEditContext& c) { return RunNoiseProgram(c); }, false},
        {"PatternFilter32",
         [](EditFixture& f) {
             f.doc->SetActiveLayer(0);
             SelectAcross(f);
         },
         [](const TEditContext& c) {
             return ApplyPatternFilter(c, TPatternFilter{6, 18, 0.5, true, true, 0xff203040u, 0xffe0d0c0u, 40});
         }},
        {"Mosaic32",
         [](EditFixture& f) {
             // A part held as a fill value, whose blocks the mosaic mixes
             // with their neighbours: the run must make its tiles.
             f.doc->GetLayer(0)->store32.SetTileFill(2, 1, 0xff808080u);
             f.doc->SetActiveLayer(0);
             SelectAcross(f);
         },
         [](const TEditContext& c) { return ApplyLayerFilter(c, TMosaicFilter{50, 50, true}); }},
        {"NoiseOverEmptyTiles32",
         [](EditFixture& f) {
             // Only where the layer holds no tile: the layer is kept before
             // the run and its step recorded after, from what was kept.
             f.doc->SetActiveLayer(0);
             f.SelectRect(kDocW - 40, 5, 35, kDocH - 10);
         },
         [](const TEditContext& c) { return ApplyLayerFilter(c, TNoiseFilter{}); }},
        {"TransformMove32", [](EditFixture& f) { f.doc->SetActiveLayer(0); },
         [](const TEditContext& c) {
             // Moved onto tiles the layer has not made yet.
             CFreeTransform transform;
             transform.BeginTransform(*c.document);
             // A lift that cannot be had leaves the layer whole and says so
             // by floating nothing.
             if (!transform.IsFloating())
                 return false;
             transform.offsetX = 70;
             transform.offsetY = 35;
             return TransformLayer(c, transform, 1) == kUpdateMoved;
         },
         true, true},
        // Scaled down, the commit reads the floating pixels' levels.
        {"TransformHalvedSelected32",
         [](EditFixture& f) {
             f.doc->SetActiveLayer(0);
             SelectAcross(f);
         },
         TransformHalved, true, true},
        {"TransformHalvedFolder", FillFolder, TransformHalved, true, true},
        {"TransformHalvedFolderSelected",
         [](EditFixture& f) {
             FillFolder(f);
             SelectAcross(f);
         },
         TransformHalved, true, true},
        {"MoveFolderSelected",
         [](EditFixture& f) {
             FillFolder(f);
             SelectAcross(f);
         },
         [](const TEditContext& c) {
             CFreeTransform transform;
             transform.BeginMove(*c.document, true);
             if (!transform.moving)
                 return false;
             transform.AddDrag(70, 35);
             return CopyMoveSelected(c, transform) == kUpdateMoved;
         },
         true, true},
        // These take the wait cursor, whose Qt code does not survive an
        // allocation that throws: checked allocations only.
        {"Gradation32", [](EditFixture& f) { ReadyGradation(f, 0); },
         [](const TEditContext& c) {
             DrawGradation(c, 0, 0, kDocW, kDocH, nullptr);
             return true;
         },
         false},
        {"Gradation8", [](EditFixture& f) { ReadyGradation(f, 1); },
         [](const TEditContext& c) {
             DrawGradation(c, 0, 0, kDocW, 0, nullptr);
             return true;
         },
         false},
        {"Cut32",
         [](EditFixture& f) {
             // A part held as a fill value: the cut must make its tiles.
             f.doc->GetLayer(0)->store32.SetTileFill(2, 1, 0xff808080u);
             f.doc->SetActiveLayer(0);
             SelectAcross(f);
         },
         [](const TEditContext& c) { return CutSelection(c) != kUpdateNone; }, false},
        {"MergeDown1Onto8",
         [](EditFixture& f) {
             // Ink where the 8-bit layer below has no tile.
             f.doc->GetLayer(2)->store1.FillRect(200, 140, 90, 50, 1);
             f.doc->GetLayer(2)->RebuildLevels();
             f.doc->SetActiveLayer(2);
         },
         [](const TEditContext& c) {
             MergeDown(c);
             return true;
         },
         false, true},
        {"MergeAllPreserving", [](EditFixture&) {},
         [](const TEditContext& c) {
             TMergeAllChoice choice;
             choice.preserveUnmerged = true;
             return MergeAllLayersCommand(c, choice);
         },
         true, true},
        // Every layer and the selection turn, or none does. A quarter turn
        // and a mirror are turned back by different codes. The wait cursor
        // again: checked allocations only.
        {"TurnRight", SelectAcross,
         [](const TEditContext& c) { return RotateOrFlipDocument(c, 0, nullptr) == kUpdateFlattened; }, false},
        {"TurnLeft", SelectAcross,
         [](const TEditContext& c) { return RotateOrFlipDocument(c, 1, nullptr) == kUpdateFlattened; }, false},
        {"MirrorLeftRight", SelectAcross,
         [](const TEditContext& c) { return RotateOrFlipDocument(c, 2, nullptr) == kUpdateFlattened; }, false},
        // The document's own turn, without the wait cursor, against any
        // allocation failing: material items and their overlay, the
        // selection's outline and the canvas bookkeeping turn with the
        // layers or not at all.
        {"DocumentTurnRight", TurnReady, [](const TEditContext& c) { return c.document->RotateOrFlip(0, nullptr); },
         true, false},
        {"DocumentTurnHalf", TurnReady, [](const TEditContext& c) { return c.document->RotateOrFlip(4, nullptr); },
         true, false},
        {"DocumentMirrorUpsideDown", TurnReady,
         [](const TEditContext& c) { return c.document->RotateOrFlip(3, nullptr); }, true, false},
        // The coverage of an 8-bit layer in its colour, made to be blended
        // into the 32-bit layer below.
        {"MergeDown8Onto32",
         [](EditFixture& f) {
             f.doc->GetLayer(1)->store8.FillRect(200, 120, 90, 70, 180);
             f.doc->GetLayer(1)->RebuildLevels();
             f.doc->SetActiveLayer(1);
         },
         [](const TEditContext& c) {
             MergeDown(c);
             return true;
         },
         false, true},
        // A copy of a layer is in the list before its step is recorded.
        {"DuplicateLayer", [](EditFixture& f) { f.doc->SetActiveLayer(0); },
         [](const TEditContext& c) {
             const int before = c.document->LayerCount();
             DuplicateSingleLayer(c);
             return c.document->LayerCount() == before + 1;
         }},
        // A new layer is named and made active once it is in the list.
        {"DocumentAddLayer8", [](EditFixture&) {},
         [](const TEditContext& c) {
             int index = -1;
             return c.document->AddLayer8(&index, true, 0) != nullptr;
         },
         true, false, false},
        // Recorded before the whole layer changes, in a history that streams
        // every step: its pixel records have no copy to fall back on when
        // the stream cannot be had.
        {"FillWhole32Streamed",
         [](EditFixture& f) {
             f.history.holdTiles = false;
             f.doc->SetActiveLayer(0);
         },
         [](const TEditContext& c) { return FillSelection(c, 0xff20a040u) != kUpdateNone; }},
        {"ClearWhole8Streamed",
         [](EditFixture& f) {
             f.history.holdTiles = false;
             f.doc->SetActiveLayer(1);
         },
         [](const TEditContext& c) { return ClearSelectionArea(c) != kUpdateNone; }},
        {"ClearLayersSelected",
         [](EditFixture& f) {
             f.SelectLayers({0, 1, 2});
             SelectAcross(f);
         },
         [](const TEditContext& c) {
             ClearSelectionAreaLayers(c);
             return true;
         }},
        {"TextureFill8Streamed",
         [](EditFixture& f) {
             f.history.holdTiles = false;
             f.doc->SetActiveLayer(1);
             SelectAcross(f);
         },
         [](const TEditContext& c) {
             TiledImage8 ink;
             if (!ink.Resize(3, 2))
                 return false;
             ink.SetPixel(1, 0, 255);
             ink.SetPixel(2, 1, 90);
             if (ink.MissedTiles() != 0)
                 return false;
             TTextureParams params;
             params.repeat = true;
             FillTextureOp(c, nullptr, &ink, nullptr, params);
             return true;
         }},
        {"Mosaic32Streamed",
         [](EditFixture& f) {
             f.history.holdTiles = false;
             f.doc->SetActiveLayer(0);
             SelectAcross(f);
         },
         [](const TEditContext& c) { return ApplyLayerFilter(c, TMosaicFilter{50, 50, true}); }},
        {"Gradation32Streamed",
         [](EditFixture& f) {
             f.history.holdTiles = false;
             ReadyGradation(f, 0);
         },
         [](const TEditContext& c) {
             DrawGradation(c, 0, 0, kDocW, kDocH, nullptr);
             return true;
         },
         false},
        // Selection steps: the whole mask recorded before it changes, or
        // the area kept and recorded after.
        {"SelectClear", SelectAcross,
         [](const TEditContext& c) {
             SelectClear(c);
             return true;
         }},
        {"SelectInverse", SelectAcross,
         [](const TEditContext& c) {
             SelectInverse(c);
             return true;
         }},
        {"SelectAll", [](EditFixture& f) { f.SelectRect(40, 30, 60, 50); },
         [](const TEditContext& c) {
             SelectAll(c);
             return true;
         }},
        // Shapes drawn into the mask through a coverage band: a band that
        // cannot be had is no shape wholly off the canvas.
        {"SelectEllipse", ReadySelectTools<false>,
         [](const TEditContext& c) {
             SelectEllipse(c, 40.5, 30.5, 200, 130, 200, 130, kSelectReplace);
             return true;
         }},
        {"SelectRoundRectAdd", ReadySelectTools<true>,
         [](const TEditContext& c) {
             SelectRect(c, 150.5, 120.5, 140, 75, 140, 75, kSelectAdd);
             return true;
         }},
        // The fill shapes draw through the same band into a coverage image
        // first: a band or coverage that cannot be had is no shape that
        // covers nothing.
        {"ShapeEllipse32", ReadyFillTools<0>,
         [](const TEditContext& c) {
             ShapeEllipse(c, 40.5, 30.5, 200, 130, 200, 130, 0xff2040c0u, 255);
             return true;
         }},
        {"ShapePolygon8", ReadyFillTools<1>,
         [](const TEditContext& c) {
             TPointList points;
             points.Push(20.5, 180);
             points.Push(150, 10.5);
             points.Push(280.5, 170);
             ShapePolygon(c, points, 0xff000000u, 200);
             return true;
         }},
        {"SelectPolygon", ReadySelectTools<false>,
         [](const TEditContext& c) {
             TPointList points;
             points.Push(20.5, 180);
             points.Push(150, 10.5);
             points.Push(280.5, 170);
             SelectPolygon(c, points, kSelectReplace);
             return true;
         }},
        // The whole layer recorded before it turns.
        {"MirrorLayer8", [](EditFixture& f) { f.doc->SetActiveLayer(1); },
         [](const TEditContext& c) { return MirrorLayer(c) != kUpdateNone; }},
        // Recorded whole before the layers go; the wait cursor: checked
        // allocations only.
        {"DeleteLayersSelected", [](EditFixture& f) { f.SelectLayers({0, 2}); },
         [](const TEditContext& c) {
             DeleteLayers(c);
             return true;
         },
         false},
        // The wait cursor: checked allocations only.
        {"SelectMove", SelectAcross,
         [](const TEditContext& c) {
             SelectMove(c, 40, 25);
             return true;
         },
         false},
        // A new text layer stands with its text drawn whole and its step,
        // or goes again with nothing recorded.
        {"NewTextLayer", [](EditFixture&) {}, AddTextLayerAndCommit},
        // A run that fails for memory says so, for the painter to be told.
        {"FilterProgramTellsMemory32",
         [](EditFixture& f) {
             f.doc->SetActiveLayer(0);
             SelectAcross(f);
         },
         RunNoiseProgramTellingMemory, false},
        // The region is found in the composite of every layer, a folder's
        // buffer among its pieces, row by row: a row or buffer that cannot
        // be had must not read as transparent. Seeded on transparency, so
        // such a row would widen the region. The wait cursor again: checked
        // allocations only.
        {"SelectAutoComposite", CompositedFolder,
         [](const TEditContext& c) { return SelectAuto(c, 250, 180, 0, 0, nullptr); }, false},
        {"MergeAll", CompositedFolder,
         [](const TEditContext& c) { return MergeAllLayersCommand(c, TMergeAllChoice{}); }, true, false},
        // The text layer comes back above the flattened one in the same
        // step, whole, or the merge goes back with it. The wait cursor:
        // checked allocations only.
        {"MergeAllKeepingText", DrawnTextLayer, [](const TEditContext& c) { return MergeAllLayers(c) != kUpdateNone; },
         false},
        {"Cut32Streamed",
         [](EditFixture& f) {
             f.history.holdTiles = false;
             f.doc->GetLayer(0)->store32.SetTileFill(2, 1, 0xff808080u);
             f.doc->SetActiveLayer(0);
             SelectAcross(f);
         },
         [](const TEditContext& c) { return CutSelection(c) != kUpdateNone; }, false},
        // Steps recorded before the change, each holding all it restores,
        // or the change is not made.
        {"TextLayerEdit", DrawnTextLayer, EditTextLayer},
        {"DeleteSingleLayer32", [](EditFixture& f) { f.doc->SetActiveLayer(0); },
         [](const TEditContext& c) {
             DeleteSingleLayer(c);
             return true;
         }},
        // Pictures held by vector objects turn with the page or not at all.
        {"DocumentTurnRightPictureObject", PictureObjectsReady,
         [](const TEditContext& c) { return c.document->RotateOrFlip(0, nullptr); }, true, false},
        {"DocumentMirrorPictureObject", PictureObjectsReady,
         [](const TEditContext& c) { return c.document->RotateOrFlip(2, nullptr); }, true, false},
        // The layer's record holds its objects' pictures or is not kept.
        {"MirrorLayerPictureObject", AddPictureLayer,
         [](const TEditContext& c) { return MirrorLayer(c) != kUpdateNone; }},
        // The turned layer grows past the canvas and is set back on the
        // document's tile grid; its buffers as well as its tiles can run out.
        {"RotateLayer32", [](EditFixture& f) { f.doc->SetActiveLayer(0); },
         [](const TEditContext& c) { return RotateActiveLayer(c, 30.0); }},
        {"RotateLayer32Streamed",
         [](EditFixture& f) {
             f.history.holdTiles = false;
             f.doc->SetActiveLayer(0);
         },
         [](const TEditContext& c) { return RotateActiveLayer(c, 30.0); }},
        {"RotateLayer8QuarterStreamed",
         [](EditFixture& f) {
             f.history.holdTiles = false;
             f.doc->SetActiveLayer(1);
         },
         [](const TEditContext& c) { return RotateActiveLayer(c, 90.0); }},
        {"RotateLayer1Streamed",
         [](EditFixture& f) {
             f.history.holdTiles = false;
             f.doc->SetActiveLayer(2);
         },
         [](const TEditContext& c) { return RotateActiveLayer(c, -45.0); }},
        // Recorded whole before they change anything: the writes after
        // the record must land whole or go back with it.
        {"MirrorFolder", FillFolder, [](const TEditContext& c) { return MirrorLayer(c) != kUpdateNone; }},
        {"FlipFolder", FillFolder, [](const TEditContext& c) { return FlipLayerVertical(c) != kUpdateNone; }},
        {"MirrorShapedSelection32", [](EditFixture& f) { SelectShaped(f, 0); },
         [](const TEditContext& c) { return MirrorLayer(c) != kUpdateNone; }},
        {"FlipShapedSelection8", [](EditFixture& f) { SelectShaped(f, 1); },
         [](const TEditContext& c) { return FlipLayerVertical(c) != kUpdateNone; }},
        {"MirrorShapedSelection1", [](EditFixture& f) { SelectShaped(f, 2); },
         [](const TEditContext& c) { return MirrorLayer(c) != kUpdateNone; }},
        {"DivideFrameGrid", AddFrameLayer,
         [](const TEditContext& c) { return DivideFrameGrid(c, 100, 80, 2, 3, 4, 4, true); }},
        {"DivideFrameAlongLine", AddFrameLayer,
         [](const TEditContext& c) { return DivideFramesAlongLine(c, 0, 95, kDocW, 95, false); }},
        {"DivideFrameRectAt", AddFrameLayer,
         [](const TEditContext& c) { return DivideFrameRectAt(c, 140, 90, true); }},
        // Moves no tile: any allocation only.
        {"MoveVector", AddFrameLayer,
         [](const TEditContext& c) {
             c.document->ActiveLayer()->SetMoveOffset(5.4, -3.5);
             return CommitLayerMoveAndReset(c, false) != kUpdateNone;
         },
         true, true, false},
        // The wait cursor: checked allocations only.
        {"RasterizeText", [](EditFixture& f) { f.doc->SetActiveLayer(3); },
         [](const TEditContext& c) {
             ConvertLayerTo32bpp(c);
             return true;
         },
         false},
        {"Convert32To1", [](EditFixture& f) { f.doc->SetActiveLayer(0); },
         [](const TEditContext& c) {
             ConvertLayerTo1bpp(c);
             return true;
         },
         false},
        {"EntrenchHalftone8", [](EditFixture& f) { f.doc->GetLayer(1)->halftoneType = 1; },
         [](const TEditContext& c) { return EntrenchLayerEffect(c, 1); }, false},
        {"DeleteDraft", [](EditFixture& f) { f.doc->GetLayer(1)->draft = 1; },
         [](const TEditContext& c) { return DeleteDraftLayers(c) != kUpdateNone; }, false},
        {"CanvasSize", [](EditFixture&) {},
         [](const TEditContext& c) { return ResizeCanvasCommand(c, kDocW + 150, kDocH - 60, 4, true, nullptr); },
         false},
        {"CanvasSizeKeepingOutside", [](EditFixture&) {},
         [](const TEditContext& c) { return ResizeCanvasCommand(c, kDocW - 100, kDocH + 90, 0, false, nullptr); },
         false},
        {"ImageSize", [](EditFixture&) {},
         [](const TEditContext& c) { return ResampleImageCommand(c, kDocW * 2 - 30, kDocH + 70, 300, nullptr); },
         false},
        {"TrimCanvas", [](EditFixture& f) { f.SelectRect(30, 20, 200, 150); },
         [](const TEditContext& c) { return TrimCanvasCommand(c, true, nullptr) != kUpdateNone; }, false},
        {"CombineInFolder", [](EditFixture& f) { f.SelectLayers({0, 2}); },
         [](const TEditContext& c) {
             CombineLayersInFolder(c);
             return true;
         },
         false},
        {"MergeFolder", FillFolder,
         [](const TEditContext& c) {
             MergeFolder(c);
             return true;
         },
         false},
        // Selections made from pixels or softened: every mask tile they
        // need, and a folder's rendering, had whole, or nothing changed.
        {"SelectFromLayerPixels32", [](EditFixture&) {},
         [](const TEditContext& c) {
             SelectFromLayerPixels(c, 0, kSelectFromBrightness, false);
             return true;
         }},
        {"SelectFromFolderPixels", FillFolder,
         [](const TEditContext& c) {
             SelectFromLayerPixels(c, 5, kSelectFromOpacity, false);
             return true;
         }},
        {"SelectGauss", SelectAcross,
         [](const TEditContext& c) {
             SelectGauss(c, 4);
             return true;
         }},
        {"SelectExtend", SelectAcross,
         [](const TEditContext& c) {
             SelectExtend(c, 6, false, nullptr);
             return true;
         }},
        {"SelectShrink", SelectAcross,
         [](const TEditContext& c) {
             SelectShrink(c, 6, false, nullptr);
             return true;
         }},
        // Round passes told a progress callback: memory running out in them
        // is no painter stopping them.
        {"SelectExtendRoundTold", SelectAcross,
         [](const TEditContext& c) {
             SelectExtend(c, 6, true, KeepGoing);
             return true;
         }},
        {"SelectShrinkRoundTold", SelectAcross,
         [](const TEditContext& c) {
             SelectShrink(c, 6, true, KeepGoing);
             return true;
         }},
        // Moves are built aside and swapped in, every moving layer or none.
        {"MoveLayer8", [](EditFixture& f) { f.doc->SetActiveLayer(1); },
         [](const TEditContext& c) {
             MoveLayersBy(c, 70, -35);
             return true;
         }},
        {"MoveLayersSelected", [](EditFixture& f) { f.SelectLayers({0, 1, 2, 3}); },
         [](const TEditContext& c) {
             MoveLayersBy(c, -40, 150);
             return true;
         }},
        {"AlignFolder", FillFolder,
         [](const TEditContext& c) {
             AlignLayers(c, 8);
             return true;
         }},
        // Reorders move no pixel: any allocation only. A dragged layer is
        // the active one, as its undo leaves it.
        {"MoveLayerTo", [](EditFixture& f) { f.doc->SetActiveLayer(0); },
         [](const TEditContext& c) {
             MoveLayerTo(c, 4, 0, 5);
             return true;
         },
         true, true, false},
        {"MoveSelectedLayersTo", [](EditFixture& f) { f.SelectLayers({0, 2}); },
         [](const TEditContext& c) {
             MoveSelectedLayersTo(c, 5, -1);
             return true;
         },
         true, true, false},
        {"CenterVectorObjects", AddFrameLayer,
         [](const TEditContext& c) { return CenterVectorObjects(c) != kUpdateNone; }, true, true, false},
        // An overlay drawn short is drawn again: only a refusal that throws
        // can make it fail.
        {"SetFrameBorder", FrameItemCurrent,
         [](const TEditContext& c) { return SetFrameBorder(c, 7, 0xff2040c0u); }, true, true, false},
        // Material items: the overlay drawn after the items change must not
        // leave the layer or its step short.
        {"RasterizeMaterials32", [](EditFixture& f) { MaterialsOn(f, 0); },
         [](const TEditContext& c) {
             RasterizeMaterials(c, "Merge Material");
             return true;
         }},
        {"RasterizeMaterials8", [](EditFixture& f) { MaterialsOn(f, 1); },
         [](const TEditContext& c) {
             RasterizeMaterials(c, "Merge Material");
             return true;
         }},
        {"DivideMaterialFrameAlongLine", [](EditFixture& f) { MaterialsOn(f, 0); },
         [](const TEditContext& c) { return DivideFramesAlongLine(c, 60, 0, 120, kDocH, false); }},
        {"DivideMaterialFrameGrid", [](EditFixture& f) { MaterialsOn(f, 0); },
         [](const TEditContext& c) { return DivideMaterialFrameGrid(c, 2, 3); }},
        {"DeleteMaterial",
         [](EditFixture& f) {
             MaterialsOn(f, 0);
             f.doc->GetLayer(0)->materials.items.SelectOnly(1);
         },
         [](const TEditContext& c) {
             DeleteMaterial(c);
             return true;
         }},
        {"TextObjectEdit", AddTextObjectLayer, EditTextObject},
        {"AddMaterial32",
         [](EditFixture& f) {
             MaterialsOn(f, 0);
             (void)Tone();
         },
         [](const TEditContext& c) { return AddMaterial(c, Tone(), 120, 90); }},
        {"AddMaterialKoma", [](EditFixture& f) { MaterialsOn(f, 0); },
         [](const TEditContext& c) { return AddMaterialKoma(c, 40, 50, 200, 120, 4, false); }},
        {"RaiseMaterial", [](EditFixture& f) { MaterialsOn(f, 0); },
         [](const TEditContext& c) {
             RaiseMaterial(c, "Upper");
             return true;
         }},
        {"ResetMaterialAngle",
         [](EditFixture& f) {
             MaterialsOn(f, 0);
             f.doc->GetLayer(0)->materials.items.SelectOnly(1);
         },
         [](const TEditContext& c) {
             ResetMaterial(c, true, true, "");
             return true;
         }},
    };
    return cases;
}

// A case swept over the allocations of one kind.
struct TSweepRun {
    const TSweepCase* command = nullptr;
    EAllocations refused = EAllocations::kChecked;
};

void PrintTo(const TSweepRun& r, std::ostream* os)
{
    *os << r.command->name;
}

std::vector<TSweepRun> Runs()
{
    std::vector<TSweepRun> runs;
    for (const TSweepCase& c : Cases()) {
        if (c.checkedAllocations)
            runs.push_back({&c, EAllocations::kChecked});
        if (c.anyAllocation)
            runs.push_back({&c, EAllocations::kAny});
    }
    return runs;
}

class WholeWriteSweep : public EditFixture, public ::testing::WithParamInterface<TSweepRun> {
public:
    // A fresh fixture readied for the case.
    void Fresh()
    {
        SetUp();
        GetParam().command->prepare(*this);
    }
};

TEST_P(WholeWriteSweep, FailsWithoutChangeOrSucceedsWhole)
{
    // Tile making runs on the calling thread, where allocations are refused.
    const TMultithreading serial(false);
    const TSweepCase& c = *GetParam().command;
    const EAllocations kind = GetParam().refused;

    Fresh();
    const TDocState before = StateOf(*doc);
    const int stepsBefore = history.count;
    bool cleanReported = false;
    const int used = CountAllocations([&] { cleanReported = c.run(context); }, kind);
    ASSERT_TRUE(cleanReported);
    const TDocState clean = StateOf(*doc);
    const int stepsClean = history.count;
    ASSERT_NE(clean, before) << "the command must change the document for the sweep to mean anything";
    ASSERT_GT(used, 0);
    // The whole run's step undoes it exactly, as every step a refused run
    // leaves must.
    if (c.stepChecked) {
        (void)UndoRedoWhole(*doc, history, 0);
        ASSERT_TRUE(StateOf(*doc) == before);
    }

    int failures = 0;
    for (int at = 0; at < used; ++at) {
        Fresh();
        bool reported = false;
        const TRefusedRun refused = RunRefusingOnly(at, [&] { reported = c.run(context); }, kind);
        const TDocState after = StateOf(*doc);
        if (refused.threw && after == clean && history.count == stepsClean) {
            // Memory ran out only once the whole result and its step were
            // in (in the notifications that follow): told, and sound.
            ++failures;
        } else if (!refused.threw && reported) {
            EXPECT_TRUE(after == clean) << c.name << ": allocation " << at << " of " << used
                                        << " refused, success reported with a result unlike the whole one";
            if (!c.stepChecked)
                continue;
            // The step it left must hold what the command changed.
            EXPECT_EQ(history.count, stepsClean) << c.name << ": allocation " << at;
            int kind = 0;
            bool complete = false;
            EXPECT_NE(UndoRedoStep(0, nullptr, doc.get(), nullptr, &history, &kind, &complete), 0)
                << c.name << ": allocation " << at;
            EXPECT_TRUE(complete && StateOf(*doc) == before)
                << c.name << ": allocation " << at << " refused, success reported with a step that cannot undo it";
        } else {
            ++failures;
            EXPECT_TRUE(after == before) << c.name << ": allocation " << at << " of " << used
                                         << " refused, failure reported with the document changed";
            EXPECT_EQ(history.count, stepsBefore) << c.name << ": allocation " << at << " left a step";
            EXPECT_FALSE(history.CanRedo()) << c.name << ": allocation " << at << " left a step to redo";
        }
    }
    // Some refusal must have made the command fail, or the sweep tested
    // nothing.
    EXPECT_GT(failures, 0) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Commands, WholeWriteSweep, ::testing::ValuesIn(Runs()),
                         [](const ::testing::TestParamInfo<TSweepRun>& info) {
                             return std::string(info.param.command->name) +
                                    (info.param.refused == EAllocations::kChecked ? "_CheckedAllocations"
                                                                                  : "_AnyAllocation");
                         });

} // namespace whole_write_sweep_test
} // namespace vorn::test
