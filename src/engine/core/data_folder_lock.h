#pragma once
// One running game per data folder. Two games on one folder would each flush their own memory over
// the other's changes (a car bought in one, coins collected in the other: one of them is lost), so
// the game holds a lock on "roadmere.lock" in the folder for as long as it runs. The system lets go
// of it however the process ends (a crash, SIGKILL), so it never stays behind; the file itself is
// left in place and only says which process holds it.
#include <filesystem>
#include <string>

namespace rm {

class DataFolderLock {
public:
    DataFolderLock() = default;
    ~DataFolderLock() { release(); }
    DataFolderLock(const DataFolderLock&) = delete;
    DataFolderLock& operator=(const DataFolderLock&) = delete;

    enum class Result {
        held,    // ours until release()
        in_use,  // another running game holds it
        failed,  // no lock could be had (ERROR says why)
    };
    // Takes the lock of FOLDER (which must exist). ERROR: for in_use, a line for the player naming
    // the folder (and the other game's process where known); for failed, the reason.
    Result acquire(const std::filesystem::path& folder, std::string& error);
    void release();
    bool held() const { return fd_ >= 0; }

    static constexpr const char* kFileName = "roadmere.lock";

private:
    int fd_ = -1;
};

}  // namespace rm
