// The reference view opening a native document, with each checked
// allocation of the open refused in turn: the read, and the composite with
// its folder and clip buffers. The view either says the open failed and
// shows nothing, or shows the whole picture; never one with the part left
// out whose buffer could not be had. This file gives the panels' test
// program its failing operator new.
#include "panel_window_fixture.h"
#include "ui/dialogs/modal_driver.h"

#include "ui/panels/panel_registry.h"
#include "ui/panels/widget_reference.h"

#include "engine/document/manga_document.h"
#include "engine/edit/engine_context.h"
#include "engine/file/kvx_container.h"

#include "support/failing_allocations.h"
#include "support/failing_new.h"
#include "support/multithreading_switch.h"

#include <QApplication>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

namespace reference_document_refusal_test {

using paneltest::PanelWindowTest;
using vorn::test::CountAllocations;
using vorn::test::EAllocations;
using vorn::test::RunRefusingOnly;

// A folder composited in its own buffer (normal mode) over the base
// layer, holding a layer and one clipped to it.
void writeDocument(const QString& path)
{
    auto document = vorn::GetEngineContext()->NewDocument();
    ASSERT_TRUE(document->Create(300, 200, vorn::kLayer32bpp));
    document->GetLayer(0)->store32.FillRect(10, 10, 200, 150, 0xff336699u);
    int index = 0;
    vorn::CMangaLayer* folder = document->AddFolder(&index, false);
    ASSERT_NE(folder, nullptr);
    folder->mode = vorn::kBlendNormal;
    vorn::CMangaLayer* inside = document->AddLayer32(&index, true);
    ASSERT_NE(inside, nullptr);
    inside->store32.FillRect(30, 40, 180, 100, 0x80ff0000u);
    vorn::CMangaLayer* clipped = document->AddLayer32(&index, true);
    ASSERT_NE(clipped, nullptr);
    clipped->store32.FillRect(0, 60, 300, 30, 0xff00ff00u);
    clipped->clipping = 1;
    for (int i = 0; i < document->LayerCount(); ++i)
        document->GetLayer(i)->RebuildLevels();
    ASSERT_TRUE(vorn::SaveKvxDocument(*document, path.toStdWString(), vorn::TKvxSaveOptions()));
}

class ReferenceDocumentRefusal : public PanelWindowTest {
protected:
    void TearDown() override
    {
        dock.reset();
        panelRegistry().referencePanel = nullptr;
        PanelWindowTest::TearDown();
    }

    QTemporaryDir folder;
    std::unique_ptr<WidgetReference> dock;
};

TEST_F(ReferenceDocumentRefusal, ShowsTheWholePictureOrSaysTheOpenFailed)
{
    // The composite's buffers are taken on the calling thread, where
    // allocations are refused.
    const vorn::test::TMultithreading serial(false);
    QDir().mkpath(services->paths.settingsFolder);
    const QString path = folder.filePath(QStringLiteral("reference.kvx"));
    writeDocument(path);
    dock.reset(static_cast<WidgetReference*>(createReferenceDockPanel(*services)));
    dock->resize(300, 260);
    dock->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dock.get()));
    WidgetReferenceMain& view = *dock->view;

    // Every "Open failed" a refusal brings is answered while the open waits
    // in it.
    int told = 0;
    QTimer answer;
    answer.setInterval(5);
    QObject::connect(&answer, &QTimer::timeout, [&told] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()); box && box->isVisible()) {
            ++told;
            box->accept();
        }
    });
    answer.start();

    const int used = CountAllocations([&] { view.openFile(path); }, EAllocations::kChecked);
    ASSERT_TRUE(view.hasImage);
    ASSERT_EQ(told, 0);
    const vorn::CImage32 whole = view.model.Level(0);
    ASSERT_EQ(whole.width, 300);
    ASSERT_GT(used, 0);

    int failures = 0;
    for (int at = 0; at < used; ++at) {
        view.clearImage();
        const int toldBefore = told;
        (void)RunRefusingOnly(at, [&] { view.openFile(path); }, EAllocations::kChecked);
        if (!view.hasImage) {
            ++failures;
            EXPECT_EQ(told, toldBefore + 1) << "allocation " << at << " refused, the view went empty unannounced";
            continue;
        }
        EXPECT_TRUE(view.model.Level(0).Equals(whole))
            << "allocation " << at << " of " << used << " refused, the view shows a picture unlike the whole one";
    }
    EXPECT_GT(failures, 0) << "no refusal reached the open";
}

} // namespace reference_document_refusal_test
