// Commands that scale, turn or mirror layers' positions, run on a page whose
// 32-bit layer has content near the canvas and on one where that content
// lies at the far edge of the largest store a move makes. Each layer's
// content must end where the command's rule puts it, or, when that is past
// what a store can hold, the command refuses whole: no step recorded, the
// page as it was. A step recorded while one layer stayed put gave a page
// where that layer alone did not scale or turn, and an undo of nothing.
#include "edit_fixture.h"

#include "engine/edit/canvas_size_commands.h"
#include "engine/edit/document_commands.h"
#include "engine/edit/layer_move_commands.h"
#include "engine/edit/layer_rotate_command.h"
#include "engine/edit/mirror_commands.h"

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <ostream>
#include <vector>

namespace vorn::test {
namespace far_content_transform_test {

constexpr int kFar = 1 << 24;
// The layers followed: the 32-bit one moved far, an 8-bit and a 1-bit one
// left near the canvas.
const std::vector<int> kFollowed = {0, 1, 2};

// A layer's content and its store, both in document coordinates.
struct TPlaced {
    TRect at;
    TRect store;
    std::vector<std::uint32_t> pixels;

    bool operator==(const TPlaced& o) const { return at == o.at && store == o.store && pixels == o.pixels; }
};

template <class TStore>
TPlaced PlacedOf(const CMangaLayer& layer, const TStore& store)
{
    TPlaced p;
    const TRect b = store.ContentBounds();
    p.at = TRect(b.x + layer.ofsx, b.y + layer.ofsy, b.width, b.height);
    p.store = TRect(layer.ofsx, layer.ofsy, layer.GetWidth(), layer.GetHeight());
    for (int y = b.y; y < b.y + b.height; ++y)
        for (int x = b.x; x < b.x + b.width; ++x)
            p.pixels.push_back(static_cast<std::uint32_t>(store.GetPixel(x, y)));
    return p;
}

TPlaced PlacedOf(const CMangaLayer& layer)
{
    switch (layer.kind) {
    case kLayer8bpp:
        return PlacedOf(layer, layer.store8);
    case kLayer1bpp:
        return PlacedOf(layer, layer.store1);
    default:
        return PlacedOf(layer, layer.store32);
    }
}

struct TPage {
    int width = 0;
    int height = 0;
    std::vector<TPlaced> layers;

