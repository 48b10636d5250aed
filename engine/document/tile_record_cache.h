#pragma once
// Compressed tile records known by their content: what the document's last
// native file holds, so that a save after a few strokes compresses only the
// tiles that changed. A record is found by a 128-bit hash of the tile's raw
// bytes together with the tile's depth, raw size and record method, so the
// records of stores of other depths or methods never mix. The compressed
// bytes of a tile depend on nothing but its raw bytes, which is what makes
// a reused record the very record a fresh compression would give.
//
// A save or an open gathers its records in a set of its own and hands the
// set to the document only once the file is complete, so the document's set
// never names a record that no file holds. Every member may be called from
// any thread; records are shared, immutable byte blocks.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <shared_mutex>
#include <unordered_map>
#include <vector>

namespace vorn {

struct TTileRecordKey {
    std::uint64_t hashLow = 0;
    std::uint64_t hashHigh = 0;
    // Bits per pixel of the store and bytes of the raw tile.
    std::uint32_t depth = 0;
    std::uint32_t rawBytes = 0;
    std::uint32_t method = 0;

    bool operator==(const TTileRecordKey& other) const
    {
        return hashLow == other.hashLow && hashHigh == other.hashHigh && depth == other.depth &&
               rawBytes == other.rawBytes && method == other.method;
    }
};

using TTileRecordBytes = std::shared_ptr<const std::vector<std::uint8_t>>;

class CTileRecordSet {
public:
    // What a set keeps at most in compressed bytes unless told otherwise;
    // records past it are not kept (they are only compressed again at the
    // next save). With the set of a save and the document's both alive
    // while a save runs, the records take at most twice this.
    static constexpr std::int64_t kMaxBytes = std::int64_t{1} << 30;

    explicit CTileRecordSet(std::int64_t maxBytes = kMaxBytes) : maxBytes_(maxBytes) {}
    CTileRecordSet(const CTileRecordSet&) = delete;
    CTileRecordSet& operator=(const CTileRecordSet&) = delete;

    // The record of the key, or null.
    TTileRecordBytes Find(const TTileRecordKey& key) const;
    // Keeps the record unless the key has one or the bound would be passed;
    // false when it is not kept.
    bool Keep(const TTileRecordKey& key, TTileRecordBytes bytes);
    // Takes the records of other, which is left empty.
    void TakeFrom(CTileRecordSet& other);
    void Clear();

    int Count() const;
    // Compressed bytes kept.
    std::int64_t Bytes() const;

private:
    struct THash {
        std::size_t operator()(const TTileRecordKey& key) const { return static_cast<std::size_t>(key.hashLow); }
    };

    // Shared by the lookups of every worker of a save.
    mutable std::shared_mutex mutex_;
    std::unordered_map<TTileRecordKey, TTileRecordBytes, THash> records_;
    std::int64_t maxBytes_ = kMaxBytes;
    std::int64_t bytes_ = 0;
};

// What a tile-record writer may reuse and where it keeps what it writes;
// either may be null.
struct TTileRecordReuse {
    // Records of an earlier file, borrowed.
    const CTileRecordSet* known = nullptr;
    // Receives every record written, reused or new, and is looked up too,
    // so content repeated within one save is compressed once. Borrowed.
    CTileRecordSet* written = nullptr;
};

} // namespace vorn
