#include "core/text/secret_text.h"

#include <string.h>

#include <algorithm>
#include <utility>

namespace vdl::text {

void wipe(std::string& text) noexcept {
  // Within the size only, so the write stays inside the string's own bytes.
  text.resize(text.capacity());
  explicit_bzero(text.data(), text.size());
  text.clear();
}

SecretText::SecretText(std::string_view text) { append(text); }

SecretText::SecretText(const SecretText& other) { append(other.view()); }

SecretText::SecretText(SecretText&& other) noexcept : _text(std::move(other._text)) {
  // A short text was copied out of the other's inline buffer, not moved.
  wipe(other._text);
}

SecretText& SecretText::operator=(const SecretText& other) {
  if (this != &other) {
    wipe(_text);
    append(other.view());
  }
  return *this;
}

SecretText& SecretText::operator=(SecretText&& other) noexcept {
  if (this != &other) {
    wipe(_text);
    _text.swap(other._text);
    wipe(other._text);
  }
  return *this;
}

SecretText::~SecretText() { wipe(_text); }

void SecretText::reserve(std::size_t size) {
  if (size <= _text.capacity()) return;
  std::string larger;
  larger.reserve(size);
  larger.append(_text);
  wipe(_text);
  _text.swap(larger);
}

void SecretText::append(std::string_view part) {
  const std::size_t needed = _text.size() + part.size();
  if (needed > _text.capacity()) reserve(std::max(needed, 2 * _text.capacity()));
  _text.append(part);
}

std::string SecretText::release() noexcept {
  std::string out = std::move(_text);
  wipe(_text);
  return out;
}

}  // namespace vdl::text
