#pragma once
// A stand-in for the main window as the widgets see it: it holds the
// settings and links a panel fills in and the change sets it subscribes to,
// answers with the document window a test sets, and records the refreshes and
// commands handed to it, so a dock is built and driven without a MainWindow.
#include "app/config_file.h"
#include "app/settings_folder.h"
#include "ui/kit/document_changes.h"
#include "ui/kit/window_links.h"
#include "ui/kit/window_services.h"

#include <QWidget>

#include <vector>

namespace testsupport {

class FakeWindowServices : public WindowServices {
public:
    // Registered as the window of the run for its lifetime.
    FakeWindowServices() { setWindowServices(this); }
    ~FakeWindowServices() override
    {
        if (windowServices() == this)
            setWindowServices(nullptr);
    }

    QWidget* windowWidget() override { return &widget; }
    DocumentWindow* currentChild() const override { return current; }
    QMdiArea* documentArea() const override { return nullptr; }
    bool isProcessing() const override { return false; }
    WindowLinks& panelLinks() override { return links; }
    DocumentChanges& documentChanges() override { return changes; }

    // Recorded, and published to the panels as the main window does.
    void updatePanels(int flags) override
    {
        panelUpdates.push_back(flags);
        changes.publish(DocumentChanges::fromEngineFlags(flags) | DocumentChanges::Command);
    }
    void updateUndoRedoButtons() override { ++undoButtonUpdates; }
    void updateStatusBar() override {}
    void onEditMenu() override {}

    void cancelPendingTransform() override {}
    bool applyPendingTransform() override { return false; }
    void hideTransformBars() override {}
    void refreshTransformBars() override {}
    void transformReleased() override {}
    void cancelMaterialPaste() override {}

    MainOptions& mainOptions() override { return options; }
    const SettingsPaths& settingsPaths() const override { return paths; }
    ConfigFile* configSettings() const override { return nullptr; }
    QString installationId() const override { return QString(); }
    void addRecentFile(const QString& path) override { recentFiles.push_back(path); }
    vorn::CAutoSaveController* autoSaveController() override { return nullptr; }
    std::vector<double>& brushSizeSteps() override { return brushSizes; }
    std::optional<bool> textBarAntiAlias() const override { return std::nullopt; }

    void runLayerCommand(LayerCommand command) override { layerCommands.push_back(command); }
    void editFrameProperties(DocumentWindow&) override {}
    void setPathTool() override {}
    void onPenTail(bool) override {}

    void beginFileDrag(QDropEvent*) override {}
    void moveFileDrag(QDropEvent*) override {}
    void endFileDrag() override {}
    void addDropOverlay(WidgetFileDroppableBase*) override { ++dropOverlays; }

    QWidget widget;
    DocumentWindow* current = nullptr;
    WindowLinks links;
    DocumentChanges changes;
    MainOptions options;
    SettingsPaths paths;
    std::vector<double> brushSizes;

    std::vector<int> panelUpdates;
    int undoButtonUpdates = 0;
    std::vector<QString> recentFiles;
    std::vector<LayerCommand> layerCommands;
    int dropOverlays = 0;
};

} // namespace testsupport
