#pragma once
// The files SQLite keeps beside a database under its name ("-journal", "-wal", "-shm") belong to
// whichever database was last at that name: one left by another database (copied in with a backup,
// left by another program) would be applied to the store's file when it is opened, and replace the
// player's values with that database's pages. The store tells its own from foreign ones before it
// opens its file:
//   - The store never keeps a write-ahead log (its file says so in its header), so a "-wal" and a
//     "-shm" beside a file in rollback mode are never its own.
//   - A hot "-journal" is its own when it could be the record of a flush of this very file: the
//     same page size, and its copy of the first page (the file's header and its table of tables) is
//     the file's first page as it was before one flush; a journal without that page, where no page
//     was written yet, records the file's pages as they still are.
//   - A journal that another connection is still writing (it holds the file's write lock) is left
//     alone: it is not hot.
#include <filesystem>
#include <string>
#include <vector>

namespace rm {

struct ForeignCompanion {
    std::filesystem::path file;
    std::string why;  // for the log: what it is and why it is not the store's
};

// The companion files beside DATABASE that are not its own.
std::vector<ForeignCompanion> foreign_companions(const std::filesystem::path& database);

}  // namespace rm
