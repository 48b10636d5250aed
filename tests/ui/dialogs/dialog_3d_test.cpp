// The 3D tool window on a document made here: edits stay in the window's
// copy until "Ok", which records one undo step; closing with changes asks;
// new objects are named by the scene's counters; the wheel zooms only in
// camera mode; the tool actions, status line, property editor, object list
// and Ground. One picture of the window is kept in build/artifacts.
#include "support/artifacts.h"
#include "modal_driver.h"

#include "engine/document/manga_document.h"
#include "engine/document/vector_object.h"
#include "engine/document/vector_object_list.h"
#include "engine/history/manga_history.h"
#include "engine/scene3d/scene3d.h"
#include "tests/engine/document/document_fixture.h"
#include "ui/dialogs/dialog_3d.h"
#include "ui/dialogs/widget_3d.h"
#include "ui/dialogs/widget_3d_panel.h"
#include "ui/dialogs/widget_3d_panel_prop.h"

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QTest>
#include <QWheelEvent>

#include <cmath>

namespace dialog_3d_test {

using vorn::C3DObject;
using vorn::C3DScene;

// The fixture builds a two-layer document with one 3D object and drives the window that
// openDialog3D() returns. That window outlives a single test, so whatever one test leaves switched
// on in it is there for the next, and TearDown has to undo it.
class Dialog3DTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        vorn::test::BuildLayers(doc, {{vorn::kLayer32bpp, 1, -1}, {vorn::kLayerVector, 2, -1}}, 800, 600);
        // This blue is what the picture test at the end looks for when the merged canvas shows
        // through the viewport.
        doc.GetLayer(0)->store32.FillRect(0, 0, 800, 600, 0xff3060c0u);
        doc.GetLayer(0)->RebuildLevels();
        doc.SetActiveLayer(1);
        object = doc.GetLayer(1)->objects.AppendNew();
        object->SetDocument(&doc);
        object->Make3D(L"3D");
        // The default scene holds two objects, the stage at index 0 and a box at index 1. The
        // counts and indexes in the tests below are worked out from that.
        object->scene->BuildDefault();
        object->box = vorn::TRect(80, 60, 640, 480);
        // Cleared after the setup so that the step counts checked by the tests start from zero.
        history.Clear();
        dialog = openDialog3D();
    }
    void TearDown() override
    {
        // Hiding also puts the tool back to Select, so the next test starts from the same tool.
        // Merge survives a hide and has to be switched off separately.
        if (dialog->isVisible())
            dialog->hide();
        dialog->mergeAction()->setChecked(false);
    }
    // The window shown on the object, as the layer command would.
    void Open()
    {
        // Loading comes before showing and fills the window's own scene. A test that wants
        // something different in the starting scene must therefore change the object before it
        // calls Open().
        dialog->loadObject(*object);
        dialog->resize(900, 520);
        dialog->show();
        // A failed ASSERT in a helper returns from the helper alone, so the failure is recorded
        // here but the calling test runs on.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    }
    Widget3D& Viewport() { return *dialog->viewport(); }
    // This is the window's copy of the scene. Changes made through it do not show in object->scene
    // until Ok.
    C3DScene& Working() { return Viewport().scene; }
    // Sends one wheel event with the given angle delta, where 120 is one notch of an ordinary
    // wheel. sendEvent() delivers it before returning, so the result can be checked on the next
    // line.
    void Wheel(int delta)
    {
        QWheelEvent e(QPointF(50, 50), QPointF(50, 50), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(&Viewport(), &e);
    }

    vorn::CMangaDocument doc{nullptr, nullptr};
    vorn::CMangaHistory history;
    // Points into the document's vector layer, so it stays usable for as long as doc keeps that
    // object.
    vorn::CMangaVectorObject* object = nullptr;
    Dialog3D* dialog = nullptr;
};

TEST_F(Dialog3DTest, OkStoresTheCopyAsOneUndoStep)
{
    doc.modified = 0;
    // The answer has to be queued before editLayerScene3D(), because that call blocks until the
    // window is closed. The lambda then runs while the window is open.
    test::answerNextModal<Dialog3D>([](Dialog3D* d) {
        d->panel()->addBoxAction()->trigger();
        d->panel()->addPlaneAction()->trigger();
        // The default stage and box plus the two additions make 4. Going through openDialog3D()
        // also checks that it hands back the window already open and not a second one.
        EXPECT_EQ(openDialog3D()->viewport()->scene.Count(), 4);
        QTest::mouseClick(d->panel()->okButton(), Qt::LeftButton);
    });
    ASSERT_TRUE(editLayerScene3D(doc, history, 1));
    EXPECT_EQ(history.count, 1);
    // writeIndex is the place of the next step, so the newest step lies one before it, and Slot()
    // turns that into an index of the undo array.
    EXPECT_EQ(history.undo[vorn::CMangaHistory::Slot(history.writeIndex - 1)].name, "Vector(3D)");
    ASSERT_EQ(object->scene->Count(), 4);
    EXPECT_EQ(object->scene->Get(3)->name, L"Plane1");
    // modified was set to 0 before the edit, so a nonzero value here comes from Ok.
    EXPECT_NE(doc.modified, 0);

    // Leaving with "Ok" without an edit still records a step.
    test::answerNextModal<Dialog3D>([](Dialog3D* d) { d->onButtonOk(false); });
    ASSERT_TRUE(editLayerScene3D(doc, history, 1));
    EXPECT_EQ(history.count, 2);
}

TEST_F(Dialog3DTest, RejectedEditsNeverReachTheLayer)
{
    test::answerNextModal<Dialog3D>([](Dialog3D* d) {
        d->panel()->addBoxAction()->trigger();
        // Written straight into the copy's box. If the copy shared its objects with the layer, the
        // px check after the reject would find 77 and not 0.
        d->viewport()->scene.Get(1)->px = 77;
        d->reject();
    });
    EXPECT_FALSE(editLayerScene3D(doc, history, 1));
    EXPECT_EQ(history.count, 0);
    EXPECT_EQ(object->scene->Count(), 2);
    EXPECT_EQ(object->scene->Get(1)->px, 0.0);
    // No answer is queued for this call, so it has to return false without opening a window; an
    // open one would wait here with nobody to close it.
    EXPECT_FALSE(editLayerScene3D(doc, history, 0)) << "not a 3D layer";
}

TEST_F(Dialog3DTest, ClosingWithChangesAsksFirst)
{
    // Set inside the message box callback and checked at the end, since expectations in a callback
    // that never ran could not fail.
    bool asked = false;
    test::answerNextModal<Dialog3D>([&asked](Dialog3D* d) {
        d->panel()->addBoxAction()->trigger();
        // Queued from inside the first callback because close() opens the question itself and does
        // not return until the question is answered.
        test::answerNextModal<QMessageBox>([&asked](QMessageBox* box) {
            asked = true;
            EXPECT_EQ(box->text(), QStringLiteral("Close without applying updates?"));
            box->button(QMessageBox::Cancel)->click();
        });
        d->close();
        EXPECT_TRUE(d->isVisible()) << "Cancel keeps the window and its edits";
        // Stage, default box and the added box: the refused close has not thrown the edit away.
        EXPECT_EQ(d->viewport()->scene.Count(), 3);
        // The second close asks again. Ok here means closing without applying, so
        // editLayerScene3D() still returns false.
        test::answerNextModal<QMessageBox>([](QMessageBox* box) { box->button(QMessageBox::Ok)->click(); });
        d->close();
    });
    EXPECT_FALSE(editLayerScene3D(doc, history, 1));
    EXPECT_TRUE(asked);
    EXPECT_EQ(object->scene->Count(), 2) << "the layer is unchanged";
    EXPECT_EQ(history.count, 0);

    // Without changes the window closes at once.
    test::answerNextModal<Dialog3D>([](Dialog3D* d) { d->close(); });
    EXPECT_FALSE(editLayerScene3D(doc, history, 1));
}

TEST_F(Dialog3DTest, NewObjectsAreNamedByTheScenesCounters)
{
    // Reset before Open(), because the window's copy takes the counters along with the objects.
    // The default box then does not count, and the first box added is Box1.
    object->scene->ResetCounters();
    Open();
    Widget3DPanel& panel = *dialog->panel();
    for (int i = 0; i < 3; ++i)
        panel.addBoxAction()->trigger();
    EXPECT_EQ(Working().GetCurrent()->name, L"Box3");
    // The three new boxes follow the stage and the default box, so Box1 is at index 2 and Box3 at
    // index 4.
    EXPECT_EQ(Working().Get(2)->name, L"Box1");
    // Deletes Box3, the current object. The counter stays at 3, which makes the next box Box4
    // although the name Box3 is free again.
    panel.deleteAction()->trigger();
    panel.addBoxAction()->trigger();
    EXPECT_EQ(Working().GetCurrent()->name, L"Box4") << "a name is not reused";
    panel.addPlaneAction()->trigger();
    EXPECT_EQ(Working().GetCurrent()->name, L"Plane1");
    panel.addCameraAction()->trigger();
    // The scene had no camera until now, so this one becomes the default, and the second camera
    // leaves that as it is.
    EXPECT_TRUE(Working().GetCurrent()->camera.defaultCamera) << "the first camera is the default";
    panel.addCameraAction()->trigger();
    EXPECT_EQ(Working().GetCurrent()->name, L"Camera2");
    EXPECT_FALSE(Working().GetCurrent()->camera.defaultCamera);
    panel.duplicateAction()->trigger();
    EXPECT_EQ(Working().GetCurrent()->name, L"Camera2") << "a copy keeps the name";
    EXPECT_TRUE(Viewport().controller->modified);

    // Selecting directly on the scene does not tell the panel, so its actions must be refreshed by
    // hand before their state is read.
    Working().SelectOnly(0);
    panel.updateActions();
    EXPECT_FALSE(panel.duplicateAction()->isEnabled()) << "the stage";
    EXPECT_FALSE(panel.deleteAction()->isEnabled());
    EXPECT_TRUE(panel.addBoxAction()->isEnabled());
    const int count = Working().Count();
    // Qt ignores trigger() on a disabled action, so the stage cannot be deleted this way and the
    // count stays.
    panel.deleteAction()->trigger();
    EXPECT_EQ(Working().Count(), count);
}

TEST_F(Dialog3DTest, WheelZoomsOnlyInCameraMode)
{
    Open();
    const double start = Viewport().view.distance;
    Wheel(120);
    EXPECT_EQ(Viewport().view.distance, start) << "select mode";
    dialog->cameraAction()->trigger();
    // Toward the user (negative) one step nearer, else one step farther;
    // at most one step per event, half notches add up.
    struct TCase {
        std::vector<int> deltas;
        int steps;
    } cases[] = {{{-120}, -1}, {{120}, 1}, {{60, 60}, 1}, {{360}, 1}, {{60}, 0}, {{-60, -100}, -1}};
    for (const TCase& c : cases) {
        // The accumulator is static and keeps part notches between events. Without the reset, the
        // half notch left by the {60} case would count towards the case after it.
        Widget3D::wheelAccumulator = 0;
        const double before = Viewport().view.distance;
        for (int d : c.deltas)
            Wheel(d);
        // One step is sized by the distance before it. For {60, 60} the first event falls short of
        // 120 and does nothing, and the second completes the notch. {360} is three notches in one
        // event but still moves one step. Since no case expects more than one step, the starting
        // distance is enough to work out the result.
        EXPECT_DOUBLE_EQ(Viewport().view.distance - before, c.steps * vorn::ZoomStep(before)) << c.deltas.front();
    }
}

TEST_F(Dialog3DTest, ToolActionsStatusAndCursor)
{
    Open();
    EXPECT_TRUE(dialog->selectAction()->isChecked());
    EXPECT_EQ(dialog->statusLine()->text(), QStringLiteral("Click to select an active object"));
    dialog->moveAction()->trigger();
    EXPECT_EQ(Viewport().controller->toolMode, vorn::k3DToolMove);
    EXPECT_FALSE(dialog->selectAction()->isChecked());
    // Choosing a tool leaves the cursor alone; the shape changes when updateCursor() next runs.
    EXPECT_EQ(Viewport().cursor().shape(), Qt::ArrowCursor);
    Viewport().updateCursor();
    EXPECT_EQ(Viewport().cursor().shape(), Qt::SizeAllCursor);
    // With the stage selected the move tool has nothing it may move, which both the status text
    // and the cursor have to show.
    Working().SelectOnly(0);
    dialog->updateStatusText();
    EXPECT_EQ(dialog->statusLine()->text(), QStringLiteral("Stage cannot be controlled"));
    Viewport().updateCursor();
    EXPECT_EQ(Viewport().cursor().shape(), Qt::ForbiddenCursor);

    // Camera mode disables the tool actions and puts the controller on Select, but Move stays
    // checked. That check mark is what the second trigger uses to bring the tool back.
    dialog->cameraAction()->trigger();
    EXPECT_FALSE(dialog->selectAction()->isEnabled());
    EXPECT_FALSE(dialog->moveAction()->isEnabled());
    EXPECT_EQ(Viewport().controller->toolMode, vorn::k3DToolSelect);
    EXPECT_TRUE(Viewport().controller->cameraMode);
    // Compares the first 21 characters, so the rest of the hint can change without breaking the
    // test.
    EXPECT_EQ(dialog->statusLine()->text().left(21), QStringLiteral("Drag to rotate a came"));
    Viewport().updateCursor();
    EXPECT_EQ(Viewport().cursor().shape(), Qt::OpenHandCursor);
    dialog->cameraAction()->trigger();
    EXPECT_TRUE(dialog->moveAction()->isEnabled());
    EXPECT_EQ(Viewport().controller->toolMode, vorn::k3DToolMove) << "back to the checked tool";

    dialog->rotateAction()->trigger();
    EXPECT_EQ(Viewport().controller->toolMode, vorn::k3DToolRotate);
    // Hiding the window resets both the actions and the controller, and the two must agree
    // afterwards.
    dialog->hide();
    EXPECT_TRUE(dialog->selectAction()->isChecked());
    EXPECT_FALSE(dialog->rotateAction()->isChecked());
    EXPECT_EQ(Viewport().controller->toolMode, vorn::k3DToolSelect);
}

TEST_F(Dialog3DTest, PressesReachTheController)
{
    Open();
    QTest::mousePress(&Viewport(), Qt::RightButton, Qt::NoModifier, QPoint(10, 10));
    // The viewport has its own button codes, 2 for right and 1 for middle, which are not Qt's flag
    // values. They are read between press and release, while the button is down.
    EXPECT_EQ(Viewport().buttonCode, 2);
    QTest::mouseRelease(&Viewport(), Qt::RightButton, Qt::NoModifier, QPoint(10, 10));
    QTest::mousePress(&Viewport(), Qt::MiddleButton, Qt::NoModifier, QPoint(10, 10));
    EXPECT_EQ(Viewport().buttonCode, 1);
    QTest::mouseRelease(&Viewport(), Qt::MiddleButton, Qt::NoModifier, QPoint(10, 10));
    EXPECT_EQ(Working().CurrentIndex(), 0) << "a click on empty space picks the stage";
    EXPECT_FALSE(Viewport().pressed);
}

TEST_F(Dialog3DTest, PropertyEditorFollowsTheCurrentObject)
{
    Open();
    Widget3DPanelProp& prop = *dialog->panel()->propEditor();
    // The scene does not report a direct selection to the editor, so each SelectOnly() in this
    // test is followed by updateFromObject().
    Working().SelectOnly(1);
    prop.updateFromObject();
    EXPECT_TRUE(prop.isRowShown(1)) << "Y for a box";
    // The default box has equal sides, so there is no longer side to divide and the field is off.
    // Typing 150 for X below makes the sides differ and turns it on.
    EXPECT_FALSE(prop.longSpin()->isEnabled()) << "a cube";
    EXPECT_EQ(prop.longSpin()->value(), 1);
    // Selecting the old text first makes the typed digits replace it instead of being added to it.
    prop.sizeEdit(0)->selectAll();
    QTest::keyClicks(prop.sizeEdit(0), QStringLiteral("150"));
    EXPECT_TRUE(prop.longSpin()->isEnabled());
    EXPECT_DOUBLE_EQ(Working().Get(1)->box.x, 150);
    EXPECT_TRUE(Viewport().controller->modified);
    prop.sizeEdit(1)->setText(QStringLiteral("abc"));
    // Qt does not treat setText() as typing and sends no textEdited for it, so the handler is
    // called directly.
    prop.onEditControl();
    EXPECT_EQ(Working().Get(1)->box.y, 0.0) << "not a number reads as 0";

    Working().SelectOnly(0);
    prop.updateFromObject();
    EXPECT_FALSE(prop.isRowShown(1)) << "no Y for a plane";
    EXPECT_TRUE(prop.longSpin()->isEnabled()) << "364 x 273";

    dialog->panel()->addCameraAction()->trigger();
    C3DObject& camera = *Working().GetCurrent();
    // The slider holds whole degrees and drops the fraction, so 45.9 gives 45 and not 46, while
    // the label keeps the exact value.
    camera.camera.angle = 45.9;
    prop.updateFromObject();
    EXPECT_TRUE(prop.isRowShown(5));
    EXPECT_FALSE(prop.isRowShown(0));
    EXPECT_EQ(prop.fovSlider()->value(), 45);
    EXPECT_EQ(prop.fovValue()->text(), QStringLiteral("45.9 deg"));
    EXPECT_FALSE(prop.defaultCheck()->isEnabled()) << "the default camera's box";
    // Moving the slider changes the view's angle and enables the update button. The click on that
    // button is what has to leave 60 in the camera object, after which there is nothing more to
    // apply and the button goes off.
    prop.fovSlider()->setValue(60);
    EXPECT_EQ(prop.fovValue()->text(), QStringLiteral("60 deg"));
    EXPECT_EQ(Viewport().view.angle, 60.0);
    EXPECT_TRUE(prop.updateButton()->isEnabled());
    QTest::mouseClick(prop.updateButton(), Qt::LeftButton);
    EXPECT_EQ(camera.camera.angle, 60.0);
    EXPECT_TRUE(camera.camera.defaultCamera);
    EXPECT_FALSE(prop.updateButton()->isEnabled());

    // A roof and a stairway have no editable properties here. Each becomes the current object when
    // added, so a row left over from the camera would show up as a failure.
    for (const int kind : {vorn::k3DRoof, vorn::k3DStairway}) {
        C3DObject* o = kind == vorn::k3DRoof ? Working().AddRoof(0xff000000u) : Working().AddStairway(0xff000000u);
        ASSERT_NE(o, nullptr);
        prop.updateFromObject();
        for (int row = 0; row < 8; ++row)
            EXPECT_FALSE(prop.isRowShown(row)) << "kind " << kind << " row " << row;
    }
}

TEST_F(Dialog3DTest, GroundAndTheObjectList)
{
    Open();
    C3DObject& box = *Working().Get(1);
    // Put below the ground on purpose, so that Ground has something to correct: py goes from -30
    // to 0.
    box.py = -30;
    Working().SelectOnly(1);
    dialog->groundAction()->trigger();
    EXPECT_DOUBLE_EQ(box.py, 0.0);
    Working().SelectOnly(0);
    Working().Get(0)->py = 5;
    dialog->groundAction()->trigger();
    EXPECT_EQ(Working().Get(0)->py, 5.0) << "the stage is not grounded";

    // The top row lists the last object; its visibility box toggles it.
    Widget3DPanelList& list = *dialog->panel()->list();
    // A fixed size keeps the click points below on known rows. With two objects, y 20 falls on the
    // top row and y 60 on the bottom one; x 8 hits the visibility box and x 60 the row itself.
    list.resize(200, 200);
    QTest::mouseClick(&list, Qt::LeftButton, Qt::NoModifier, QPoint(60, 20));
    EXPECT_EQ(Working().CurrentIndex(), 1);
    QTest::mouseClick(&list, Qt::LeftButton, Qt::NoModifier, QPoint(8, 20));
    EXPECT_FALSE(Working().Get(1)->visible);
    QTest::mouseClick(&list, Qt::LeftButton, Qt::NoModifier, QPoint(60, 60));
    EXPECT_EQ(Working().CurrentIndex(), 0);
    // A drag from the bottom row to the top row moves the stage up.
    QTest::mousePress(&list, Qt::LeftButton, Qt::NoModifier, QPoint(60, 60));
    // The order stage, box becomes box, stage. From here on index 1 is the stage, and the
    // selection has moved with it.
    QTest::mouseRelease(&list, Qt::LeftButton, Qt::NoModifier, QPoint(60, 15));
    EXPECT_TRUE(Working().Get(1)->IsStage());
    EXPECT_EQ(Working().CurrentIndex(), 1);

    // A double click on a row renames its object; Cancel keeps the name.
    test::answerNextModal<Dialog3DProp>([](Dialog3DProp* d) {
        EXPECT_EQ(d->name(), QStringLiteral("Stage"));
        d->setName(QStringLiteral("Floor"));
        d->accept();
    });
    QTest::mouseDClick(&list, Qt::LeftButton, Qt::NoModifier, QPoint(60, 15));
    EXPECT_EQ(Working().Get(1)->name, L"Floor");
    test::answerNextModal<Dialog3DProp>([](Dialog3DProp* d) {
        d->setName(QStringLiteral("Other"));
        d->reject();
    });
    QTest::mouseDClick(&list, Qt::LeftButton, Qt::NoModifier, QPoint(60, 15));
    EXPECT_EQ(Working().Get(1)->name, L"Floor");
}

TEST_F(Dialog3DTest, GeometryMergeAndToolsAcrossOpenings)
{
    Open();
    dialog->move(40, 30);
    dialog->resize(1000, 560);
    // Read back and not taken from the numbers above, because the window system may place or size
    // the window differently from what was asked.
    const QPoint at = dialog->pos();
    const QSize size = dialog->size();
    dialog->mergeAction()->setChecked(true);
    dialog->moveAction()->trigger();
    dialog->hide();
    // The next opening, whatever size was asked for before it, shows the
    // window where and as large as it was last closed.
    dialog->loadObject(*object);
    // A size that differs from the remembered one, so the check below fails if showing the window
    // does not restore it.
    dialog->resize(300, 200);
    dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    EXPECT_EQ(dialog->pos(), at);
    EXPECT_EQ(dialog->size(), size);
    EXPECT_TRUE(dialog->mergeAction()->isChecked()) << "Merge carries over";
    EXPECT_TRUE(dialog->selectAction()->isChecked()) << "the tools start at Select";
    EXPECT_FALSE(Viewport().controller->modified);
}

TEST_F(Dialog3DTest, FullSceneAndTheListWheel)
{
    Open();
    Widget3DPanel& panel = *dialog->panel();
    // Boxes are added straight to the scene until it is full. The ASSERT ends the loop if an
    // addition is refused before the limit.
    while (Working().Count() < vorn::k3DMaxObjects)
        ASSERT_NE(Working().AddBox(0xff000000u), nullptr);
    panel.updateActions();
    EXPECT_FALSE(panel.addBoxAction()->isEnabled());
    EXPECT_FALSE(panel.addPlaneAction()->isEnabled());
    EXPECT_FALSE(panel.addCameraAction()->isEnabled());
    EXPECT_FALSE(panel.duplicateAction()->isEnabled());
    EXPECT_TRUE(panel.deleteAction()->isEnabled());
    panel.addBoxAction()->trigger();
    EXPECT_EQ(Working().Count(), vorn::k3DMaxObjects);

    // Camera mode is on so that a wheel event passed on from the list to the viewport would be
    // seen as a changed distance.
    dialog->cameraAction()->trigger();
    Widget3DPanelList& list = *panel.list();
    list.resize(200, 200);
    list.listView.Resize(180, 200);
    const double distance = Viewport().view.distance;
    const int scroll = list.scrollBar()->value();
    // Two notches towards the user over the list, which must neither scroll the list nor zoom the
    // view.
    QWheelEvent e(QPointF(50, 50), QPointF(50, 50), QPoint(), QPoint(0, -240), Qt::NoButton, Qt::NoModifier,
                  Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(&list, &e);
    EXPECT_EQ(list.scrollBar()->value(), scroll);
    EXPECT_EQ(Viewport().view.distance, distance);
}

TEST_F(Dialog3DTest, OnlyOneDefaultCamera)
{
    Open();
    Widget3DPanelProp& prop = *dialog->panel()->propEditor();
    dialog->panel()->addCameraAction()->trigger();
    dialog->panel()->addCameraAction()->trigger();
    EXPECT_TRUE(prop.defaultCheck()->isEnabled()) << "the second camera may become the default";
    // The two cameras are at index 2 and 3, and the second is current. Making it the default must
    // clear the flag on the first, so that one default camera remains.
    QTest::mouseClick(prop.defaultCheck(), Qt::LeftButton);
    EXPECT_TRUE(Working().Get(3)->camera.defaultCamera);
    EXPECT_FALSE(Working().Get(2)->camera.defaultCamera);
    EXPECT_FALSE(prop.defaultCheck()->isEnabled()) << "set, not cleared, by the box";
}

TEST_F(Dialog3DTest, PictureOfABoxAndAPlaneInPerspective)
{
    // Added to the layer's object before Open(), so the window receives the plane together with
    // the default scene.
    C3DObject& plane = *object->scene->AddPlane(0xff2060ffu);
    plane.SetPlane(160, 120, 1, 1);
    plane.px = -150;
    plane.pz = -60;
    plane.py = 40;
    plane.divlong = 4;
    plane.divshort = 3;
    object->scene->SelectOnly(1);
    object->view3d.ry = 0.45;
    Open();
    dialog->mergeAction()->setChecked(true);
    // setChecked() does not emit triggered, so the handler is also run directly to be sure the
    // canvas is merged into the view.
    dialog->onActionMerge(true);
    dialog->rotateAction()->trigger();
    // Lets pending paint events run before a pixel of the display is read.
    QCoreApplication::processEvents();
    // The merged canvas (blue) shows through behind the guides.
    const vorn::TRect scene = Viewport().controller->SceneRect();
    // Three pixels in from the corner of the scene area, away from the box and the plane. The mask
    // drops alpha and compares the colour alone with the layer's fill.
    EXPECT_EQ(Viewport().controller->display.GetPixel(scene.x + 3, scene.y + 3) & 0xffffffu, 0x3060c0u);
    const QString folder = test_support::artifactsFolder();
    const QImage picture = dialog->grab().toImage();
    EXPECT_GT(picture.width(), 600);
    EXPECT_TRUE(picture.save(folder + QStringLiteral("/dialog_3d.png")));
}

} // namespace dialog_3d_test
