/*
 * Reads the demonstration data (JSON) into DemoData, checking values while reading and
 * cross-references afterwards. Small readers take a `where` label and throw DataError through
 * fail, so each message names its place, such as "company X: missing \"name\"". parseDemoData
 * fills the sections in file order. checkReferences runs only once everything is read, because
 * contexts refer to LER codes, operations and groups that come later in the file. loadDemoData
 * puts the file path in front of any message. The DemoData lookups are linear searches by exact
 * code, except users, which are matched by lower-cased name.
 */
#include "demo_data.h"

#include "ascii_case.h"
#include "text_shape.h"

#include <glib.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

namespace vdl::sandbox {

namespace {

using nlohmann::json;

// [[noreturn]] lets callers such as parseProfile end without a return statement after the call.
[[noreturn]] void fail(const std::string& where, const std::string& what) {
  throw DataError(where + ": " + what);
}

// A non-object and an absent member are both reported at `where`, the caller's label, which
// locates the entry in the file.
const json& member(const json& object, const char* name, const std::string& where) {
  if (!object.is_object()) fail(where, "expected an object");
  const auto it = object.find(name);
  if (it == object.end()) fail(where, std::string("missing \"") + name + "\"");
  return *it;
}

// Refuses non-strings, texts made only of whitespace (the empty text included), and texts longer
// than maxCodePoints. Length is counted in UTF-8 code points by GLib, not in bytes, so an accented
// name may exceed the limit in bytes and still pass.
std::string text(const json& object, const char* name, const std::string& where, std::size_t maxCodePoints = 255) {
  const json& value = member(object, name, where);
  if (!value.is_string()) fail(where, std::string("\"") + name + "\" must be a text");
  std::string out = value.get<std::string>();
  const bool blank = std::all_of(out.begin(), out.end(), [](unsigned char c) { return std::isspace(c) != 0; });
  if (blank) fail(where, std::string("\"") + name + "\" must not be empty");
  if (g_utf8_strlen(out.c_str(), static_cast<gssize>(out.size())) > static_cast<glong>(maxCodePoints)) {
    fail(where, std::string("\"") + name + "\" is longer than " + std::to_string(maxCodePoints) + " characters");
  }
  return out;
}

// Only JSON integers pass, so 5.0 is refused. Both bounds are inclusive.
std::int64_t integer(const json& object, const char* name, const std::string& where, std::int64_t min,
                     std::int64_t max) {
  const json& value = member(object, name, where);
  if (!value.is_number_integer()) fail(where, std::string("\"") + name + "\" must be an integer");
  const auto out = value.get<std::int64_t>();
  if (out < min || out > max) {
    fail(where, std::string("\"") + name + "\" must lie between " + std::to_string(min) + " and " +
                    std::to_string(max));
  }
  return out;
}

// Reads an optional boolean. An absent member yields fallback, but a present non-boolean is an
// error, not a fallback.
bool flag(const json& object, const char* name, const std::string& where, bool fallback) {
  const auto it = object.find(name);
  if (it == object.end()) return fallback;
  if (!it->is_boolean()) fail(where, std::string("\"") + name + "\" must be true or false");
  return it->get<bool>();
}

// Each list read through here must hold at least one element, so every such section has at least
// one entry.
const json& array(const json& object, const char* name, const std::string& where) {
  const json& value = member(object, name, where);
  if (!value.is_array() || value.empty()) fail(where, std::string("\"") + name + "\" must be a non-empty list");
  return value;
}

// After the shape check, stoi reads the three numbers and GLib decides whether that day exists in
// that month and year, so 2023-02-30 is refused.
bool validDate(const std::string& value) {
  if (!hasShape(value, "dddd-dd-dd")) return false;
  const int year = std::stoi(value.substr(0, 4));
  const int month = std::stoi(value.substr(5, 2));
  const int day = std::stoi(value.substr(8, 2));
  return g_date_valid_dmy(static_cast<GDateDay>(day), static_cast<GDateMonth>(month),
                          static_cast<GDateYear>(year));
}

Establishment establishment(const json& value, const std::string& where) {
  return Establishment{text(value, "name", where), text(value, "locality", where, 100)};
}

// Reports the first repeated key, compared exactly. Callers pass a lower-cased key where matching
// ignores case, as for user names.
template <typename T, typename Key>
void requireUnique(const std::vector<T>& items, Key key, const std::string& what) {
  std::set<std::string> seen;
  for (const T& item : items) {
    if (!seen.insert(key(item)).second) fail(what, "\"" + key(item) + "\" appears twice");
  }
}

// Codes are matched exactly, so "producer" in lower case is refused.
Profile parseProfile(const std::string& code, const std::string& where) {
  for (Profile profile : {Profile::producer, Profile::transporter, Profile::recipient}) {
    if (profileCode(profile) == code) return profile;
  }
  fail(where, "unknown profile \"" + code + "\" (PRODUCER, TRANSPORTER or RECIPIENT)");
}

ContextInfo parseContext(const json& value, const std::string& where) {
  ContextInfo context;
  context.id = text(value, "id", where);
  if (!isUuid(context.id) || context.id == "00000000-0000-0000-0000-000000000000") {
    fail(where, "\"id\" must be a non-zero UUID");
  }
  // Later messages name the context by its id, so the offending entry can be found in the file.
  const std::string at = where + " " + context.id;
  context.profile = parseProfile(text(value, "profile", at), at);
  if (value.contains("function")) context.function = text(value, "function", at, 20);
  const bool manager = context.function.has_value() && *context.function == "MANAGER";
  // Transporters must have function MANAGER, and every other profile must omit function entirely.
  // A producer with "function": "MANAGER" is therefore refused too.
  if (context.profile == Profile::transporter ? !manager : context.function.has_value()) {
    fail(at, "transporter contexts need \"function\": \"MANAGER\"; other profiles take no function");
  }
  context.description = text(value, "description", at, 100);
  context.establishment = establishment(member(value, "establishment", at), at + " establishment");
  context.guideCount = static_cast<int>(integer(value, "guides", at, 1, 5000));
  for (const json& waste : array(value, "wastes", at)) {
    WasteLine line;
    line.ler = text(waste, "ler", at + " waste");
    line.operation = text(waste, "operation", at + " waste " + line.ler);
    line.group = text(waste, "group", at + " waste " + line.ler);
    const json& tonnes = member(waste, "tonnes", at + " waste " + line.ler);
    // tonnes must be exactly two numbers. Integers are accepted and read as double.
    if (!tonnes.is_array() || tonnes.size() != 2 || !tonnes[0].is_number() || !tonnes[1].is_number()) {
      fail(at + " waste " + line.ler, "\"tonnes\" must be [minimum, maximum]");
    }
    line.minTonnes = tonnes[0].get<double>();
    line.maxTonnes = tonnes[1].get<double>();
    // [0.5, 2] passes. [0, 2] fails the minimum, and [3, 2] fails the order.
    if (!(line.minTonnes >= 0.001) || !(line.maxTonnes >= line.minTonnes) || line.maxTonnes > 1e6) {
      fail(at + " waste " + line.ler, "\"tonnes\" must satisfy 0.001 <= minimum <= maximum <= 1000000");
    }
    context.wastes.push_back(std::move(line));
  }
  return context;
}

// A user without a "fault" member gets none. The fault object needs a kind, and delay also needs
// seconds from 1 to 600 read from that same object. Other kinds keep seconds at 0.
std::optional<FaultSetting> parseFault(const json& user, const std::string& where) {
  const auto it = user.find("fault");
  if (it == user.end()) return std::nullopt;
  const std::string name = text(*it, "kind", where + " fault");
  const auto kind = faultKindFromName(name);
  if (!kind) fail(where, "unknown fault kind \"" + name + "\"");
  // Nothing would ever release a fault user's held answers.
  if (*kind == FaultKind::hold) fail(where, "the fault \"hold\" is armed by the control request only");
  FaultSetting setting{*kind, 0};
  if (*kind == FaultKind::delay) setting.seconds = static_cast<int>(integer(*it, "seconds", where, 1, 600));
  return setting;
}

void checkReferences(const DemoData& data) {
  // Uniqueness is checked before the lookups below, because findByCode returns the first match and
  // a duplicate code would shadow the later entry.
  requireUnique(data.companies, [](const Company& c) { return c.code; }, "companies");
  requireUnique(data.users, [](const User& u) { return asciiLower(u.username); }, "users");
  requireUnique(data.states, [](const GuideState& s) { return s.code; }, "states");
  requireUnique(data.operations, [](const CodedText& o) { return o.code; }, "operations");
  requireUnique(data.groupsAndFlows, [](const CatalogEntry& e) { return e.code; }, "groupsAndFlows");
  requireUnique(data.lerCodes, [](const CodedText& l) { return l.code; }, "lerCodes");
  std::set<std::string> contextIds;
  for (const Company& company : data.companies) {
    for (const ContextInfo& context : company.contexts) {
      // Ids are compared lower-cased, so two ids that differ only in letter case count as the same
      // context.
      if (!contextIds.insert(asciiLower(context.id)).second) fail("companies", "context " + context.id + " appears twice");
      for (const WasteLine& waste : context.wastes) {
        const std::string at = "context " + context.id + " waste " + waste.ler;
        if (!data.lerCode(waste.ler)) fail(at, "unknown LER code");
        if (!data.operation(waste.operation)) fail(at, "unknown operation \"" + waste.operation + "\"");
        if (!data.catalogEntry(waste.group)) fail(at, "unknown group or flow \"" + waste.group + "\"");
      }
    }
  }
  for (const User& user : data.users) {
    for (const std::string& code : user.companies) {
      if (!data.company(code)) fail("user " + user.username, "unknown company \"" + code + "\"");
    }
  }
  for (const RecipientSite& recipient : data.generation.recipients) {
    for (const std::string& code : recipient.accepts) {
      if (!data.catalogEntry(code)) fail("recipient " + recipient.site.name, "unknown group or flow \"" + code + "\"");
    }
  }
  // Every weighted code must be a known state. A weight of zero is allowed; a negative one is not.
  for (const auto& [code, weight] : data.generation.stateWeights) {
    if (!data.state(code)) fail("guideGeneration.stateWeights", "unknown state \"" + code + "\"");
    if (weight < 0) fail("guideGeneration.stateWeights", "weights must not be negative");
  }
  // The generator relies on a draft state (guides not yet issued).
  if (!data.state("RA")) fail("states", "the draft state \"RA\" is required");
}

}  // namespace

// The switch covers every enumerator; the final return only serves values outside the enum.
std::string_view profileCode(Profile profile) {
  switch (profile) {
    case Profile::producer: return "PRODUCER";
    case Profile::transporter: return "TRANSPORTER";
    case Profile::recipient: return "RECIPIENT";
  }
  return "";
}

std::string_view roleCode(Profile profile) {
  switch (profile) {
    case Profile::producer: return "P";
    case Profile::transporter: return "T";
    case Profile::recipient: return "D";
  }
  return "";
}

namespace {
// Returns the first item whose code equals CODE exactly, or null. The pointer stays valid only
// while the vector is not changed.
template <typename T>
const T* findByCode(const std::vector<T>& items, std::string_view code) {
  const auto it = std::find_if(items.begin(), items.end(), [&](const T& item) { return item.code == code; });
  return it == items.end() ? nullptr : &*it;
}
}  // namespace

const Company* DemoData::company(std::string_view code) const { return findByCode(companies, code); }
const GuideState* DemoData::state(std::string_view code) const { return findByCode(states, code); }
const CodedText* DemoData::operation(std::string_view code) const { return findByCode(operations, code); }
const CatalogEntry* DemoData::catalogEntry(std::string_view code) const { return findByCode(groupsAndFlows, code); }
const CodedText* DemoData::lerCode(std::string_view code) const { return findByCode(lerCodes, code); }

const User* DemoData::user(std::string_view username) const {
  // User names are matched without regard to letter case, as sign-in forms do.
  const std::string wanted = asciiLower(std::string(username));
  // Every stored name is lower-cased on each call, so one lookup makes a full pass over the users.
  const auto it = std::find_if(users.begin(), users.end(), [&](const User& u) { return asciiLower(u.username) == wanted; });
  return it == users.end() ? nullptr : &*it;
}

// Sections are read in a fixed order and the first problem throws, so a file with several errors
// reports only the first.
DemoData parseDemoData(std::string_view jsonText) {
  json root;
  try {
    root = json::parse(jsonText);
  } catch (const json::parse_error& e) {
    // The JSON library's message states where parsing stopped.
    fail("JSON", e.what());
  }
  DemoData data;
  data.expiryRuleHours = static_cast<int>(integer(root, "expiryRuleHours", "root", 1, 8760));
  data.sessionIdleMinutes = static_cast<int>(integer(root, "sessionIdleMinutes", "root", 1, 525600));
  for (const json& value : array(root, "companies", "root")) {
    Company company;
    company.code = text(value, "code", "company", 50);
    company.name = text(value, "name", "company " + company.code);
    for (const json& context : array(value, "contexts", "company " + company.code)) {
      company.contexts.push_back(parseContext(context, "company " + company.code + " context"));
    }
    data.companies.push_back(std::move(company));
  }
  for (const json& value : array(root, "users", "root")) {
    User user;
    user.username = text(value, "username", "user", 100);
    const std::string at = "user " + user.username;
    user.password = text(value, "password", at, 200);
    user.userId = integer(value, "userId", at, 1, INT64_MAX);
    user.name = text(value, "name", at, 100);
    user.level = text(value, "level", at, 50);
    // Codes are only checked to be strings here; checkReferences later confirms each one names a
    // company.
    for (const json& code : array(value, "companies", at)) {
      if (!code.is_string()) fail(at, "\"companies\" must list company codes");
      user.companies.push_back(code.get<std::string>());
    }
    user.refused = flag(value, "refused", at, false);
    user.fault = parseFault(value, at);
    data.users.push_back(std::move(user));
  }
  for (const json& value : array(root, "states", "root")) {
    GuideState state;
    state.code = text(value, "code", "state", 2);
    state.description = text(value, "description", "state " + state.code);
    // open and final default to false when absent.
    state.open = flag(value, "open", "state " + state.code, false);
    state.final = flag(value, "final", "state " + state.code, false);
    data.states.push_back(std::move(state));
  }
  for (const json& value : array(root, "operations", "root")) {
    // The code is read first so the description's label can name it.
    CodedText operation{text(value, "code", "operation", 20), ""};
    operation.description = text(value, "description", "operation " + operation.code);
    data.operations.push_back(std::move(operation));
  }
  for (const json& value : array(root, "groupsAndFlows", "root")) {
    // type is read before code, so a missing type is reported with the bare "groupsAndFlows"
    // label.
    CatalogEntry entry{text(value, "type", "groupsAndFlows"), text(value, "code", "groupsAndFlows", 100), ""};
    if (entry.type != "GROUP" && entry.type != "FLOW") fail("groupsAndFlows " + entry.code, "type must be GROUP or FLOW");
    entry.description = text(value, "description", "groupsAndFlows " + entry.code);
    data.groupsAndFlows.push_back(std::move(entry));
  }
  for (const json& value : array(root, "lerCodes", "root")) {
    CodedText ler{text(value, "code", "lerCodes"), ""};
    // Both forms are accepted, three digit pairs with or without a trailing asterisk, as the
    // message states.
    if (!hasShape(ler.code, "dd dd dd") && !hasShape(ler.code, "dd dd dd*")) fail("lerCodes", "\"" + ler.code + "\" is not written as NN NN NN or NN NN NN*");
    ler.description = text(value, "description", "lerCodes " + ler.code, 250);
    data.lerCodes.push_back(std::move(ler));
  }
  const json& generation = member(root, "guideGeneration", "root");
  GuideGenerationSettings& settings = data.generation;
  // The seed is read as a non-negative int64 and then widened, so values above INT64_MAX cannot be
  // given.
  settings.seed = static_cast<std::uint64_t>(integer(generation, "seed", "guideGeneration", 0, INT64_MAX));
  settings.firstDate = text(generation, "firstDate", "guideGeneration");
  settings.lastDate = text(generation, "lastDate", "guideGeneration");
  // Comparing the dates as text orders them correctly, because every field has a fixed width.
  // Equal dates are refused, as is anything before 1753-01-01.
  if (!validDate(settings.firstDate) || !validDate(settings.lastDate) || settings.firstDate >= settings.lastDate ||
      settings.firstDate < "1753-01-01") {
    fail("guideGeneration", "firstDate and lastDate must be real dates (YYYY-MM-DD, from 1753), first before last");
  }
  settings.firstGuideId = integer(generation, "firstGuideId", "guideGeneration", 1, INT64_C(1) << 40);
  settings.officialNumberPrefix = text(generation, "officialNumberPrefix", "guideGeneration", 10);
  const json& weights = member(generation, "stateWeights", "guideGeneration");
  if (!weights.is_object() || weights.empty()) fail("guideGeneration", "\"stateWeights\" must map state codes to weights");
  // The JSON library's default object keeps keys sorted, so stateWeights follows key order rather
  // than file order.
  for (const auto& [code, weight] : weights.items()) {
    if (!weight.is_number_integer()) fail("guideGeneration.stateWeights", "weights must be integers");
    settings.stateWeights.emplace_back(code, weight.get<int>());
  }
  for (const json& value : array(generation, "recipients", "guideGeneration")) {
    // The recipient's name labels it in the messages that follow.
    RecipientSite recipient{establishment(value, "guideGeneration.recipients"), {}};
    for (const json& code : array(value, "accepts", "recipient " + recipient.site.name)) {
      if (!code.is_string()) fail("recipient " + recipient.site.name, "\"accepts\" must list group or flow codes");
      recipient.accepts.push_back(code.get<std::string>());
    }
    settings.recipients.push_back(std::move(recipient));
  }
  for (const json& value : array(generation, "senders", "guideGeneration")) {
    settings.senders.push_back(establishment(value, "guideGeneration.senders"));
  }
  // Reached only when every section was read without error.
  checkReferences(data);
  return data;
}

DemoData loadDemoData(const std::string& path) {
  // Binary mode passes the file's bytes to the JSON parser unchanged.
  std::ifstream in(path, std::ios::binary);
  if (!in) throw DataError("cannot read the demonstration data file " + path);
  std::ostringstream content;
  content << in.rdbuf();
  try {
    return parseDemoData(content.str());
  } catch (const DataError& e) {
    // Puts the path in front of the message, giving "<path>: company X: missing \"name\"".
    throw DataError(path + ": " + e.what());
  }
}

}  // namespace vdl::sandbox
