#pragma once
// A file the game keeps (a ghost, the pending notifications) written so that a crash, a power cut,
// a full disk or a write that fails half way leaves the old file whole or the new one, never a
// mix: the new contents go to FILE.tmp beside it, are synced to the disk, and only then renamed
// over FILE; the folder is synced after, so that the rename survives a power cut too.
#include <filesystem>
#include <string>
#include <string_view>

namespace rm {

// Makes DATA the whole of FILE, whose folder must exist. False with ERROR (what failed, and the
// system's reason) when it could not: FILE is then as it was, and no FILE.tmp is left behind.
bool replace_file(const std::filesystem::path& file, std::string_view data, std::string& error);

// Where a kept file that cannot be read is set aside: "<FILE>.<WHY>-YYYYmmdd-HHMMSS" (local time),
// with "-N" added while that name is taken, so that nothing set aside before is written over.
std::filesystem::path aside_name(const std::filesystem::path& file, std::string_view why);

}  // namespace rm
