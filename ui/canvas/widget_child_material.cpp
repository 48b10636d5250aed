// Placing a material from the material panel on the canvas window: item
// pictures become material items of the active layer at once, tiles and
// tones start a pending paste on the paste bar.
#include "ui/canvas/widget_child.h"

#include "app/app_context.h"
#include "app/interface_utils.h"
#include "app/update_flags.h"
#include "ui/kit/window_services.h"
#include "engine/document/manga_document.h"
#include "engine/document/manga_layer.h"
#include "engine/document/selection.h"
#include "engine/edit/material_commands.h"
#include "engine/image/picture_file.h"
#include "engine/support/interface_style.h"
#include "engine/view/canvas_view.h"
#include "engine/view/snap_overlay.h"
#include "engine/view/tool_controller.h"
#include "platform/wait_cursor.h"
#include "ui/kit/material_item_model.h"
#include "ui/kit/panel_drawing.h"
#include "ui/canvas/widget_material_paste.h"


#include <algorithm>
#include <iterator>

namespace {

constexpr int kKindTile = 1;
constexpr int kKindTone = 2;
constexpr int kKindItem = 3;

// The strip's buttons in the order the view's button slots take them.
constexpr const char* kStripIcons[] = {
    ":/images/material_op_rot.png",    ":/images/material_op_up.png",   ":/images/material_op_down.png",
    ":/images/material_op_delete.png", ":/images/material_op_prop.png",
};
constexpr int kStripButtonSide = 30;
constexpr int kHandleHitSize = 7;

} // namespace

void WidgetChild::onUiPixelRatioChanged() {
  const double scale = vorn::UiScale();
  const int side = std::max(1, static_cast<int>(kStripButtonSide * scale));
  vorn::CSnapOverlay &overlay = *canvasEditor.View()->snapOverlay;
  for (int slot = 0; slot < static_cast<int>(std::size(kStripIcons)); ++slot) {
    const QString path = pixelRatioImagePath(QString::fromLatin1(kStripIcons[slot]), scale);
    vorn::CImage32 icon;
    // A missing picture leaves that button blank rather than failing.
    if (vorn::ReadPictureImage(path, icon) != vorn::EPictureRead::Ok ||
        !vorn::RescaleIcon32(icon, side, side))
      continue;
    // Out of memory the button keeps its former icon, as with a missing
    // picture.
    (void)overlay.SetGuideImage(slot, icon);
  }
  canvasEditor.Tools()->handleTolerance = static_cast<int>(kHandleHitSize * scale);
}

void WidgetChild::addMaterial(int x, int y, const QByteArray &data) {
  // Placing an item records an undo step; a tone or tile paste leads to one.
  if (isBusy())
    return;
  MaterialItem item;
  // Drag bytes from another program may be anything.
  if (!item.fromByteArray(data))
    return;
  QString path = item.data(MaterialItem::PathOverrideRole).toString();
  if (path.isEmpty())
    path = item.folderPath(WidgetMaterialPaste::librarySettingsFolder()) +
           item.fileName();
  double docX = 0.0;
  double docY = 0.0;
  canvasEditor.View()->WidgetToDoc(x, y, docX, docY);
  const int kind = item.kind();
  if (kind == kKindItem) {
    vorn::CWaitCursorScope wait;
    vorn::CImage32 image(1, 1);
    if (vorn::ReadPictureImage(path, image) != vorn::EPictureRead::Ok)
      return;
    if (!vorn::AddMaterial(canvasEditor.Tools()->EditContext(), image,
                           static_cast<int>(docX), static_cast<int>(docY)))
      return;
    requestFullRepaint();
    if (mainWindow) {
      mainWindow->updatePanels(UpdateFlags::LAYER | UpdateFlags::NAVI_R);
      mainWindow->setPathTool();
    }
    return;
  }
  if (kind != kKindTile && kind != kKindTone)
    return;
  const vorn::CMangaLayer *layer =
      document() ? document()->ActiveLayer() : nullptr;
  WidgetMaterialPaste *bar = WidgetMaterialPaste::programBar();
  if (!layer || !layer->IsRaster() || !bar)
    return;
  // The paste records the layer's pixels where it lands: pixels a transform
  // holds lifted go back first, or its undo would bring their hole back.
  finishTransform(false);
  bar->beginPaste(docX, docY, path, kind == kKindTile);
}

void WidgetChild::selectionExtent(int &outWidth, int &outHeight) const {
  const vorn::CMangaDocument *doc = canvasEditor.Document();
  outWidth = doc ? doc->width : 0;
  outHeight = doc ? doc->height : 0;
  const vorn::CMangaSelection *selection =
      doc ? doc->CurrentSelectionMask() : nullptr;
  if (!selection)
    return;
  // The selected pixels themselves decide, not the tiles that hold them: a
  // mask of empty tiles selects nothing, and one compacted into fill values
  // still selects its area.
  const vorn::TRect box = selection->mask.ContentBounds();
  if (box.width > 0 && box.height > 0) {
    outWidth = box.width;
    outHeight = box.height;
  }
}
