// A filter program's fs_ call and the filter value of the same filter
// applied by the layer command give the same pixels, on colour and grey
// layers, over the whole layer and through a soft selection on a layer off
// the canvas origin; an fs_ call leaves a grey layer alone where its filter
// takes only colour.
#include "edit_fixture.h"

#include "engine/edit/filter_command.h"
#include "engine/edit/filter_program_run.h"
#include "engine/filter/filter_program.h"

#include <string>
#include <vector>

namespace vorn::test {
namespace filter_program_value_test {

std::uint32_t Scatter(int x, int y)
{
    std::uint32_t h = static_cast<std::uint32_t>(x) * 2246822519u + static_cast<std::uint32_t>(y) * 3266489917u;
    h = (h ^ (h >> 15)) * 668265263u;
    return h ^ (h >> 13);
}

TLevel ProgramLevel()
{
    TLevel level;
    level.gamma = 1.4;
    level.outBlack = 10;
    level.outWhite = 240;
    level.inBlack = 20;
    level.inWhite = 200;
    return level;
}

TPerlinParams ProgramPerlin()
{
    TPerlinParams p;
    p.writeMode = kPerlinNormal;
    p.zMode = kPerlinZFixed;
    p.scaleX = 9;
    p.scaleY = 7;
    p.octaves = 3;
    p.persistence = 0.5;
    p.angle = 0.3;
    p.zValue = 2.5;
    return p;
}

struct TSharedCase {
    const char* program;
    TFilterValue value;
    // The filter runs on 8-bit layers too.
    bool grey;
};

std::vector<TSharedCase> SharedCases()
{
    return {
        {"function main() fs_grayscale_y() end", TGrayscaleFilter{}, false},
        {"function main() fs_posterize(3) end", TPosterizeFilter{3}, false},
        {"function main() fs_hsv(40, 0.5, 1.2) end", THsvFilter{40, 0.5, 1.2}, false},
        {"function main() fs_extract_line(1.4, 10, 240, 20, 200) end", TExtractLineFilter{ProgramLevel(), true},
         false},
        {"function main() fs_level(1.4, 10, 240, 20, 200) end", TLevelsFilter{ProgramLevel()}, true},
        {"function main() fs_opacity_lowcut(100) end", TOpacityLowCutFilter{100}, true},
        {"function main() fs_opacity_homogen(60) end", TOpacityUniformFilter{60}, true},
        {"function main() fs_opacity_posterize(0.3) end", TOpacityGradingFilter{0.3}, true},
        {"function main() fs_mosaic(7) end", TMosaicFilter{7, 7, true}, true},
        {"function main() fs_bilateral(8, 16, 1, FS_BILATERAL_CH_RGB) end",
         TBilateralFilter{TBilateralParams(8, 16, 1, BilateralRgbPlanes)}, true},
        {"function main() fs_perlin(FS_PERLIN_WT_NORMAL, FS_PERLIN_ZT_FIXED, 9, 7, 1, 0, 3, 0.5, 0.3, 2.5) end",
         TPerlinNoiseFilter{ProgramPerlin(), 0}, true},
    };
}

class FilterProgramValueTest : public EditFixture {
public:
    // Scattered colour, alpha and grey over the colour and grey layers; the
    // layer at index active. With the selection both layers sit off the
    // canvas origin, so the selection is read at the layer's offset.
    void Prepare(int active, bool selected)
    {
        SetUp();
        for (int index : {0, 1}) {
            CMangaLayer& layer = *doc->GetLayer(index);
            for (int y = 0; y < kDocH; ++y)
                for (int x = 0; x < kDocW; ++x) {
                    const std::uint32_t h = Scatter(x, y);
                    if (index == 0)
                        layer.store32.SetPixel(x, y, (x % 19 == 0 ? 0x50000000u : 0xff000000u) | (h & 0xffffffu));
                    else
                        layer.store8.SetPixel(x, y, static_cast<TBpp8>(h >> 24));
                }
            layer.ofsx = selected ? 20 : 0;
            layer.ofsy = selected ? 10 : 0;
            layer.RebuildLevels();
        }
        doc->SetActiveLayer(active);
        if (selected)
            SelectSoftDisc(6);
    }

    bool RunProgram(const char* text)
    {
        program.SetLimits(TLuaLimits{16u << 20, 2000});
        if (!program.Load(text))
            return false;
        const TBpp32 fore = 0xff000000u, back = 0xffffffffu;
        return RunFilterProgramOnCurrentLayer(program, doc.get(), &context, &fore, &back);
    }

    std::vector<TBpp32> Pixels(int index)
    {
        const CMangaLayer& layer = *doc->GetLayer(index);
        std::vector<TBpp32> out;
        for (int y = 0; y < kDocH; ++y)
            for (int x = 0; x < kDocW; ++x)
                out.push_back(index == 0 ? layer.store32.GetPixel(x, y) : TBpp32(layer.store8.GetPixel(x, y)));
        return out;
    }

    CMangaFilterProgram program;
};

int Differing(const std::vector<TBpp32>& a, const std::vector<TBpp32>& b)
{
    int n = 0;
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i)
        n += a[i] != b[i];
    return a.size() == b.size() ? n : -1;
}

TEST_F(FilterProgramValueTest, FsCallAndLayerCommandGiveTheSamePixels)
{
    for (const TSharedCase& c : SharedCases())
        for (int layer : {0, 1})
            for (bool selected : {false, true}) {
                SCOPED_TRACE(std::string(c.program) + (layer ? ", grey" : ", colour")
                             + (selected ? ", selected" : ""));
                Prepare(layer, selected);
                const std::vector<TBpp32> before = Pixels(layer);
                ASSERT_TRUE(RunProgram(c.program)) << program.GetErrorText();
                const std::vector<TBpp32> byProgram = Pixels(layer);
                if (layer == 1 && !c.grey) {
                    EXPECT_EQ(Differing(byProgram, before), 0) << "a colour-only filter changed a grey layer";
                    continue;
                }
                EXPECT_GT(Differing(byProgram, before), 100) << "the case filters nothing";

                Prepare(layer, selected);
                ASSERT_TRUE(ApplyLayerFilter(context, c.value));
                EXPECT_EQ(Differing(Pixels(layer), byProgram), 0);
            }
}

} // namespace filter_program_value_test
} // namespace vorn::test
