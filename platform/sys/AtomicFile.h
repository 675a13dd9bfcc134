#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

// Safe replacement of a whole file. The bytes go to a temporary file in the same folder, which is
// flushed to the disk and then renamed over the old file, so a crash, a full disk or any other
// failure leaves either the complete old file or the complete new one, never a short file.
namespace sys {

// Makes durable what was written to `fd`, an open file or folder: `path` is the folder, or the
// path the file is about to be renamed to. 0, or -1 with errno set. The functions below take one
// (a test gives its own to see each call); the default is SystemFileSync.
using FileSync = std::function<int(int fd, const std::string& path)>;

// fsync(2) of `fd`; once it succeeded the sync observer, when one is set, is told `path`.
int SystemFileSync(int fd, const std::string& path);

// Creates or replaces `path` with the `size` bytes at `data`. A new file gets the permissions
// that the process's umask gives; a replaced file keeps its permissions. Returns ERROR_SUCCESS or
// the Windows code of the failure (winerr::FromErrno); on failure the old file is untouched and
// no temporary file is left behind. The new file's data is synced (`sync`) before the rename.
//
// With FolderSync::Caller the rename is not yet made durable: the caller writes more files into
// the same folder and then calls SyncFolder once for all of them.
enum class FolderSync { Now, Caller };
int WriteFileAtomically(const std::string& path, const void* data, size_t size,
                        FolderSync folderSync = FolderSync::Now,
                        const FileSync& sync = SystemFileSync);

// Makes the renames into `folder` durable (`sync` of the folder). A folder that cannot be synced
// is no failure: the files in it are complete on the disk either way.
void SyncFolder(const std::string& folder, const FileSync& sync = SystemFileSync);

// Called by SystemFileSync with the path of every file and folder it synced (tests count them);
// an empty observer, the default, stops that. Not meant to be switched while other threads
// write files.
using SyncObserver = std::function<void(const std::string& path)>;
void SetSyncObserver(SyncObserver observer);

// True for a name that WriteFileAtomically gives its temporary files: ".Kavrin-DireZerud.tmp-"
// and six letters or digits.
bool IsTemporaryFileName(std::string_view name);

// Removes the temporary files that a write cut short by a crash or a kill left in `folder`: only
// regular files whose names IsTemporaryFileName accepts, never through a symbolic link (a linked
// folder or a linked entry is left alone). Call it only where no other process may be writing
// into the folder. Returns how many were removed.
int RemoveLeftoverTemporaryFiles(const std::string& folder);

}  // namespace sys
