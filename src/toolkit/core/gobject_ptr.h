#pragma once
// Small owners for GLib/GObject handles so that no path forgets an unref.

#include <glib-object.h>
#include <glib.h>

#include <string>
#include <utility>

namespace vdl::tk {

// Owns one reference to a GObject (or subclass) instance.
template <typename T>
class GObjectPtr {
 public:
  GObjectPtr() = default;
  // Takes over a reference the caller owns (a "transfer full" return value).
  static GObjectPtr adopt(T* object) { return GObjectPtr(object); }
  // Adds a reference of its own (for "transfer none" values).
  static GObjectPtr retain(T* object) {
    if (object) g_object_ref(object);
    return GObjectPtr(object);
  }
  GObjectPtr(const GObjectPtr& other) : _object(other._object) {
    if (_object) g_object_ref(_object);
  }
  GObjectPtr(GObjectPtr&& other) noexcept : _object(std::exchange(other._object, nullptr)) {}
  GObjectPtr& operator=(GObjectPtr other) noexcept {
    std::swap(_object, other._object);
    return *this;
  }
  ~GObjectPtr() { reset(); }

  void reset() {
    if (_object) g_object_unref(std::exchange(_object, nullptr));
  }
  T* get() const { return _object; }
  T* release() { return std::exchange(_object, nullptr); }
  explicit operator bool() const { return _object != nullptr; }

 private:
  explicit GObjectPtr(T* object) : _object(object) {}
  T* _object = nullptr;
};

// Owns a GError; use out() as the GError** argument.
class GErrorPtr {
 public:
  GErrorPtr() = default;
  GErrorPtr(const GErrorPtr&) = delete;
  GErrorPtr& operator=(const GErrorPtr&) = delete;
  GErrorPtr(GErrorPtr&& other) noexcept : _error(std::exchange(other._error, nullptr)) {}
  ~GErrorPtr() { reset(); }

  void reset() {
    if (_error) g_error_free(std::exchange(_error, nullptr));
  }
  GError** out() {
    reset();
    return &_error;
  }
  GError* get() const { return _error; }
  const GError* operator->() const { return _error; }
  explicit operator bool() const { return _error != nullptr; }
  bool matches(GQuark domain, int code) const { return _error && g_error_matches(_error, domain, code); }
  std::string message() const { return _error && _error->message ? _error->message : ""; }

 private:
  GError* _error = nullptr;
};

// Owns a g_malloc'ed string.
class GCharPtr {
 public:
  GCharPtr() = default;
  explicit GCharPtr(gchar* text) : _text(text) {}
  GCharPtr(const GCharPtr&) = delete;
  GCharPtr& operator=(const GCharPtr&) = delete;
  GCharPtr(GCharPtr&& other) noexcept : _text(std::exchange(other._text, nullptr)) {}
  ~GCharPtr() { g_free(_text); }

  gchar** out() {
    g_free(std::exchange(_text, nullptr));
    return &_text;
  }
  const gchar* get() const { return _text; }
  std::string str() const { return _text ? _text : ""; }
  explicit operator bool() const { return _text != nullptr; }

 private:
  gchar* _text = nullptr;
};

// Owns one reference to a GBytes.
class GBytesPtr {
 public:
  GBytesPtr() = default;
  explicit GBytesPtr(GBytes* bytes) : _bytes(bytes) {}
  GBytesPtr(const GBytesPtr&) = delete;
  GBytesPtr& operator=(const GBytesPtr&) = delete;
  GBytesPtr(GBytesPtr&& other) noexcept : _bytes(std::exchange(other._bytes, nullptr)) {}
  ~GBytesPtr() {
    if (_bytes) g_bytes_unref(_bytes);
  }
  GBytes* get() const { return _bytes; }
  explicit operator bool() const { return _bytes != nullptr; }

 private:
  GBytes* _bytes = nullptr;
};

// Removes a main-loop source (timer, idle) when destroyed, unless it already ran out.
class SourceId {
 public:
  SourceId() = default;
  explicit SourceId(guint id) : _id(id) {}
  SourceId(const SourceId&) = delete;
  SourceId& operator=(const SourceId&) = delete;
  SourceId(SourceId&& other) noexcept : _id(std::exchange(other._id, 0)) {}
  SourceId& operator=(SourceId&& other) noexcept {
    if (this != &other) {
      reset();
      _id = std::exchange(other._id, 0);
    }
    return *this;
  }
  ~SourceId() { reset(); }

  void reset() {
    if (_id) g_source_remove(std::exchange(_id, 0));
  }
  // Call from the source's own callback when it returns G_SOURCE_REMOVE.
  void forget() { _id = 0; }

 private:
  guint _id = 0;
};

}  // namespace vdl::tk
