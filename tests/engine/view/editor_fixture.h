#pragma once
// One canvas window's engine side for the editor and tool tests: an editor
// with a 32-bit document shown at zoom 1 in a view of the document's size
// (view pixels are document pixels), the shared tool state put back to a
// plain pen, and Qt events delivered the way the canvas window delivers
// them (keys also through the key-state filter the application installs).
#include "engine/brush/brush_types.h"
#include "engine/brush/current_tool.h"
#include "engine/brush/tool_settings.h"
#include "engine/document/engine_settings.h"
#include "engine/document/manga_document.h"
#include "engine/document/manga_layer.h"
#include "engine/document/material_list.h"
#include "engine/document/snap_settings.h"
#include "engine/document/vector_object.h"
#include "engine/edit/engine_context.h"
#include "engine/history/manga_history.h"
#include "engine/view/canvas_view.h"
#include "engine/view/editor.h"
#include "engine/view/keyboard_modes_qt.h"
#include "engine/view/pointer_route_qt.h"
#include "engine/view/stroke_tool.h"
#include "engine/view/tool_controller.h"
#include "engine/view/view_transform.h"
#include "platform/key_state.h"
#include "tests/support/plain_pen.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QObject>
#include <QTabletEvent>
#include <QTouchEvent>

#include <gtest/gtest.h>

#include <cstdint>

