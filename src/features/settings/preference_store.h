#pragma once
// The key-value preference store the settings persist in: obtain it, read a text
// by key, write a text by key with an answer whether it was stored.

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "toolkit/core/task.h"

namespace vdl {

enum class PreferenceStoreFailure {
  unreadable,  // the store's file exists but cannot be read
  malformed,   // the store's file is not a JSON object
  wrongType,   // the value under a key is not a text
};

std::string_view code(PreferenceStoreFailure failure);

class PreferenceStoreException : public std::runtime_error {
 public:
  PreferenceStoreException(PreferenceStoreFailure kind, const std::string& detail);
  PreferenceStoreFailure kind() const { return _kind; }

 private:
  PreferenceStoreFailure _kind;
};

class PreferenceStore {
 public:
  virtual ~PreferenceStore() = default;

  // The text stored under the key; nothing when there is none. Throws
  // PreferenceStoreException (wrongType) when the stored value is not a text.
  virtual std::optional<std::string> getString(const std::string& key) const = 0;

  // Stores the text under the key. Completes with true once it is stored (on
  // disk, for a file store), false when it could not be; then the store keeps
  // its previous value. Writes complete in the order they were issued.
  virtual tk::Task<bool> setString(std::string key, std::string value) = 0;

  // True when the store found what it holds unusable when it was obtained, kept
  // it aside and started empty: the settings were reset.
  virtual bool wasReset() const { return false; }
};

// Obtains the store; fails with PreferenceStoreException when it cannot be read.
using PreferenceStoreProvider = std::function<tk::Task<std::shared_ptr<PreferenceStore>>()>;

}  // namespace vdl
