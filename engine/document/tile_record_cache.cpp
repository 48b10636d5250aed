/*
 * Keeps compressed tile records in a hash map guarded by a shared mutex: lookups share the lock,
 * changes hold it alone. bytes_ follows the summed lengths of the kept records, and Keep tests it
 * against the bound. TakeFrom empties the other set, compacts what it took and swaps the result
 * in, holding one set's lock at a time, so two sets handing over to each other cannot deadlock.
 */
#include "engine/document/tile_record_cache.h"

#include <cstring>
#include <mutex>
#include <new>
#include <utility>

namespace vorn {

TTileRecordBytes CTileRecordSet::Find(const TTileRecordKey& key) const
{
    const std::shared_lock<std::shared_mutex> lock(mutex_);
    const auto it = records_.find(key);
    // The copy is made under the lock and shares ownership of the block, so it stays valid after
    // the set drops the record.
    return it == records_.end() ? nullptr : it->second;
}

bool CTileRecordSet::Keep(const TTileRecordKey& key, TTileRecordBytes bytes)
{
    if (!bytes)
        return false;
    const auto size = static_cast<std::int64_t>(bytes->size());
    const std::lock_guard<std::shared_mutex> lock(mutex_);
    // Filling the bound exactly is allowed: with 90 of 100 bytes kept, a record of 10 fits and one
    // of 11 does not.
    if (bytes_ + size > maxBytes_)
        return false;
    try {
        // A key already present keeps its first record. bytes_ grows only after a successful
        // insertion, so neither failure disturbs the count.
        if (!records_.emplace(key, std::move(bytes)).second)
            return false;
    } catch (const std::bad_alloc&) {
        return false;
    }
    bytes_ += size;
    return true;
}

std::int64_t CTileRecordSet::GiveUpSparseBlocks(TRecordMap& records)
{
    struct TUse {
        std::size_t referenced = 0;
        std::size_t blockBytes = 0;
        // The block the records move to, and how much of it they fill.
        std::shared_ptr<std::vector<std::uint8_t>> moved;
        std::size_t filled = 0;
        bool sparse = false;
    };
    std::unordered_map<const void*, TUse> uses;
    std::int64_t bytes = 0;
    try {
        for (const auto& entry : records) {
            TUse& use = uses[entry.second.Block()];
            use.referenced += entry.second->size();
            use.blockBytes = entry.second.BlockBytes();
        }
    } catch (const std::bad_alloc&) {
        // Without the count no block is known to be sparse: the records go.
        records.clear();
        return 0;
    }
    for (auto& block : uses) {
        TUse& use = block.second;
        // For a block of 1000 bytes, 499 referenced bytes are sparse and 500 are not. A record
        // that fills its own block never is.
        use.sparse = use.referenced * 2 < use.blockBytes;
        if (!use.sparse)
            continue;
        try {
            // Sized for all the block's records at once, so the vector never grows and pointers
            // into it stay good.
            use.moved = std::make_shared<std::vector<std::uint8_t>>(use.referenced);
        } catch (const std::bad_alloc&) {
            use.moved = nullptr;
        }
    }
    for (auto it = records.begin(); it != records.end();) {
        // The first pass entered every block, so this lookup inserts nothing.
        TUse& use = uses[it->second.Block()];
        if (use.sparse) {
            if (!use.moved) {
                it = records.erase(it);
                continue;
            }
            const std::size_t size = it->second->size();
            std::uint8_t* to = use.moved->data() + use.filled;
            if (size > 0)
                std::memcpy(to, it->second->data(), size);
            use.filled += size;
            const std::shared_ptr<const std::vector<std::uint8_t>> owner = use.moved;
            // Taking a part of the whole new block gives the record that block's size, against
            // which a later TakeFrom measures sparseness.
            it->second = TTileRecordBytes(owner, owner->data(), owner->size()).Part(to, size);
        }
        bytes += static_cast<std::int64_t>(it->second->size());
        ++it;
    }
    return bytes;
}

void CTileRecordSet::TakeFrom(CTileRecordSet& other)
{
    if (&other == this)
        return;
    TRecordMap taken;
    {
        const std::lock_guard<std::shared_mutex> lock(other.mutex_);
        taken.swap(other.records_);
        other.bytes_ = 0;
    }
    // Runs with neither lock held, so lookups in both sets go on during the copying.
    const std::int64_t takenBytes = GiveUpSparseBlocks(taken);
    TRecordMap old;
    {
        const std::lock_guard<std::shared_mutex> lock(mutex_);
        old.swap(records_);
        records_.swap(taken);
        bytes_ = takenBytes;
    }
    // The old records are let go outside the lock.
}

void CTileRecordSet::Clear()
{
    // Declared before the lock and so destroyed after it is released: freeing many records does
    // not hold up other threads.
    TRecordMap old;
    const std::lock_guard<std::shared_mutex> lock(mutex_);
    old.swap(records_);
    bytes_ = 0;
}

int CTileRecordSet::Count() const
{
    const std::shared_lock<std::shared_mutex> lock(mutex_);
    return static_cast<int>(records_.size());
}

std::int64_t CTileRecordSet::Bytes() const
{
    const std::shared_lock<std::shared_mutex> lock(mutex_);
    return bytes_;
}

} // namespace vorn