    bool operator==(const TPage& o) const { return width == o.width && height == o.height && layers == o.layers; }
};

TPage PageOf(const CMangaDocument& doc)
{
    TPage page{doc.width, doc.height, {}};
    for (const int i : kFollowed)
        page.layers.push_back(PlacedOf(*doc.GetLayer(i)));
    return page;
}

// Where a command's rule puts content `at` of a layer whose store was
// `store`, on a canvas that was w x h.
using TRule = std::function<TRect(const TRect& at, const TRect& store, int w, int h)>;

struct TFarCommand {
    const char* what;
    std::function<void(EditFixture&)> run;
    TRule rule;
    // Only the active layer (0) follows the rule; the others stay.
    bool activeOnly;
    // Resampling and free turns may land a pixel off the exact rule.
    int slack;
    // Whether the rule's place for the far content is one a store holds.
    bool farLands;
};

std::ostream& operator<<(std::ostream& os, const TFarCommand& c)
{
    return os << c.what;
}

bool Near(const TRect& got, const TRect& want, int slack)
{
    return std::abs(got.x - want.x) <= slack && std::abs(got.y - want.y) <= slack
        && std::abs(got.width - want.width) <= slack && std::abs(got.height - want.height) <= slack;
}

std::vector<TFarCommand> Cases()
{
    using F = EditFixture;
    const auto turnPage = [](int code) { return [=](F& f) { (void)RotateOrFlipDocument(f.context, code); }; };
    const auto turnLayer = [](double degrees) {
        return [=](F& f) { (void)RotateActiveLayer(f.context, degrees); };
    };
    // The store's centre, as the layer turn takes it.
    const auto cx = [](const TRect& s) { return s.x + s.width / 2; };
    const auto cy = [](const TRect& s) { return s.y + s.height / 2; };
    return {
        {"image size doubled", [](F& f) { (void)ResampleImageCommand(f.context, 2 * kDocW, 2 * kDocH, 72, nullptr); },
         [](const TRect& a, const TRect&, int, int) { return TRect(2 * a.x, 2 * a.y, 2 * a.width, 2 * a.height); },
         false, 1, false},
        {"image size halved", [](F& f) { (void)ResampleImageCommand(f.context, kDocW / 2, kDocH / 2, 72, nullptr); },
         [](const TRect& a, const TRect&, int, int) { return TRect(a.x / 2, a.y / 2, a.width / 2, a.height / 2); },
         false, 1, true},
        {"page turned right", turnPage(0),
         [](const TRect& a, const TRect&, int, int h) { return TRect(h - a.y - a.height, a.x, a.height, a.width); },
         false, 0, true},
        {"page turned left", turnPage(1),
         [](const TRect& a, const TRect&, int w, int) { return TRect(a.y, w - a.x - a.width, a.height, a.width); },
         false, 0, true},
        {"page mirrored", turnPage(2),
         [](const TRect& a, const TRect&, int w, int) { return TRect(w - a.x - a.width, a.y, a.width, a.height); },
         false, 0, true},
        {"page upside down", turnPage(3),
         [](const TRect& a, const TRect&, int, int h) { return TRect(a.x, h - a.y - a.height, a.width, a.height); },
         false, 0, true},
        {"page turned half", turnPage(4),
         [](const TRect& a, const TRect&, int w, int h) {
             return TRect(w - a.x - a.width, h - a.y - a.height, a.width, a.height);
         },
         false, 0, true},
        // A layer turns over within its own store, whatever its offset.
        {"layer mirrored", [](F& f) { (void)MirrorLayer(f.context); },
         [](const TRect& a, const TRect& s, int, int) {
             return TRect(2 * s.x + s.width - a.x - a.width, a.y, a.width, a.height);
         },
         true, 0, true},
        {"layer upside down", [](F& f) { (void)FlipLayerVertical(f.context); },
         [](const TRect& a, const TRect& s, int, int) {
             return TRect(a.x, 2 * s.y + s.height - a.y - a.height, a.width, a.height);
         },
         true, 0, true},
        // A layer turns about its store's centre: for the far layer a store
        // of the largest side, turned, needs a larger one.
        {"layer turned a quarter", turnLayer(90.0),
         [=](const TRect& a, const TRect& s, int, int) {
             return TRect(cx(s) - (a.y + a.height - cy(s)), cy(s) + (a.x - cx(s)), a.height, a.width);
         },
         true, 2, false},
        {"layer turned half", turnLayer(180.0),
         [=](const TRect& a, const TRect& s, int, int) {
             return TRect(2 * cx(s) - a.x - a.width, 2 * cy(s) - a.y - a.height, a.width, a.height);
         },
         true, 2, false},
    };
}

class FarContentTransform : public EditFixture, public ::testing::WithParamInterface<TFarCommand> {
protected:
    // Runs the case's command on the page as it stands and checks the
    // outcome; mustLand false for a page where the rule's place cannot be
    // had, so that the command must refuse.
    void RunAndCheck(bool mustLand)
    {
        const TFarCommand& c = GetParam();
        doc->SetActiveLayer(0);
        const int stepsBefore = history.count;
        const TPage before = PageOf(*doc);
        c.run(*this);
        const TPage after = PageOf(*doc);
        if (!mustLand) {
            EXPECT_EQ(history.count, stepsBefore) << "no step for a command refused";
            EXPECT_TRUE(after == before) << "the page as it was";
            return;
        }
        ASSERT_EQ(history.count, stepsBefore + 1);
        for (std::size_t k = 0; k < kFollowed.size(); ++k) {
            const TPlaced& was = before.layers[k];
            const bool follows = !c.activeOnly || kFollowed[k] == 0;
            const TRect want = follows ? c.rule(was.at, was.store, before.width, before.height) : was.at;
            const TRect& got = after.layers[k].at;
            EXPECT_TRUE(Near(got, want, c.slack))
                << "layer " << kFollowed[k] << " content at " << got.x << "," << got.y << " " << got.width << "x"
                << got.height << ", the rule puts it at " << want.x << "," << want.y << " " << want.width << "x"
                << want.height;
        }
        Undo();
        EXPECT_TRUE(PageOf(*doc) == before) << "undo puts the page back";
    }
};

TEST_P(FarContentTransform, NearContentFollowsTheRule)
{
    RunAndCheck(true);
}

TEST_P(FarContentTransform, FarContentFollowsTheRuleOrTheCommandRefusesWhole)
{
    doc->SetActiveLayer(0);
    MoveLayersBy(context, kFar, 0);
    ASSERT_EQ(history.count, 1);
    ASSERT_GT(PlacedOf(*doc->GetLayer(0)).at.x, kFar - 1000);
    RunAndCheck(GetParam().farLands);
}

INSTANTIATE_TEST_SUITE_P(Commands, FarContentTransform, ::testing::ValuesIn(Cases()), CaseName<TFarCommand>);

// Text goes wherever it is moved, past where any store reaches: scaling the
// image scales its offset, or refuses whole when the scaled offset is past
// what an int holds (it wrapped to the far other side).
struct TFarText {
    const char* what;
    int width;
    int height;
    bool lands;
};

std::ostream& operator<<(std::ostream& os, const TFarText& c)
{
    return os << c.what;
}

class FarTextScale : public EditFixture, public ::testing::WithParamInterface<TFarText> {};

TEST_P(FarTextScale, TextOffsetScalesOrTheResizeRefusesWhole)
{
    const TFarText& c = GetParam();
    constexpr int kFarText = (1 << 30) + 1000;
    doc->SetActiveLayer(3);
    MoveLayersBy(context, kFarText, -kFarText);
    ASSERT_EQ(history.count, 1);
    const CMangaLayer& text = *doc->GetLayer(3);
    const int x = text.tofsx;
    const int y = text.tofsy;
    ASSERT_GT(x, kFarText - 1000);
    ASSERT_LT(y, 1000 - kFarText);

    (void)ResampleImageCommand(context, c.width, c.height, 72, nullptr);
    if (!c.lands) {
        EXPECT_EQ(history.count, 1) << "no step for a resize refused";
        EXPECT_EQ(doc->width, kDocW);
        EXPECT_EQ(text.tofsx, x);
        EXPECT_EQ(text.tofsy, y);
        return;
    }
    ASSERT_EQ(history.count, 2);
    const double sx = static_cast<double>(c.width) / kDocW;
    const double sy = static_cast<double>(c.height) / kDocH;
    EXPECT_EQ(text.tofsx, static_cast<int>(x * sx));
    EXPECT_EQ(text.tofsy, static_cast<int>(y * sy));
}

INSTANTIATE_TEST_SUITE_P(Sizes, FarTextScale,
                         ::testing::Values(TFarText{"doubled", 2 * kDocW, 2 * kDocH, false},
                                           TFarText{"halved", kDocW / 2, kDocH / 2, true}),
                         CaseName<TFarText>);

} // namespace far_content_transform_test
} // namespace vorn::test
