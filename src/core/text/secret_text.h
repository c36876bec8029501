#pragma once
// Texts that must not linger in memory once used: the password and the sign-in
// request that carries it. Every buffer a SecretText gives up (destroyed,
// assigned over, moved from, outgrown) is overwritten first, so no freed heap
// block keeps the secret for a later reader of the process's memory.
//
//   text::SecretText password(gtk_entry_get_text(entry));   // no other copy
//   body.append("<Password>"); xml::appendEscapedText(body, password.view());

#include <string>
#include <string_view>

namespace vdl::text {

// Overwrites every byte of TEXT's buffer (its whole capacity), then empties it.
void wipe(std::string& text) noexcept;

class SecretText {
 public:
  SecretText() = default;
  // Implicit: a typed text becomes a secret where it is handed over.
  SecretText(std::string_view text);  // NOLINT(google-explicit-constructor)
  SecretText(const char* text) : SecretText(std::string_view(text)) {}  // NOLINT(google-explicit-constructor)
  SecretText(const std::string& text) : SecretText(std::string_view(text)) {}  // NOLINT(google-explicit-constructor)
  SecretText(const SecretText& other);
  SecretText(SecretText&& other) noexcept;
  SecretText& operator=(const SecretText& other);
  SecretText& operator=(SecretText&& other) noexcept;
  ~SecretText();

  std::string_view view() const noexcept { return _text; }
  bool empty() const noexcept { return _text.empty(); }
  std::size_t size() const noexcept { return _text.size(); }

  // Makes room for N bytes in all; appends never leave an outgrown buffer behind.
  void reserve(std::size_t size);
  void append(std::string_view part);
  void append(char c) { append(std::string_view(&c, 1)); }

  // Hands the buffer over without copying it; the taker overwrites it (text::wipe)
  // when done. Leaves this text empty.
  std::string release() noexcept;

 private:
  std::string _text;
};

}  // namespace vdl::text
