#pragma once
// The material panel's preview: the selected material's preview picture
// over a checkerboard, repeated from the top-left corner for a tile and
// fitted for a tone or an item. A left press drags the material out of the
// panel, onto the canvas for instance; the library keeps it whatever the
// drop target does.
#include "ui/kit/vorn_image_view.h"

#include <QPersistentModelIndex>

#include <memory>

class MaterialItem;

class MaterialItemPreview : public PreparedVornImageView {
    Q_OBJECT
public:
    explicit MaterialItemPreview(QWidget* parent = nullptr);
    ~MaterialItemPreview() override;

    // The material shown; null for a folder, a kind root or nothing, and
    // once its row has left the library.
    MaterialItem* item() const;

public slots:
    // Shows the material of an index of a material model; anything else
    // (a folder, another model, an invalid index) clears the preview.
    void setMaterialItem(const QModelIndex& index);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    bool drawForeground(bool force) override;
    bool prepareSource(bool force) override;

private:
    void tileSource();
    void fitSource();

    // Held by index, so a material removed from the library is never
    // reached through a stale pointer.
    QPersistentModelIndex mIndex;
    // The library folder of the model mItem came from (ends in "/").
    QString mSettingsFolder;
    std::unique_ptr<vorn::CImage32> mOwnedSource;
};
