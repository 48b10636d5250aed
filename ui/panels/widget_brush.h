#pragma once
// The brush dock's content: the brush list above its bottom bar, and a
// target for files dragged in from outside (brush scripts, brush files, PNG
// images and native documents), each of which becomes a brush. The routines
// that turn a file into a brush live here too; the list's add commands use
// them. GUI thread only.
#include "ui/kit/widget_file_droppable_base.h"

#include "engine/brush/brush_info.h"

#include <QString>

class WidgetBrushList;
class WidgetBrushBottom;

class WidgetBrush : public WidgetFileDroppableBase {
    Q_OBJECT
public:
    explicit WidgetBrush(QWidget* parent = nullptr);
    ~WidgetBrush() override;

    QSize sizeHint() const override;
    bool acceptsDropData(const QMimeData* data) override;
    QString dropHintText() override;

    // Adds one script brush from a script file after a load test and a test
    // stroke, each within one second; true when a brush was appended. A
    // script that fails or runs too long is refused with a message and
    // leaves no file behind.
    bool addScriptBrushFile(const QString& path);

    // Copies into the bitmap or script folder under a name no other file
    // has; the bare new name (empty when nothing could be copied) and the
    // source's base name.
    QString copyBitmapBrushFile(const QString& source, QString* baseName) const;
    QString copyScriptBrushFile(const QString& source, QString* baseName) const;
    static void setupBitmapBrush(vorn::CBrushInfo& brush, const QString& fileName, const QString& name);
    static void setupScriptBrush(vorn::CBrushInfo& brush, const QString& fileName, const QString& name);

    // Turns dropped local files into brushes (the drop event's work).
    void addDroppedFiles(const QStringList& paths);

    WidgetBrushList* brushList = nullptr;
    WidgetBrushBottom* bottomBar = nullptr;
    bool hiddenByUser = false;
    bool ignoreVisibilityEvents = true;

public slots:
    void onUiPixelRatioChanged();

protected:
    void hideEvent(QHideEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
};
