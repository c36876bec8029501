#pragma once
// Whole-file reads and crash-safe replacement on the GLib main loop. The
// replacement writes a temporary file beside the target, flushes it to disk and
// renames it over the target, so a crash or a full disk leaves either the old or
// the new file, never a mix; the blocking system calls run on a GIO worker thread.

#include <optional>
#include <string>

#include "toolkit/core/task.h"

namespace vdl {

struct FileReadResult {
  bool exists = false;              // false: no such file (not an error)
  std::string contents;             // when exists and no error
  std::optional<std::string> error; // the file exists but could not be read
};

tk::Task<FileReadResult> readWholeFile(std::string path);

// Nothing on success, otherwise why the file could not be replaced. Creates the
// missing parent folders (mode 0700); the file gets mode 0600.
tk::Task<std::optional<std::string>> replaceFileAtomically(std::string path, std::string contents);

}  // namespace vdl
