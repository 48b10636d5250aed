// The busy indicator and the drop-hint overlay: the indicator stays hidden
// for an operation of less than a second and shows its reports after that;
// an overlay follows its target's flag.
#include "ui/canvas/widget_central.h"
#include "ui/kit/widget_dnd_info_overlay.h"
#include "ui/kit/widget_image.h"
#include "ui/kit/widget_processing.h"

#include "engine/image/image32.h"
#include "engine/support/clock.h"
#include "engine/support/progress.h"

#include <QMimeData>
#include <QProgressBar>
#include <QUrl>

#include <gtest/gtest.h>

// The icons are resources of a static library: registered when named.
static void initImageResources()
{
    // Qt requires this macro to be used outside any namespace, so the function stands before
    // panels_test opens.
    Q_INIT_RESOURCE(images);
}

namespace panels_test {

// Fills every field of a report; kind decides which of them the indicator reads. As the cases
// below show, 0 uses number as a percentage, 1 uses a out of b, and 2 uses c as a running count.
vorn::TNumberVariant report(int kind, double number, int a, int b, int c)
{
    vorn::TNumberVariant r;
    r.kind = kind;
    r.number = number;
    r.a = a;
    r.b = b;
    r.c = c;
    return r;
}

TEST(Panels_Processing, HiddenForAShortOperationThenShowsEachKindOfReport)
{
    QWidget host;
    auto* indicator = new WidgetProcessing(&host);
    host.show();
    // Showing the host also shows its children, so the indicator has to be hidden after
    // host.show() for the test to start from a hidden one.
    indicator->hide();
    setProcessingIndicator(indicator);

    beginProcessing();
    EXPECT_EQ(processingProgress(report(0, 42.9, 0, 0, 0)), 1);
    EXPECT_FALSE(indicator->isVisible()) << "under a second: never shown";

    // As if the operation had begun more than a second ago.
    indicator->startMs = vorn::ElapsedMs() - 1500;
    // 42.9 is cut to 42, not rounded, and the count 257 shows as 57, going round at 100. The third
    // case also checks that the maximum of 10 left by the second is set back to 100.
    const struct {
        vorn::TNumberVariant r;
        const char* format;
        int maximum;
        int value;
    } kCases[] = {
        {report(0, 42.9, 0, 0, 0), "%p%", 100, 42},
        {report(1, 0, 3, 10, 0), "%v/%m", 10, 3},
        {report(2, 0, 0, 0, 257), "%v", 100, 57},
    };
    for (const auto& c : kCases) {
        EXPECT_EQ(processingProgress(c.r), 1);
        EXPECT_TRUE(indicator->isVisible());
        EXPECT_EQ(indicator->progressBar->format(), QLatin1String(c.format));
        EXPECT_EQ(indicator->progressBar->maximum(), c.maximum);
        EXPECT_EQ(indicator->progressBar->value(), c.value);
    }
    endProcessing();
    EXPECT_FALSE(indicator->isVisible());
    EXPECT_FALSE(indicator->active);
    // Deleting the child by hand is fine while the host lives: it leaves the host's list of
    // children and is not deleted twice.
    delete indicator;
    EXPECT_EQ(processingIndicator(), nullptr) << "a deleted indicator is never reached again";
    // A report with no indicator left still returns 1, the same answer as when one is shown.
    EXPECT_EQ(processingProgress(report(0, 1, 0, 0, 0)), 1);
}

TEST(Panels_DropHints, TheCentralWidgetOffersNoGifAndTheOverlayFollowsItsTarget)
{
    QWidget host;
    auto* central = new WidgetCentral(&host);
    // The overlay is a child of the host, beside the central widget, which it only watches as its
    // target.
    auto* overlay = new WidgetDnDInfoOverlay(central, &host);
    host.resize(300, 200);
    central->resize(300, 200);
    // A child counts as visible only when its parents are shown, so the checks of isVisible need
    // this.
    host.show();

    // The paths are made up, so the answer rests on the file name; the suffix is matched whatever
    // its case.
    const struct {
        const char* file;
        bool accepted;
    } kCases[] = {{"/a/page.KVX", true}, {"/a/photo.jpeg", true}, {"/a/anim.gif", false}, {"/a/brush.kvz", false}};
    for (const auto& c : kCases) {
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(QLatin1String(c.file))});
        EXPECT_EQ(central->acceptsDropData(&data), c.accepted) << c.file;
    }
    EXPECT_FALSE(central->acceptsDropData(nullptr));
    EXPECT_EQ(central->dropHintText(), QStringLiteral("To open as a new canvas\ndrop it here."));

    // The test calls followTarget itself after each change of the flag; that call brings both the
    // visibility and the size up to date.
    central->showDropHint = true;
    overlay->followTarget();
    EXPECT_TRUE(overlay->isVisible());
    EXPECT_EQ(overlay->size(), central->size());
    central->showDropHint = false;
    overlay->followTarget();
    EXPECT_FALSE(overlay->isVisible());
}

TEST(Panels_ImageWidgets, SizeHintIsTheImagesAndAMissingFileGivesNothing)
{
    vorn::CImage32 source;
    ASSERT_TRUE(source.Resize(7, 5));
    WidgetImage image(source);
    EXPECT_EQ(image.sizeHint(), QSize(7, 5));
    // Has to come before the first widget that names a path under :/images, or the icon would not
    // be found.
    initImageResources();
    WidgetResource present(QStringLiteral(":/images/tool_brush.png"));
    EXPECT_EQ(present.sizeHint(), QSize(24, 24));
    WidgetResource missing(QStringLiteral(":/images/no_such_image.png"));
    // The hint for a missing image is a real size of zero, not the invalid (-1, -1) of a default
    // QSize.
    EXPECT_EQ(missing.sizeHint(), QSize(0, 0));
}

}  // namespace panels_test
