#include "features/guides/export/partial_file.h"

#include <fcntl.h>
#include <glib.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <vector>

namespace vdl {

std::unique_ptr<PartialFile> PartialFile::create(const std::string& target) {
  const std::filesystem::path path(target);
  if (!path.has_filename()) return nullptr;
  // Appended piece by piece: gcc 12 misreads `"." + std::string` as an overlapping copy at -O3.
  std::string hidden = ".";
  hidden += path.filename().string();
  hidden += ".verdalo-export-XXXXXX";
  const std::string pattern = (path.parent_path() / hidden).string();
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  // The usual mode for a new file (0666 less the umask), unlike mkstemp's private one.
  const int descriptor = g_mkstemp_full(name.data(), O_RDWR | O_CLOEXEC, 0666);
  if (descriptor < 0) return nullptr;
  return std::unique_ptr<PartialFile>(new PartialFile(target, name.data(), descriptor));
}

PartialFile::PartialFile(std::string target, std::string temporary, int descriptor)
    : _target(std::move(target)), _temporary(std::move(temporary)), _descriptor(descriptor) {}

PartialFile::~PartialFile() { discard(); }

bool PartialFile::append(std::string_view bytes) {
  if (_descriptor < 0) return false;
  while (!bytes.empty()) {
    const ssize_t written = ::write(_descriptor, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      discard();
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

bool PartialFile::commit() {
  if (_descriptor < 0) return false;
  // A full disk may show only when the data reaches it.
  const bool flushed = ::fsync(_descriptor) == 0;
  const bool closed = ::close(_descriptor) == 0;
  _descriptor = -1;
  if (!flushed || !closed || std::rename(_temporary.c_str(), _target.c_str()) != 0) {
    discard();
    return false;
  }
  _temporary.clear();
  return true;
}

void PartialFile::discard() {
  if (_descriptor >= 0) {
    ::close(_descriptor);
    _descriptor = -1;
  }
  if (!_temporary.empty()) {
    ::unlink(_temporary.c_str());
    _temporary.clear();
  }
}

}  // namespace vdl
