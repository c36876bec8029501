#pragma once
// Bounded whole-file reads and crash-safe replacement on the GLib main loop. The
// replacement writes a temporary file beside the target, flushes it to disk and
// renames it over the target, so a crash or a full disk leaves either the old or
// the new file, never a mix; the blocking system calls run on a GIO worker thread.
//
// Temporary files are named ".<name>.verdalo-save-<pid>-XXXXXX", so one left by a
// writer that was killed is recognised for what it is and removed at the next
// start (removeStaleTemporaries), while a live writer's file is left alone.

#include <cstddef>
#include <optional>
#include <string>

#include "toolkit/core/task.h"

namespace vdl {

struct FileReadResult {
  bool exists = false;              // false: no such file (not an error)
  bool tooLarge = false;            // more than the limit: contents are not read
  bool notRegular = false;          // a FIFO, device or socket (or a link to one): not read
  bool denied = false;              // the permissions forbid reading it
  std::string contents;             // when exists and none of the above
  std::optional<std::string> error; // the file exists but could not be read otherwise
};

// Reads at most `limit` bytes of a regular file; a longer file is reported
// tooLarge without being read further. Never waits: anything but a regular
// file (judged on the opened descriptor, so a swap after a look at the path
// changes nothing) is reported notRegular unread. A folder is an error.
tk::Task<FileReadResult> readWholeFile(std::string path, std::size_t limit);

// Nothing on success, otherwise why the file could not be replaced. Creates the
// missing parent folders (mode 0700); the file gets mode 0600.
tk::Task<std::optional<std::string>> replaceFileAtomically(std::string path, std::string contents);

// Renames the file to "<path>.unreadable-YYYYMMDD-HHMMSS" (local time; "-2",
// "-3", ... appended when taken). The new path, or nothing when it could not be
// moved.
tk::Task<std::optional<std::string>> moveAside(std::string path);

// Removes, beside `path`, the temporary files of replaceFileAtomically whose
// writer process is gone. Never touches `path` itself or any other file;
// failures are ignored.
tk::Task<void> removeStaleTemporaries(std::string path);

// The temporary-file prefix for `path`: ".<name>.verdalo-save-".
std::string temporaryPrefix(const std::string& path);

}  // namespace vdl
