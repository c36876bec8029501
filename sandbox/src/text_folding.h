#pragma once
// Folds text for searching: lower case, accents removed, so "agua" finds
// "Água" and "OLEOS" finds "óleos".

#include <memory>
#include <string>
#include <string_view>

#include <unicode/uversion.h>

U_NAMESPACE_BEGIN
class Transliterator;
U_NAMESPACE_END

namespace vdl::sandbox {

class TextFolder {
 public:
  TextFolder();  // throws std::runtime_error when ICU lacks the rules
  ~TextFolder();
  TextFolder(const TextFolder&) = delete;
  TextFolder& operator=(const TextFolder&) = delete;

  std::string fold(std::string_view text) const;

 private:
  std::unique_ptr<icu::Transliterator> _transliterator;
};

}  // namespace vdl::sandbox
