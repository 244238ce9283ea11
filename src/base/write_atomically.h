#pragma once
// The one way files written for the user reach the disk, so that a crash or
// a full disk never leaves half a file behind.
#include <filesystem>
#include <string>
#include <string_view>

#include "base/result.h"

namespace bm {

// Writes `bytes` as the whole content of `path`: into a temporary file in the
// same folder, flushed, given the old file's mode (and owner, where allowed),
// then renamed over the old file. A symbolic link is written through to its
// target, which keeps the link. Where the folder does not let us create the
// temporary file, or the file has more than one hard link (a rename would
// split them), the file is written in place instead. A new file gets the
// mode 0666 less the umask. The error message is the system's error text.
Status write_atomically(const std::filesystem::path& path, std::string_view bytes);

// What a document the program saves by itself answers when its name in the
// folder is a link to somewhere else: nothing is written.
inline constexpr const char* kLinkLeavesFolder = "폴더 밖을 가리키는 링크라서 저장하지 않았습니다: ";

// Whether `path` may be written as a document the program saves by itself:
// a link in its place must end in the same folder (else the error above).
Status check_stays_in_folder(const std::filesystem::path& path);

// A document the program keeps in a folder and saves by itself (no one
// chose the file): written as write_atomically does, but a link in its
// place is followed only while it ends in the same folder. A link out of
// the folder (an unpacked archive's or a cloned repository's) is refused.
Status write_document_in_folder(const std::filesystem::path& folder, const std::string& name,
                                std::string_view bytes);

}  // namespace bm
