#pragma once
// Finding and reading entries of a pack. A pack has no directory: its
// headers are read from the base offset, skipping each entry's stored
// bytes, until a header is short or its magic is wrong, and a name finds the
// first entry of that name among them. The headers are read once, at the
// first lookup, as a document names hundreds of entries and a file may hold
// tens of thousands: a scan for each name made reading such a file take
// minutes.
//
// Packs come from files, so nothing in a header is trusted: an entry whose
// stored bytes run past the end of the file ends the scan, a raw entry must
// store exactly its original size, and a zlib entry may claim no more than
// its stored bytes can inflate to. Memory is only ever allocated for what
// the file can really hold. One thread at a time.
//
// A reader given a read budget (a document being opened) hands each entry
// out once, charges every inflation to the budget before it happens and
// polls the budget's progress between pieces of a large entry.
#include "engine/file/pack_entry.h"
#include "engine/support/file.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace vorn {

class CReadBudget;

class CPacReader {
public:
    // Records the file's size, then opens it; false when it cannot be read.
    [[nodiscard]] bool Open(const std::wstring& path);
    // Reads size bytes at data as the file instead, which must outlive the
    // reader's use (a file held in memory, a fuzzer's input); false when
    // they cannot be opened as a stream.
    [[nodiscard]] bool OpenMemory(const std::uint8_t* data, std::size_t size);
    // File offset of the first header.
    void SetBaseOffset(std::int64_t offset) { baseOffset = offset; }
    // Asks the system to read the file from the base offset to its end into
    // its cache in the background, for a read that will take every entry:
    // the disk then keeps reading while the entries read so far decode,
    // instead of waiting for each entry's read in turn. Nothing for a reader
    // of memory.
    void ReadAheadToEnd();
    std::int64_t FileSize() const { return fileSize; }

    // Finds the entry and decodes its data into outData (empty for an entry
    // of original size 0). False, with outData empty, when the entry is
    // missing, its compression is unknown, or its data is short, corrupt or
    // of another size than its header says; false too, without reading,
    // when it claims more than maxSize bytes, and under a budget when the
    // entry was handed out before, its inflation does not fit the budget or
    // the budget's progress asks to stop. Memory running out throws
    // bad_alloc, so that a reader never takes it for a damaged entry; the
    // same holds for the two reads below.
    [[nodiscard]] bool ReadEntry(const std::string& name, TPacEntryHeader& outHeader,
                                 std::vector<std::uint8_t>& outData, std::int64_t maxSize = INT32_MAX);
    // The same, without a copy of its own: outData points at the entry's
    // bytes inside the memory the reader was opened on (a raw entry) or in
    // the reader's own buffer, which is never zero-filled and is reused, so
    // the bytes stay valid only until the next read or open of this reader.
    // A document's layer entries are tens of megabytes each: this spares
    // filling and faulting a fresh buffer for every one.
    [[nodiscard]] bool ReadEntryInPlace(const std::string& name, TPacEntryHeader& outHeader,
                                        const std::uint8_t*& outData, std::size_t& outSize,
                                        std::int64_t maxSize = INT32_MAX);
    // The same into a block of the entry's own (null for an entry of
    // original size 0), which the caller may keep as long as it likes: the
    // tile records of a layer read from it are kept as parts of it.
    [[nodiscard]] bool ReadEntryShared(const std::string& name, TPacEntryHeader& outHeader,
                                       std::shared_ptr<const std::uint8_t>& outBlock, std::size_t& outSize,
                                       std::int64_t maxSize = INT32_MAX);
    [[nodiscard]] bool FindEntry(const std::string& name, TPacEntryHeader& outHeader);
    // Appends the entry exactly as stored, under newName, to target (a file
    // opened for writing). False, nothing written, when the entry is missing
    // or newName does not fit; false too when its bytes could not be copied.
    [[nodiscard]] bool CopyEntry(const std::string& name, const std::string& newName, CFile& target);

    CFile file;
    std::int64_t baseOffset = 0;
    std::int64_t fileSize = 0;
    // The budget of the read this reader serves; null for none. Borrowed.
    CReadBudget* budget = nullptr;

private:
    struct TIndexedEntry {
        TPacEntryHeader header;
        std::int64_t dataOffset = 0;
    };

    // Finds name; outDataOffset receives the file offset of its data.
    bool Scan(const std::string& name, TPacEntryHeader& outHeader, std::int64_t& outDataOffset);
    // Reads every header from the base offset into the index.
    void BuildIndex();
    // Scans for name and checks its header against maxSize and the budget;
    // what both reads share.
    bool Admit(const std::string& name, TPacEntryHeader& outHeader, std::int64_t& outDataOffset,
               std::int64_t maxSize);
    bool ReadAt(std::int64_t offset, void* buf, std::int64_t len);
    // ReadAt for a large block, which is read in pieces on every core.
    bool ReadLargeAt(std::int64_t offset, std::uint8_t* buf, std::int64_t len);
    // The admitted entry's data decoded into `to`, which holds its
    // original size.
    bool DecodeInto(const TPacEntryHeader& header, std::int64_t dataOffset, std::uint8_t* to);
    bool Inflate(const std::uint8_t* packed, std::size_t packedSize, std::uint8_t* out, std::size_t outSize);
    // A buffer of at least size bytes, contents unspecified; null when the
    // memory cannot be had.
    std::uint8_t* Scratch(std::unique_ptr<std::uint8_t[]>& buffer, std::size_t& capacity, std::size_t size);

    // The bytes OpenMemory was given; null for a file.
    const std::uint8_t* memory_ = nullptr;
    // The entries by name, read from indexedBase_; -1 before the first
    // lookup since the last open.
    std::unordered_map<std::string, TIndexedEntry> index_;
    std::int64_t indexedBase_ = -1;
    // ReadEntryInPlace's buffers: what it hands out, and a zlib entry's
    // stored bytes read from a file.
    std::unique_ptr<std::uint8_t[]> entryBuffer_;
    std::size_t entryCapacity_ = 0;
    std::unique_ptr<std::uint8_t[]> packedBuffer_;
    std::size_t packedCapacity_ = 0;
};

// ReadEntry on the file at path, scanned from offset, with the same bound;
// the file is closed before returning.
[[nodiscard]] bool ReadPacEntryFromFile(const std::wstring& path, std::int64_t offset, const std::string& name,
                                        TPacEntryHeader& outHeader, std::vector<std::uint8_t>& outData,
                                        std::int64_t maxSize = INT32_MAX);

} // namespace vorn
