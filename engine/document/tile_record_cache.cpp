#include "engine/document/tile_record_cache.h"

#include <mutex>
#include <new>
#include <utility>

namespace vorn {

TTileRecordBytes CTileRecordSet::Find(const TTileRecordKey& key) const
{
    const std::shared_lock<std::shared_mutex> lock(mutex_);
    const auto it = records_.find(key);
    return it == records_.end() ? nullptr : it->second;
}

bool CTileRecordSet::Keep(const TTileRecordKey& key, TTileRecordBytes bytes)
{
    if (!bytes)
        return false;
    const auto size = static_cast<std::int64_t>(bytes->size());
    const std::lock_guard<std::shared_mutex> lock(mutex_);
    if (bytes_ + size > maxBytes_)
        return false;
    try {
        if (!records_.emplace(key, std::move(bytes)).second)
            return false;
    } catch (const std::bad_alloc&) {
        return false;
    }
    bytes_ += size;
    return true;
}

void CTileRecordSet::TakeFrom(CTileRecordSet& other)
{
    if (&other == this)
        return;
    std::unordered_map<TTileRecordKey, TTileRecordBytes, THash> taken;
    std::int64_t takenBytes = 0;
    {
        const std::lock_guard<std::shared_mutex> lock(other.mutex_);
        taken.swap(other.records_);
        takenBytes = std::exchange(other.bytes_, 0);
    }
    std::unordered_map<TTileRecordKey, TTileRecordBytes, THash> old;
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
    std::unordered_map<TTileRecordKey, TTileRecordBytes, THash> old;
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
