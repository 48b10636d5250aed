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
// any thread; records are immutable bytes, shared by whoever keeps them.
#include <cstddef>
#include <cstdint>
#include <cstring>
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

// The bytes of one kept record and what keeps them alive: a block of the
// record's own, or the block a layer's entry was read into, shared by every
// record read from it so that an open copies nothing. Immutable; null when
// no record.
class TTileRecordBytes {
public:
    // What -> and * give: the bytes as a read-only range.
    struct TView {
        const std::uint8_t* bytes = nullptr;
        std::size_t length = 0;

        const std::uint8_t* data() const { return bytes; }
        std::size_t size() const { return length; }
        std::uint8_t front() const { return bytes[0]; }
        bool operator==(const std::vector<std::uint8_t>& other) const
        {
            return length == other.size() && (length == 0 || std::memcmp(bytes, other.data(), length) == 0);
        }
    };

    TTileRecordBytes() = default;
    TTileRecordBytes(std::nullptr_t) {}
    // A record of its own; null stays null.
    TTileRecordBytes(std::shared_ptr<const std::vector<std::uint8_t>> own)
    {
        if (own) {
            view_ = TView{own->data(), own->size()};
            blockBytes_ = own->size();
            owner_ = std::move(own);
        }
    }
    // The whole of a block of size bytes that owner keeps alive.
    TTileRecordBytes(std::shared_ptr<const void> owner, const std::uint8_t* block, std::size_t size)
        : owner_(owner ? std::move(owner) : nullptr), view_{owner_ ? block : nullptr, owner_ ? size : 0},
          blockBytes_(view_.length)
    {
    }

    // length bytes at data inside these bytes, sharing their block; null
    // when they do not lie inside.
    TTileRecordBytes Part(const std::uint8_t* data, std::size_t length) const
    {
        TTileRecordBytes part;
        if (!owner_ || data < view_.bytes || length > view_.length ||
            static_cast<std::size_t>(data - view_.bytes) > view_.length - length)
            return part;
        part.owner_ = owner_;
        part.view_ = TView{data, length};
        part.blockBytes_ = blockBytes_;
        return part;
    }

    explicit operator bool() const { return owner_ != nullptr; }
    friend bool operator==(const TTileRecordBytes& r, std::nullptr_t) { return !r.owner_; }
    friend bool operator==(std::nullptr_t, const TTileRecordBytes& r) { return !r.owner_; }
    friend bool operator!=(const TTileRecordBytes& r, std::nullptr_t) { return r.owner_ != nullptr; }
    friend bool operator!=(std::nullptr_t, const TTileRecordBytes& r) { return r.owner_ != nullptr; }
    const TView* operator->() const { return &view_; }
    const TView& operator*() const { return view_; }

    // What keeps the bytes alive, and the size of that block.
    const void* Block() const { return owner_.get(); }
    std::size_t BlockBytes() const { return blockBytes_; }
    void reset() { *this = TTileRecordBytes(); }

private:
    std::shared_ptr<const void> owner_;
    TView view_;
    std::size_t blockBytes_ = 0;
};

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
    // Takes the records of other, which is left empty. A shared block that
    // the records taken use less than half of is not kept for them: they
    // are copied into a block of their own (or, when that memory cannot be
    // had, dropped), so the memory the set holds stays within twice its
    // Bytes() however few records of an opened file's entry a save keeps.
    void TakeFrom(CTileRecordSet& other);
    void Clear();

    int Count() const;
    // Compressed bytes kept.
    std::int64_t Bytes() const;

private:
    struct THash {
        std::size_t operator()(const TTileRecordKey& key) const { return static_cast<std::size_t>(key.hashLow); }
    };

    using TRecordMap = std::unordered_map<TTileRecordKey, TTileRecordBytes, THash>;
    // The bytes the records of map count; what the sparse blocks' records
    // are moved out of them.
    static std::int64_t GiveUpSparseBlocks(TRecordMap& records);

    // Shared by the lookups of every worker of a save.
    mutable std::shared_mutex mutex_;
    TRecordMap records_;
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
