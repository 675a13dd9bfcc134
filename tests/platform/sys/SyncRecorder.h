#pragma once

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/sys/AtomicFile.h"

namespace testutil {

// A sync function for the atomic writer that notes what each call was given and what the disk
// held at that moment, then makes the real fsync (or fails, when told to).
class SyncRecorder {
 public:
  using Bytes = std::vector<unsigned char>;
  struct Call {
    std::string path;
    bool folder = false;  // the descriptor is a folder
    // A file: its bytes read through the descriptor, what `path` held (nothing when missing),
    // and whether `path` already was the descriptor's file (renamed into place).
    Bytes data;
    std::optional<Bytes> atPath;
    bool renamed = false;
    // A folder: whether the descriptor is the folder at `path`, and its regular files.
    bool isPathFolder = false;
    std::map<std::string, Bytes> files;
  };

  sys::FileSync Function() {
    return [this](int fd, const std::string& path) { return Sync(fd, path); };
  }

  std::vector<Call> calls;
  int failFilesWith = 0;  // an errno value the syncs of files fail with; 0: they succeed

 private:
  static std::optional<Bytes> Read(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    Bytes bytes;
    unsigned char buffer[4096];
    ssize_t n;
    while ((n = ::read(fd, buffer, sizeof buffer)) > 0)
      bytes.insert(bytes.end(), buffer, buffer + n);
    ::close(fd);
    return bytes;
  }
  // The writer's descriptor may be open for writing only: the file is opened anew through it.
  static Bytes ReadFd(int fd) {
    return Read("/proc/self/fd/" + std::to_string(fd)).value_or(Bytes{});
  }
  static bool SameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
  }

  int Sync(int fd, const std::string& path) {
    Call call;
    call.path = path;
    struct stat self {}, named {};
    const bool known = ::fstat(fd, &self) == 0;
    const bool exists = ::stat(path.c_str(), &named) == 0;
    call.folder = known && S_ISDIR(self.st_mode);
    if (call.folder) {
      call.isPathFolder = exists && SameFile(self, named);
      if (DIR* dir = ::opendir(path.c_str())) {
        while (const dirent* entry = ::readdir(dir)) {
          const std::string file = path + "/" + entry->d_name;
          struct stat st {};
          if (::stat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode))
            call.files[entry->d_name] = Read(file).value_or(Bytes{});
        }
        ::closedir(dir);
      }
    } else {
      call.data = ReadFd(fd);
      call.atPath = Read(path);
      call.renamed = exists && known && SameFile(self, named);
    }
    calls.push_back(std::move(call));
    if (!calls.back().folder && failFilesWith != 0) {
      errno = failFilesWith;
      return -1;
    }
    return ::fsync(fd);
  }
};

}  // namespace testutil
