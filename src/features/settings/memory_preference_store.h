#pragma once
// A preference store held in memory only: what verdalo-check loads a stored
// settings text from, and the store of tests that need no disk.

#include <map>
#include <memory>
#include <string>

#include "features/settings/preference_store.h"

namespace vdl {

class MemoryPreferenceStore : public PreferenceStore {
 public:
  MemoryPreferenceStore() = default;
  explicit MemoryPreferenceStore(std::map<std::string, std::string> values) : _values(std::move(values)) {}

  std::optional<std::string> getString(const std::string& key) const override {
    const auto it = _values.find(key);
    if (it == _values.end()) return std::nullopt;
    return it->second;
  }

  tk::Task<bool> setString(std::string key, std::string value) override {
    _values[std::move(key)] = std::move(value);
    co_return true;
  }

  // A provider that always hands out this very store.
  static PreferenceStoreProvider provider(std::shared_ptr<PreferenceStore> store) {
    // The coroutine takes the store by value: a capturing lambda coroutine would
    // read its captures from a closure that may be gone when the task runs.
    return [store = std::move(store)] { return handOut(store); };
  }

 private:
  static tk::Task<std::shared_ptr<PreferenceStore>> handOut(std::shared_ptr<PreferenceStore> store) {
    co_return store;
  }

  std::map<std::string, std::string> _values;
};

}  // namespace vdl
