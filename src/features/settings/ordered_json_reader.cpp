#include "features/settings/ordered_json_reader.h"

#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace vdl {

namespace {

using Json = nlohmann::ordered_json;

// The SAX handler: each value goes straight to the end of the open array or
// object; a repeated name is found through the object's index.
class OrderedBuilder {
 public:
  bool null() { return place(Json(nullptr)); }
  bool boolean(bool value) { return place(Json(value)); }
  bool number_integer(Json::number_integer_t value) { return place(Json(value)); }
  bool number_unsigned(Json::number_unsigned_t value) { return place(Json(value)); }
  bool number_float(Json::number_float_t value, const Json::string_t&) { return place(Json(value)); }
  bool string(Json::string_t& value) { return place(Json(std::move(value))); }
  bool binary(Json::binary_t& value) { return place(Json(std::move(value))); }
  bool key(Json::string_t& name) {
    _key = std::move(name);
    return true;
  }
  bool start_object(std::size_t) {
    Json* made = placed(Json::object());
    _open.push_back({made, {}});
    return true;
  }
  bool start_array(std::size_t) {
    Json* made = placed(Json::array());
    _open.push_back({made, {}});
    return true;
  }
  bool end_object() { return close(); }
  bool end_array() { return close(); }
  bool parse_error(std::size_t, const std::string&, const Json::exception&) { return false; }

  Json take() { return std::move(_root); }

 private:
  struct Open {
    Json* container;  // stays put: its parent gains no member while it is open
    std::unordered_map<std::string, std::size_t> index;  // member name -> position (objects)
  };

  bool place(Json value) {
    placed(std::move(value));
    return true;
  }

  bool close() {
    _open.pop_back();
    return true;
  }

  Json* placed(Json value) {
    if (_open.empty()) {
      _root = std::move(value);
      return &_root;
    }
    Open& top = _open.back();
    if (top.container->is_array()) {
      top.container->push_back(std::move(value));
      return &top.container->back();
    }
    // Appended to the ordered map's vector directly: its own insertion searches.
    auto& members = static_cast<Json::object_t::Container&>(*top.container->get_ptr<Json::object_t*>());
    const auto [at, fresh] = top.index.try_emplace(_key, members.size());
    if (!fresh) {
      members[at->second].second = std::move(value);
      return &members[at->second].second;
    }
    members.emplace_back(std::move(_key), std::move(value));
    return &members.back().second;
  }

  Json _root;
  std::vector<Open> _open;
  std::string _key;
};

}  // namespace

std::optional<nlohmann::ordered_json> readOrderedJson(std::string_view text) {
  OrderedBuilder builder;
  if (!Json::sax_parse(text.begin(), text.end(), &builder)) return std::nullopt;
  return builder.take();
}

}  // namespace vdl
