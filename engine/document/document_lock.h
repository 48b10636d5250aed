#pragma once
// Holds a document's lock for one whole-document operation: timers,
// painting, auto-save and closing leave the document alone until it ends.
#include "engine/document/manga_document.h"

namespace vorn {

class CDocumentLockScope {
public:
    explicit CDocumentLockScope(CMangaDocument& document) : document_(document) { document_.documentLock = 1; }
    ~CDocumentLockScope() { document_.documentLock = 0; }
    CDocumentLockScope(const CDocumentLockScope&) = delete;
    CDocumentLockScope& operator=(const CDocumentLockScope&) = delete;

private:
    CMangaDocument& document_;
};

} // namespace vorn
