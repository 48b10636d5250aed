#pragma once
// The brush-script editor: a tool window in which the user writes, loads and
// tries out the Lua text of a script brush. It runs the script on a sample
// stroke in its test canvas after every Execute and every parameter change,
// shows the run time or the script's error under the text, and saves the
// text as a brush-script file. It never changes a brush of the brush list.
//
// One instance per process, made on first use. The text lives between uses
// and between runs of the program in the work file "_bs_editor.tmp" of the
// brush-script folder; the test brush runs that file.
#include "engine/brush/brush_info.h"
#include "ui/kit/brush_preview_redraw.h"

#include <QDialog>

#include <functional>

class CodeEditor;
class HighlighterBS;
class QAction;
class QLabel;
class QPushButton;
class WidgetBS;
class WidgetBSParam;

class DialogBS : public QDialog {
    Q_OBJECT
public:
    static constexpr int kDefaultScript = 999;
    static constexpr int kSampleCount = 4;

    explicit DialogBS(QWidget* parent = nullptr);
    QSize sizeHint() const override;

    // The single instance, null until the first open.
    static DialogBS* instance;
    // The brush that Import reads: the engine's current brush (the eraser
    // record while the eraser is on) until the brush panel installs its
    // own selection here.
    static std::function<const vorn::CBrushInfo*()> currentBrush;

    // Import current brush is offered while the selected brush is a script brush.
    void syncWithCurrentBrush();
    void applyScriptParams();
    // Sample 0..3 after a question, or the default script without one.
    void buildSampleScripts(int index);
    void runScriptTest(bool reload);

    bool saveWorkFile();
    void removeWorkFile();
    void loadFileIntoEditor(const QByteArray& bytes);
    // The editor and the work file take the script file's text; an
    // unreadable file leaves the editor and no work file.
    void takeScriptFile(const QString& source, const QString& workFile);
    void installScriptFile(const QString& source, const QString& workFile);
    QString workFilePath() const;
    // The text of a sample (0..3) or of the default script.
    static QString sampleText(int index);

    CodeEditor* editor = nullptr;
    HighlighterBS* highlighter = nullptr;
    WidgetBS* canvas = nullptr;
    WidgetBSParam* params = nullptr;
    QLabel* status = nullptr;
    QPushButton* sampleButton = nullptr;
    QPushButton* importButton = nullptr;
    QPushButton* importFileButton = nullptr;
    QPushButton* saveAsButton = nullptr;
    QPushButton* executeButton = nullptr;
    QAction* sampleActions[kSampleCount] = {};
    vorn::CBrushInfo testBrush;
    // A sample stroke that could not be drawn waits for its next run.
    BrushPreviewRedraw sampleRedraw;

public slots:
    void onEditChanged();
    void onSample();
    void onImport();
    void onImport2();
    void onSaveAs();
    void onExec();
    void onSample1();
    void onSample2();
    void onSample3();
    void onSample4();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;

private:
    bool firstShow = true;
};

// The brush list's hook: keeps the editor's Import button in step with the
// selected brush while the editor exists.
void syncBrushScriptEditor();
