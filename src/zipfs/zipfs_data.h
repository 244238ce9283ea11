#pragma once
// Entry data read straight from the archive file: stored and Deflate
// entries, plain, with traditional PKWARE encryption or with WinZip AES
// (AE-1 and AE-2), checked against their checksum or authentication code.
// Other methods go through libzip (see ZipArchive::open_data).
#include <memory>
#include <optional>
#include <string>

#include "zipfs/zipfs_archive.h"

namespace bm::zipfs {

// True when `read_entry_data` reads the entry's method.
bool reads_itself(const zipcd::CentralEntry& entry);

// Opens the data of `entry`, whose local header says the data starts at
// `data_offset`. Encrypted entries need `password`; a wrong one answers
// `codes::kWrongPassword`.
Result<std::unique_ptr<EntryData>> read_entry_data(int fd, const zipcd::CentralEntry& entry, uint64_t data_offset,
                                                   const std::optional<std::string>& password);

}  // namespace bm::zipfs
