#include "engine/store/companions.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>

namespace rm {

namespace fs = std::filesystem;

namespace {

constexpr unsigned char kJournalMagic[8] = {0xd9, 0xd5, 0x05, 0xf9, 0x20, 0xa1, 0x63, 0xd7};
constexpr char kDatabaseMagic[] = "SQLite format 3";  // with its NUL: 16 bytes
// SQLite's lock bytes in the database file (a gigabyte in): the pending and reserved bytes are
// held by a connection that is writing.
constexpr off_t kPendingByte = 0x40000000;

std::uint32_t be32(const std::string& b, std::size_t at) {
    return (std::uint32_t(std::uint8_t(b[at])) << 24) | (std::uint32_t(std::uint8_t(b[at + 1])) << 16) |
           (std::uint32_t(std::uint8_t(b[at + 2])) << 8) | std::uint32_t(std::uint8_t(b[at + 3]));
}

std::string read_file(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

bool is_there(const fs::path& file) {
    std::error_code ec;
    return fs::symlink_status(file, ec).type() != fs::file_type::not_found && !ec;
}

// True when a connection (of any process, this one included) is writing DATABASE.
bool being_written(const fs::path& database) {
    int fd = ::open(database.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct flock probe {};
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
    probe.l_start = kPendingByte;
    probe.l_len = 2;  // the pending and the reserved byte
#ifdef F_OFD_GETLK
    // An open-file-description probe sees the locks of this process's own connections as well.
    bool held = ::fcntl(fd, F_OFD_GETLK, &probe) != 0 || probe.l_type != F_UNLCK;
#else
    bool held = ::fcntl(fd, F_GETLK, &probe) != 0 || probe.l_type != F_UNLCK;
#endif
    ::close(fd);
    return held;
}

// Why JOURNAL (a hot rollback journal) cannot be a record of a flush of DB (the database file's
// bytes), or empty if it can.
std::string why_journal_is_foreign(const std::string& journal, const std::string& db) {
    const std::size_t page = db.size() >= 18 ? (std::uint32_t(std::uint8_t(db[16])) << 8 | std::uint8_t(db[17])) : 0;
    const std::size_t db_page = page == 1 ? 65536 : page;
    if (journal.size() < 28) return {};
    const std::uint32_t records = be32(journal, 8);
    const std::uint32_t original_pages = be32(journal, 16);
    const std::uint32_t sector = be32(journal, 20);
    const std::uint32_t journal_page = be32(journal, 24);
    if (journal_page != db_page) return "a journal of pages of another size";
    if (sector < 28 || sector > 65536) return "a journal with an impossible header";
    const std::size_t record_size = 4 + journal_page + 4;
    const std::size_t db_pages = db.size() / db_page;
    if (original_pages > db_pages) return "a journal of a larger database";
    // Even with no page to put back, rolling back cuts the file to the journal's original size; a
    // journal of the store's own with nothing in it yet was made before the file was written.
    if (records == 0)
        return original_pages == db_pages ? std::string() : "a journal of a database of another size";
    bool saw_first_page = false;
    for (std::size_t at = sector, n = 0; at + record_size <= journal.size() && (records == 0xffffffff || n < records);
         at += record_size, ++n) {
        const std::uint32_t number = be32(journal, at);
        if (number == 0 || number > original_pages) continue;  // SQLite skips these too
        const std::string_view before(journal.data() + at + 4, journal_page);
        const std::string_view now(db.data() + (number - 1) * db_page, db_page);
        if (number == 1) {
            saw_first_page = true;
            // The header before one flush: the same file (page size, format, schema) with a change
            // counter one short of the file's, or equal when the flush never reached the file.
            const std::string before_s(before.substr(0, 100)), now_s(now.substr(0, 100));
            const std::uint32_t c_before = be32(before_s, 24), c_now = be32(now_s, 24);
            if (before.substr(0, 24) != now.substr(0, 24) || before.substr(40, 28) != now.substr(40, 28) ||
                (c_before != c_now && c_before + 1 != c_now))
                return "a journal of another database (its header differs from the file's)";
            if (before.substr(100) != now.substr(100)) return "a journal of another database (another table of tables)";
        }
    }
    // The store flushes without spilling pages early, so until the first page is in the journal
    // no page of the file has been written: every recorded page must still be as it was.
    if (!saw_first_page) {
        for (std::size_t at = sector, n = 0;
             at + record_size <= journal.size() && (records == 0xffffffff || n < records); at += record_size, ++n) {
            const std::uint32_t number = be32(journal, at);
            if (number == 0 || number > original_pages) continue;
            if (std::string_view(journal.data() + at + 4, journal_page) !=
                std::string_view(db.data() + (number - 1) * db_page, db_page))
                return "a journal of another database (its pages are not the file's)";
        }
        if (original_pages != db_pages) return "a journal of a database of another size";
    }
    return {};
}

}  // namespace

std::vector<ForeignCompanion> foreign_companions(const fs::path& database) {
    std::vector<ForeignCompanion> foreign;
    const fs::path wal = database.string() + "-wal", shm = database.string() + "-shm",
                   journal = database.string() + "-journal";
    if (!is_there(wal) && !is_there(shm) && !is_there(journal)) return foreign;

    std::error_code ec;
    const bool is_file = fs::is_regular_file(database, ec);
    const std::string db = is_file ? read_file(database) : std::string();
    const bool is_database = db.size() >= 100 && std::memcmp(db.data(), kDatabaseMagic, 16) == 0;
    if (is_file && !db.empty() && !is_database) return foreign;  // a bad file: moved aside with all beside it
    const std::size_t page = is_database ? (std::uint32_t(std::uint8_t(db[16])) << 8 | std::uint8_t(db[17])) : 0;
    if (is_database && (page == 0 || db.size() % (page == 1 ? 65536 : page) != 0)) return foreign;

    // Write-ahead logs: bytes 18 and 19 are 2 in a file that keeps one, 1 in the store's own.
    const bool rollback_file = !is_database || (db[18] == 1 && db[19] == 1);
    if (rollback_file) {
        const char* why = is_database ? "the store keeps no write-ahead log" : "there is no store file for it";
        if (is_there(wal)) foreign.push_back({wal, std::string("a write-ahead log, and ") + why});
        if (is_there(shm)) foreign.push_back({shm, std::string("a write-ahead log's shared memory, and ") + why});
    }

    if (is_there(journal) && !being_written(database)) {
        const std::string j = read_file(journal);
        const bool hot = j.size() >= 28 && std::memcmp(j.data(), kJournalMagic, 8) == 0;
        if (hot) {
            std::string why = is_database ? why_journal_is_foreign(j, db) : std::string();
            if (!is_database && be32(j, 8) != 0) why = "a journal with pages, and there is no store file for it";
            if (!why.empty()) foreign.push_back({journal, why});
        }
    }
    return foreign;
}

}  // namespace rm
