// The material paste bar driven through its real buttons and the canvas
// window's pointer input: the pending paste follows drags and sliders, OK
// fills the layer exactly as the engine would for the same placement in one
// undo step, and Cancel, an unreadable material or another active window
// leave the document untouched.
#include "ui/canvas/widget_material_paste.h"

#include "engine/document/manga_document.h"
#include "engine/document/manga_layer.h"
#include "engine/edit/engine_context.h"
#include "engine/history/manga_history.h"
#include "engine/view/canvas_view.h"
#include "engine/view/material_paste.h"
#include "engine/view/tool_controller.h"
#include "ui/canvas/widget_child.h"
#include "ui/kit/spin_sliders.h"

#include "tests/support/layer_pixels.h"
#include "tests/support/paste_tile.h"

#include <QDialogButtonBox>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace material_paste_bar_test {

constexpr int kDocW = 120;
constexpr int kDocH = 80;

void prepare(WidgetChild &window) {
  ASSERT_TRUE(window.newDocument(kDocW, kDocH, 72, 2));
  window.resize(kDocW + 20, kDocH + 20);
  window.setReady(true);
  window.updateLayout();
}

class MaterialPasteBar : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    tilePath = vorn::test::SavePasteTile(dir);
    ASSERT_FALSE(tilePath.isEmpty());
    prepare(window);
    prepare(other);
    bar.activeWindow = [this] { return active; };
  }
  int steps(WidgetChild &w) { return w.editor().History()->count; }
  QPushButton *button(QDialogButtonBox::StandardButton which) {
    return bar.buttons->button(which);
  }

  QTemporaryDir dir;
  QString tilePath;
  WidgetChild window{nullptr};
  WidgetChild other{nullptr};
  WidgetChild *active = &window;
  WidgetMaterialPaste bar;
};

