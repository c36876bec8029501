#pragma once
// A file written piece by piece beside its target and put in place only when
// complete: the pieces go to a temporary ".<name>.verdalo-export-XXXXXX" in the
// target's folder, commit() flushes it to disk and renames it over the target
// (an existing target stays untouched until then), and anything else (a failed
// write, discard(), destruction) removes the temporary. The writes are small
// and synchronous. GTK-free.
//
//   auto file = PartialFile::create("/home/ana/guias.csv");
//   if (file && file->append(text) && file->commit()) ...

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace vdl {

class PartialFile {
 public:
  // Nothing when the temporary cannot be created beside `target`.
  static std::unique_ptr<PartialFile> create(const std::string& target);
  ~PartialFile();
  PartialFile(const PartialFile&) = delete;
  PartialFile& operator=(const PartialFile&) = delete;

  // False once any write failed (a full disk, a lost folder); the temporary is then gone.
  bool append(std::string_view bytes);
  // Flushes, closes and renames into place; false (and nothing left) on failure.
  bool commit();
  // Removes the temporary; the target is left as it was.
  void discard();

  const std::string& temporaryPath() const noexcept { return _temporary; }

 private:
  PartialFile(std::string target, std::string temporary, int descriptor);

  std::string _target;
  std::string _temporary;
  int _descriptor = -1;
};

}  // namespace vdl