namespace vorn::test {

inline constexpr int kEditorDocW = 160;
inline constexpr int kEditorDocH = 128;

class EditorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        KeyStateService().Clear();
        CEngineContext* context = GetEngineContext();
        context->SetEditMode(0);
        context->SetDefaultPointerButton(0);
        CEngineSettings& settings = *context->settings;
        settings.selectPenMode = false;
        settings.selectPenErase = 0;
        settings.rightSpoit = false;
        settings.showBrushSize = false;
        // As the main window starts: no rulers over the picture.
        settings.showRulers = false;
        TSnapSettings& snap = *context->snap;
        snap.snapKind = 0;
        snap.editing = false;
        snap.curvePoints.Resize(0);
        snap.curveBackup.Resize(0);
        snap.curveClosed = false;
        snap.curveByCtrlDrag = false;
        snap.basePointX = snap.basePointY = -1.0;
        CToolSettings& tools = *context->tools;
        UsePlainPen(tools, 9.0);
        tools.ResetColors();
        tools.transparentColor = false;
        tools.usePressure = true;
        tools.penEraserActive = false;
        tools.huionTablet = false;
        tools.tabletCoordMode = false;
        tools.nativePenActive = false;
        tools.strokeShape = kStrokeFreehand;
        tools.strokeSpline = 1;
        tools.brushCorrection = 0;
        tools.taperActive = 0;
        GetCurrentTool()->Clear();
        editor_ = std::make_unique<CMangaEditor>();
        ASSERT_EQ(editor_->NewDocument32(kEditorDocW, kEditorDocH, 600), 600);
        editor_->ResizeView(kEditorDocW, kEditorDocH);
        editor_->Tools()->SetTabletState(&tablet_);
    }

    void TearDown() override { KeyStateService().Clear(); }

    CMangaEditor& Editor() { return *editor_; }
    CMangaToolController& Tools() { return *editor_->Tools(); }
    CMangaDocument& Document() { return *editor_->Document(); }
    CMangaView& View() { return *editor_->View(); }
    CMangaHistory& History() { return *editor_->History(); }
    CToolSettings& ToolSettings() { return *GetEngineContext()->tools; }
    CMangaLayer& Layer() { return *Document().ActiveLayer(); }

    int Mouse(QEvent::Type type, double x, double y, Qt::MouseButton button = Qt::LeftButton)
    {
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
        const QMouseEvent event(type, QPointF(x, y), type == QEvent::MouseMove ? Qt::NoButton : button, held,
                                Qt::NoModifier);
        return DeliverMouseEvent(Editor(), event, 1.0);
    }

    int Pen(QEvent::Type type, double x, double y, double pressure, bool eraser = false)
    {
        const QTabletEvent event(type, QPointF(x, y), QPointF(x, y), QTabletEvent::Stylus,
                                 eraser ? QTabletEvent::Eraser : QTabletEvent::Pen, pressure, 0, 0, 0.0, 0.0, 0,
                                 Qt::NoModifier, 1, type == QEvent::TabletMove ? Qt::NoButton : Qt::LeftButton,
                                 type == QEvent::TabletRelease ? Qt::NoButton : Qt::LeftButton);
        bool ended = false;
        return DeliverTabletEvent(Editor(), tablet_, event, ended);
    }

    int Touch(Qt::TouchPointState state, int id, double x, double y)
    {
        QTouchEvent::TouchPoint point(id);
        point.setState(state);
        point.setPos(QPointF(x, y));
        const QEvent::Type type = state == Qt::TouchPointPressed    ? QEvent::TouchBegin
                                  : state == Qt::TouchPointReleased ? QEvent::TouchEnd
                                                                    : QEvent::TouchUpdate;
        const QTouchEvent event(type, nullptr, Qt::NoModifier, state, {point});
        return DeliverTouchEvent(Editor(), event);
    }

    // A key as the application sees it: first the key-state filter, then
    // the canvas window's hand-over to its controller.
    // The event carries the modifiers held after it, as Qt's do.
    int Key(QEvent::Type type, int qtKey, bool autoRepeat = false)
    {
        const Qt::KeyboardModifier modifier = qtKey == Qt::Key_Shift     ? Qt::ShiftModifier
                                              : qtKey == Qt::Key_Control ? Qt::ControlModifier
                                              : qtKey == Qt::Key_Alt     ? Qt::AltModifier
                                                                         : Qt::NoModifier;
        if (type == QEvent::KeyPress)
            modifiers_ |= modifier;
        else
            modifiers_ &= ~Qt::KeyboardModifiers(modifier);
        QKeyEvent event(type, qtKey, modifiers_, QString(), autoRepeat);
        QObject target;
        CKeyStateFilter filter(KeyStateService());
        filter.eventFilter(&target, &event);
        return DeliverKeyEvent(Tools(), event);
    }
    int Press(int qtKey) { return Key(QEvent::KeyPress, qtKey); }
    int Release(int qtKey) { return Key(QEvent::KeyRelease, qtKey); }

    // The newest undo record.
    const THistoryRecord& LastRecord() const
    {
        const CMangaHistory& history = *editor_->History();
        return history.undo[CMangaHistory::Slot(history.writeIndex - 1)];
    }

    // A box frame over (x0, y0)-(x1, y1) on the active layer, made the
    // current item.
    void AddBoxFrame(double x0, double y0, double x1, double y1)
    {
        TMaterialState frame;
        frame.x0 = x0;
        frame.y0 = y0;
        frame.x1 = x1;
        frame.y1 = y1;
        Layer().materials.AddFrame(frame, true, true);
    }

    // A 3D scene object over `box` on a new vector layer; null (and a
    // failure) when it could not be made.
    CMangaVectorObject* AddSceneObject(const TRect& box)
    {
        int index = 0;
        CMangaLayer* vectors = Document().AddVectorLayer(&index, false);
        CMangaVectorObject* object = vectors ? vectors->objects.InsertNew(-1) : nullptr;
        EXPECT_NE(object, nullptr) << "no room for a vector layer and its object";
        if (!object)
            return nullptr;
        object->SetDocument(&Document());
        object->Make3D(L"scene");
        object->box = box;
        return object;
    }

    // A text layer above the bottom one whose 30 x 20 black block sits at
    // (40, 30); the bottom layer stays active.
    void AddTextBlock(CMangaLayer** textOut = nullptr, int* indexOut = nullptr)
    {
        int index = 0;
        CMangaLayer* text = Document().AddTextLayer(&index, false);
        if (textOut)
            *textOut = text;
        if (indexOut)
            *indexOut = index;
        ASSERT_NE(text, nullptr);
        ASSERT_TRUE(text->store32.Resize(30, 20));
        text->store32.FillRect(0, 0, 30, 20, 0xff000000u);
        text->tofsx = 40;
        text->tofsy = 30;
        Document().SetActiveLayer(0);
    }

    std::uint64_t LayerChecksum()
    {
        std::uint64_t h = 1469598103934665603ull;
        for (int y = 0; y < kEditorDocH; ++y)
            for (int x = 0; x < kEditorDocW; ++x)
                h = (h ^ Layer().store32.GetPixel(x, y)) * 1099511628211ull;
        return h;
    }

    int CountPaintedPixels()
    {
        int n = 0;
        for (int y = 0; y < kEditorDocH; ++y)
            for (int x = 0; x < kEditorDocW; ++x)
                n += (Layer().store32.GetPixel(x, y) >> 24) != 0 ? 1 : 0;
        return n;
    }

    TTabletState tablet_;
    Qt::KeyboardModifiers modifiers_ = Qt::NoModifier;
    std::unique_ptr<CMangaEditor> editor_;
};

// A square grid in document pixels shown while this lives; every engine
// setting is put back afterwards.
class TPixelGridShown {
public:
    TPixelGridShown(int spacing, int subdivisions) : settings_(*GetEngineContext()->settings), kept_(settings_)
    {
        settings_.showGrid = true;
        settings_.gridUnit = 0;
        settings_.gridPixelX = settings_.gridPixelY = spacing;
        settings_.gridSub = subdivisions;
    }
    ~TPixelGridShown() { settings_ = kept_; }
    TPixelGridShown(const TPixelGridShown&) = delete;
    TPixelGridShown& operator=(const TPixelGridShown&) = delete;

private:
    CEngineSettings& settings_;
    const CEngineSettings kept_;
};

} // namespace vorn::test
