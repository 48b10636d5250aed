#pragma once
// A stand-in for the main window as the widgets see it: it holds the
// settings a panel takes and the change sets it subscribes to,
// answers with the document window a test sets, and records the refreshes and
// commands handed to it, so a dock is built and driven without a MainWindow.
#include "app/config_file.h"
#include "app/settings_folder.h"
#include "ui/kit/document_changes.h"
#include "ui/kit/window_services.h"

#include <QWidget>

#include <string>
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
    DocumentChanges& documentChanges() override { return changes; }

    // Recorded, and published to the panels as the main window does.
    void updatePanels(int flags) override
    {
        panelUpdates.push_back(flags);
        changes.publish(DocumentChanges::fromEngineFlags(flags) | DocumentChanges::Command);
    }
    void updateUndoRedoButtons() override { ++undoButtonUpdates; }
    void updateStatusBar() override {}
    void showStatusNotice(const QString& text) override { statusNotice = text; }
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

    DocumentWindow* openDocumentFile(const QString& path, bool) override
    {
        openedFiles.push_back(path);
        return nullptr;
    }
    void showOpenDialog() override { windowCommands.push_back("showOpenDialog"); }
    void snapStateChanged() override { windowCommands.push_back("snapStateChanged"); }
    void clearActiveLayer() override { windowCommands.push_back("clearActiveLayer"); }
    void addHalftoneLayer() override { windowCommands.push_back("addHalftoneLayer"); }
    void editFrameProperties(DocumentWindow&) override {}
    void setPathTool() override {}
    void onPenTail(bool) override {}

    void beginFileDrag(QDropEvent*) override {}
    void moveFileDrag(QDropEvent*) override {}
    void endFileDrag() override {}
    void addDropOverlay(WidgetFileDroppableBase*) override { ++dropOverlays; }

    QWidget widget;
    DocumentWindow* current = nullptr;
    DocumentChanges changes;
    MainOptions options;
    SettingsPaths paths;
    std::vector<double> brushSizes;

    std::vector<int> panelUpdates;
    int undoButtonUpdates = 0;
    std::vector<QString> recentFiles;
    QString statusNotice;
    std::vector<QString> openedFiles;
    // The window's commands asked for, by name, in order.
    std::vector<std::string> windowCommands;
    int dropOverlays = 0;
};

} // namespace testsupport
