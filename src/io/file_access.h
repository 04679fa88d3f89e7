// Opening files the user names without being led astray by them: reads
// that never wait on a FIFO or a device, and writes that keep to what
// opening the file for writing would allow, follow no link that another
// user planted in a shared folder, never leave a half-written file and
// never leave a temporary file behind.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace calcorra {

// One version of one file: which file it is (device and inode) and its size
// and time of last change, which any write of it changes.
struct FileIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  int64_t modifiedNs = 0;  // since the epoch
  bool operator==(const FileIdentity&) const = default;
};

// The identity of the regular file at "path", links followed; none when
// there is none there.
std::optional<FileIdentity> regularFileIdentity(const std::string& path);

// The folder part of "path" with its slash ("" for a bare name).
std::string folderOf(const std::string& path);

// Opens "path" for reading without waiting: a descriptor of a regular file,
// or -1 when it cannot be opened or is something else (a FIFO, a device, a
// socket, a folder).
int openRegularFile(const std::string& path);

// Reads at most "limit" bytes of the regular file "path" into "bytes";
// false when it cannot be opened (as above) or read.  "identity", when
// given, gets the file's as it was before the read: a file that changes
// during the read no longer has it.
bool readRegularFile(const std::string& path, size_t limit, std::string& bytes,
                     FileIdentity* identity = nullptr);

// What a write does with a symbolic link at the path it is given.
enum class Links {
  follow,   // writes the file it leads to, creating it when it is missing; as the
            // kernel's fs.protected_symlinks has it, a link in a sticky folder that
            // everyone may write is followed only when it belongs to the user or to
            // the folder's owner, and the write is refused otherwise
  replace,  // replaces the link itself, never writing through it
};

// Where a write of a path goes.
struct WriteTarget {
  std::string path;         // the file written: the path, or where its links lead
  bool exists = false;      // a regular file is there, which the write replaces
  bool inPlace = false;     // written through the existing file: it has other hard links or
                            // another owner, or its folder takes no new files
  mode_t mode = 0;          // the permissions of the file written
  FileIdentity identity{};  // of the file there, when it exists
};

// The target of a write of "path", or nothing when opening it for writing
// would not allow one: a path that is not a regular file (a device, a
// FIFO, a socket, a folder), a loop of links, a file that is read-only or
// not the user's to write, a link that may not be followed, an empty path.
std::optional<WriteTarget> findWriteTarget(const std::string& path, Links links);

// Writes "bytes" to "target" and flushes them to disk.  A new file is made
// beside it and renamed into place; one written in place keeps its old
// contents until the new ones are complete and gets them back when the
// write fails.  A temporary file never outlives the write, even when a
// signal ends the program during it (and, where the file system offers
// unnamed files, even when the program is killed).  False on any failure,
// the previous file then being whole.  "written", when given, gets the
// identity of the file as written.
bool writeTarget(const WriteTarget& target, std::string_view bytes, FileIdentity* written = nullptr);

// findWriteTarget followed by writeTarget.
bool writeFileSafely(const std::string& path, std::string_view bytes, Links links);

}  // namespace calcorra
