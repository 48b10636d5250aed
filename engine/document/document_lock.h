#pragma once
// Holds a document's lock for one whole-document operation: timers,
// painting, auto-save and closing leave the document alone until it ends.
// The lock is put back as it was found, so an operation run inside another
// one (a conversion inside a whole-document step) never releases a lock it
// did not take.
#include "engine/document/manga_document.h"

#include <cstdint>

namespace vorn {

class CDocumentLockScope {
public:
    explicit CDocumentLockScope(CMangaDocument& document)
        : document_(document), previous_(document.documentLock)
    {
        document_.documentLock = 1;
    }
    ~CDocumentLockScope() { document_.documentLock = previous_; }
    CDocumentLockScope(const CDocumentLockScope&) = delete;
    CDocumentLockScope& operator=(const CDocumentLockScope&) = delete;

private:
    CMangaDocument& document_;
    std::uint8_t previous_;
};

} // namespace vorn
