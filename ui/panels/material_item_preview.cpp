/*
 * Loads the preview picture of a chosen material, lays it out for the base view and lets a left
 * press drag the material away. setMaterialItem stores the index and folder, points mSource at the
 * loaded picture and calls sourceChanged; prepareSource fills mPrepared and mPlacement from that
 * source. Drawing and dragging both look the material up again through the stored index.
 */
#include "ui/panels/material_item_preview.h"

#include "engine/image/material_images.h"
#include "engine/image/picture_file.h"
#include "ui/kit/material_item_model.h"

#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QPixmap>

MaterialItemPreview::MaterialItemPreview(QWidget* parent) : PreparedVornImageView(parent) {}

MaterialItemPreview::~MaterialItemPreview() = default;

MaterialItem* MaterialItemPreview::item() const
{
    // A persistent index turns invalid when its row is removed; its model is then null, the cast
    // fails and the result is null.
    const auto* model = qobject_cast<const MaterialItemModel*>(mIndex.model());
    return model && mIndex.isValid() ? model->materialItem(mIndex) : nullptr;
}

void MaterialItemPreview::setMaterialItem(const QModelIndex& index)
{
    const auto* model = qobject_cast<const MaterialItemModel*>(index.model());
    MaterialItem* material = model ? model->materialItem(index) : nullptr;
    mIndex = material ? QPersistentModelIndex(index) : QPersistentModelIndex();
    // Kept because mousePressEvent needs the folder again for the drag's icon.
    mSettingsFolder = model ? model->settingsFolder() : QString();

    std::unique_ptr<vorn::CImage32> picture;
    if (material) {
        picture = std::make_unique<vorn::CImage32>();
        // The library writes its previews as PNG whatever the material's suffix.
        const vorn::TPicture preview =
            vorn::ReadPictureAs(material->previewFilePath(mSettingsFolder), vorn::EPictureFormat::Png);
        // A failed read or conversion leaves the source null, but mIndex stays set, so the
        // material can still be dragged.
        if (preview.result != vorn::EPictureRead::Ok || !vorn::PictureToImage(preview.image, *picture))
            picture.reset();
    }
    // The old picture goes only after the view has let go of it.
    mSource = picture.get();
    // Moving the pointer leaves the image at the same address, so mSource stays valid.
    mOwnedSource = std::move(picture);
    sourceChanged();
}

bool MaterialItemPreview::drawForeground(bool)
{
    return true;
}

bool MaterialItemPreview::prepareSource(bool)
{
    const MaterialItem* material = item();
    if (material && material->kind() == vorn::kMaterialTile)
        tileSource();
    else
        fitSource();
    return true;
}

void MaterialItemPreview::fitSource()
{
    vorn::TRect fit;
    vorn::FitAspect(mSourceLayer.width, mSourceLayer.height, mSource->width, mSource->height, fit);
    // Only the fitted size is used, which keeps the picture in the top-left corner.
    mPlacement = vorn::TRect(0, 0, fit.width, fit.height);
    if (mPrepared.Resize(fit.width, fit.height))
        vorn::ScaleImage32Whole(mPrepared, *mSource, 1, nullptr);
}

void MaterialItemPreview::tileSource()
{
    mPlacement = vorn::TRect(0, 0, mSourceLayer.width, mSourceLayer.height);
    if (mPrepared.Resize(mSourceLayer.width, mSourceLayer.height))
        vorn::TileFill(mPrepared, *mSource);
}

void MaterialItemPreview::mousePressEvent(QMouseEvent* event)
{
    const MaterialItem* material = item();
    if (event->button() != Qt::LeftButton || !material)
        return;
    // Allocated on the heap because Qt deletes a QDrag itself after the drag; the drag in turn
    // owns its mime data.
    auto* drag = new QDrag(this);
    auto* data = new QMimeData;
    data->setData(QLatin1String(MaterialItemModel::materialMimeType), material->toByteArray());
    drag->setMimeData(data);
    drag->setPixmap(material->iconPixmap(mSettingsFolder));
    // A move as far as the drop target cares; the library keeps the
    // material whatever the target does with it.
    (void)drag->exec(Qt::MoveAction);
}
