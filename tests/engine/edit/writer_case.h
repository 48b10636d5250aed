#pragma once
// One undo writer under test: the step it records on the edit fixture's
// document, the change the step stands for, and what the document needs
// first. Shared by the sweeps that refuse memory to writers and the checks
// of payloads that fell short.
#include "engine/document/manga_document.h"
#include "engine/history/manga_history.h"

#include <functional>
#include <ostream>

namespace vorn::test {

struct TWriterCase {
    const char* what;
    // Records one step of the fixture's document; whether it holds its
    // payload.
    std::function<bool(CMangaHistory&, const CMangaDocument&)> record;
    // The change the step was recorded for, where its undo needs one.
    std::function<void(CMangaDocument&)> change = [](CMangaDocument&) {};
    // Readies the fixture's document for the writer.
    std::function<void(CMangaDocument&)> prepare = [](CMangaDocument&) {};
    // Recorded after its change, as the "added" kinds are: its payload is
    // what the redo puts back, so an undo and a redo must give the
    // document back as it was recorded.
    bool recordedAfter = false;
};

inline void PrintTo(const TWriterCase& c, std::ostream* os)
{
    *os << c.what;
}

} // namespace vorn::test