TEST_F(MaterialPasteBar, OkFillsLikeTheEngineForTheSamePlacementInOneUndoStep) {
  ASSERT_EQ(WidgetMaterialPaste::programBar(), &bar);
  const std::vector<std::uint32_t> before = vorn::test::ActiveLayerPixels(*window.document());
  bar.beginPaste(10.0, 12.0, tilePath, true);
  ASSERT_TRUE(bar.isPasting());
  EXPECT_EQ(bar.target(), &window);
  EXPECT_FALSE(bar.isHidden());
  EXPECT_TRUE(window.hasPendingMaterialPaste());
  EXPECT_FALSE(other.hasPendingMaterialPaste());

  // A move without a press does not shift the pattern; the drag does.
  QTest::mouseMove(&window, QPoint(40, 40));
  QTest::mousePress(&window, Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
  QTest::mouseMove(&window, QPoint(23, 21));
  QTest::mouseRelease(&window, Qt::LeftButton, Qt::NoModifier, QPoint(25, 22));
  bar.setRotationDegrees(400); // clamped
  EXPECT_EQ(bar.rotationDegrees(), 180);
  bar.setRotationDegrees(30);
  EXPECT_EQ(steps(window), 0);
  QTest::mouseClick(button(QDialogButtonBox::Ok), Qt::LeftButton);
  EXPECT_FALSE(bar.isPasting());
  EXPECT_TRUE(bar.isHidden());
  EXPECT_EQ(steps(window), 1);

  vorn::CMangaMaterialPaste reference(vorn::GetEngineContext()->settings.get());
  ASSERT_TRUE(reference.Load(tilePath.toStdWString(), true));
  vorn::CMangaView &view = *other.editor().View();
  ASSERT_TRUE(reference.Begin(view, 10.0, 12.0));
  reference.MoveBy(view, 5.0, 2.0, false);
  reference.SetRotation(view, 30.0 / 180.0 * 3.14159265358979323846, false);
  reference.Apply(other.editor().Tools()->EditContext());
  const std::vector<std::uint32_t> after = vorn::test::ActiveLayerPixels(*window.document());
  EXPECT_NE(after, before);
  EXPECT_EQ(after, vorn::test::ActiveLayerPixels(*other.document()));

  window.undo();
  EXPECT_EQ(vorn::test::ActiveLayerPixels(*window.document()), before);
}

TEST_F(MaterialPasteBar,
       CancelAnotherWindowOrAnUnreadableFileLeaveTheDocument) {
  const std::vector<std::uint32_t> before = vorn::test::ActiveLayerPixels(*window.document());
  // Cancel, after a slider change.
  bar.beginPaste(0.0, 0.0, tilePath, true);
  ASSERT_TRUE(bar.isPasting());
  bar.setRotationDegrees(45);
  QTest::mouseClick(button(QDialogButtonBox::Cancel), Qt::LeftButton);
  EXPECT_FALSE(bar.isPasting());
  EXPECT_TRUE(bar.isHidden());

  // Another window became active: its own input stays its own and the next
  // call reaching the bar drops the paste instead of filling anything.
  bar.beginPaste(0.0, 0.0, tilePath, false);
  ASSERT_TRUE(bar.isPasting());
  active = &other;
  EXPECT_FALSE(other.hasPendingMaterialPaste());
  QTest::mouseClick(button(QDialogButtonBox::Ok), Qt::LeftButton);
  EXPECT_FALSE(bar.isPasting());

  // A material that cannot be read leaves no target behind that would
  // swallow the window's pointer input under a hidden bar.
  active = &window;
  QFile broken(dir.filePath(QStringLiteral("broken.png")));
  ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
  broken.write("\x89PNG not really");
  broken.close();
  for (const QString &path :
       {broken.fileName(), dir.filePath(QStringLiteral("missing.png"))}) {
    bar.beginPaste(0.0, 0.0, path, true);
    EXPECT_FALSE(bar.isPasting()) << path.toStdString();
    EXPECT_EQ(bar.target(), nullptr);
    EXPECT_TRUE(bar.isHidden());
    EXPECT_FALSE(window.hasPendingMaterialPaste());
  }

  EXPECT_EQ(steps(window), 0);
  EXPECT_EQ(steps(other), 0);
  EXPECT_EQ(vorn::test::ActiveLayerPixels(*window.document()), before);
  EXPECT_EQ(vorn::test::ActiveLayerPixels(*other.document()), before);
}

TEST_F(MaterialPasteBar, TypedAngleAndZoomTurnAndScaleThePattern) {
  bar.show();
  bar.beginPaste(10.0, 12.0, tilePath, true);
  ASSERT_TRUE(bar.isPasting());
  // What a painter types into the two fields, finished with Return.
  for (const auto &[slider, text] :
       {std::pair{bar.mRot, QStringLiteral("45")},
        std::pair{bar.mZoom, QStringLiteral("150")}}) {
    slider->mText->setFocus();
    slider->mText->selectAll();
    QTest::keyClicks(slider->mText, text);
    QTest::keyClick(slider->mText, Qt::Key_Return);
  }
  EXPECT_EQ(bar.rotationDegrees(), 45);
  EXPECT_EQ(bar.mZoom->value(), 150);
  QTest::mouseClick(button(QDialogButtonBox::Ok), Qt::LeftButton);
  ASSERT_EQ(steps(window), 1);

  vorn::CMangaMaterialPaste reference(vorn::GetEngineContext()->settings.get());
  ASSERT_TRUE(reference.Load(tilePath.toStdWString(), true));
  vorn::CMangaView &view = *other.editor().View();
  ASSERT_TRUE(reference.Begin(view, 10.0, 12.0));
  reference.SetRotation(view, 45.0 / 180.0 * 3.14159265358979323846, false);
  reference.SetZoom(view, 1.5, false);
  reference.Apply(other.editor().Tools()->EditContext());
  EXPECT_EQ(vorn::test::ActiveLayerPixels(*window.document()), vorn::test::ActiveLayerPixels(*other.document()));

  // Without the typed values the fill differs: the fields really reached it.
  WidgetChild plain{nullptr};
  prepare(plain);
  vorn::CMangaMaterialPaste unturned(vorn::GetEngineContext()->settings.get());
  ASSERT_TRUE(unturned.Load(tilePath.toStdWString(), true));
  ASSERT_TRUE(unturned.Begin(*plain.editor().View(), 10.0, 12.0));
  unturned.Apply(plain.editor().Tools()->EditContext());
  EXPECT_NE(vorn::test::ActiveLayerPixels(*plain.document()), vorn::test::ActiveLayerPixels(*window.document()));
}

TEST_F(MaterialPasteBar, ASecondPasteDropsTheFirstAndResetsTheSliders) {
  bar.beginPaste(0.0, 0.0, tilePath, true);
  bar.setRotationDegrees(-90);
  bar.mZoom->setValue(150);
  bar.on_mZoom_valueChanged(150);
  ASSERT_TRUE(bar.isPasting());
  bar.beginPaste(5.0, 5.0, tilePath, true);
  EXPECT_TRUE(bar.isPasting());
  EXPECT_EQ(bar.rotationDegrees(), 0);
  EXPECT_EQ(bar.mZoom->value(), 100);
  bar.cancelPaste();
  EXPECT_EQ(steps(window), 0);
}

} // namespace material_paste_bar_test
