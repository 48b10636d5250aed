// Undo when memory runs out part way through putting a layer back: the step
// must say that the layer is not whole.
#include "engine/history/undo_redo_step.h"

#include "engine/document/manga_document.h"
#include "engine/history/manga_history.h"
#include "support/memory_cap.h"

#include <gtest/gtest.h>
#include <malloc.h>
#include <sys/resource.h>

#include <cstdlib>

namespace vorn {
namespace undo_memory_test {

#if !defined(__SANITIZE_ADDRESS__)
// In a child process: a 2048 x 2048 layer with content in every tile is
// recorded, then cleared; the undo must create 256 tiles with the address
// space capped a few MiB above what is in use. Exits 3 when the step
// reported the restore as incomplete, 4 when it claimed success.
[[noreturn]] void UndoUnderAddressLimit()
{
    // Tiles get their own mappings, so the cleared ones go back to the
    // system instead of waiting in the heap for the restore, and every
    // thread allocates from the one heap the cap limits (the restore makes
    // its tiles on worker threads, whose own heaps are reserved up front).
    if (mallopt(M_MMAP_THRESHOLD, 32 * 1024) != 1 || mallopt(M_ARENA_MAX, 1) != 1)
        std::_Exit(5);
    auto* doc = new CMangaDocument(nullptr, nullptr);
    auto* history = new CMangaHistory();
    history->compression = kTileStreamRaw;
    if (!doc->Create(2048, 2048, kLayer32bpp))
        std::_Exit(5);
    TiledImage32& store = doc->GetLayer(0)->store32;
    for (int y = 0; y < 2048; y += 64)
        for (int x = 0; x < 2048; x += 64)
            store.SetPixel(x, y, 0xff000000u | static_cast<std::uint32_t>(x * 2048 + y));
    // Held tiles would restore by exchange, needing no memory at all.
    history->holdTiles = false;
    history->RecordPixels32(store, TRect(0, 0, 2048, 2048), 0, "Brush");
    store.Clear();
    // The redo state is captured before the cap, as a try of the undo that
    // ran out of memory after its capture leaves it: under the cap the
    // capture's own buffers would stop the undo before the layer changes.
    if (history->OpenStep(0) != 1 || !history->CaptureStepRedo(*doc, 0))
        std::_Exit(5);
    // Never released: the child ends with this function.
    const ::test::TMemoryCap cap(RLIMIT_AS, rlim_t{4} << 20);
    if (!cap.active())
        std::_Exit(5);
    int kind = 0;
    bool complete = true;
    const int flags = UndoRedoStep(0, nullptr, doc, nullptr, history, &kind, &complete);
    if (flags != 0x11 || kind != kHistoryPixels32)
        std::_Exit(6);
    std::_Exit(complete ? 4 : 3);
}
#endif

TEST(UndoMemoryDeathTest, ALayerRestoredOnlyInPartIsReportedAsIncomplete)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "an address-space cap conflicts with the sanitizer's shadow memory";
#else
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(UndoUnderAddressLimit(), ::testing::ExitedWithCode(3), "");
#endif
}

}  // namespace undo_memory_test
} // namespace vorn
