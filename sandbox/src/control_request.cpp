/*
 * Turns the JSON body of the control request into a ControlCommand, and renders the resulting
 * state back as JSON. parseControlCommand first refuses any unknown member. It then reads the
 * fault, with parseFault handling its modifiers, and the independent flags. It throws ControlError
 * for the first problem it finds. controlStateJson reads the armed fault back out of the
 * FaultPlan, using the same member names the parser accepts.
 */
#include "control_request.h"

#include <algorithm>
#include <iterator>
#include <nlohmann/json.hpp>

namespace vdl::sandbox {

namespace {

using nlohmann::json;

// A missing member would make json::at throw out_of_range, so every caller checks contains before
// calling this.
std::string textMember(const json& root, const char* name) {
  const json& value = root.at(name);
  if (!value.is_string()) throw ControlError(std::string("\"") + name + "\" must be a text");
  return value.get<std::string>();
}

ArmedFault parseFault(const json& root, FaultKind kind) {
  ArmedFault fault;
  fault.setting.kind = kind;
  if (kind == FaultKind::delay) {
    const auto it = root.find("seconds");
    // is_number_integer refuses 20.5 and "20". The bounds are checked as long long, so a huge
    // value is refused before the int cast could wrap it.
    if (it == root.end() || !it->is_number_integer() || it->get<long long>() < 1 || it->get<long long>() > 600) {
      throw ControlError("\"delay\" needs \"seconds\" between 1 and 600");
    }
    fault.setting.seconds = static_cast<int>(it->get<long long>());
  }
  // An absent scope or operation leaves the ArmedFault default. "any" leaves operation empty,
  // which controlStateJson prints back as "any".
  if (root.contains("scope")) {
    const std::string scope = textMember(root, "scope");
    if (scope != "next" && scope != "all") throw ControlError("\"scope\" must be \"next\" or \"all\"");
    fault.scope = scope == "all" ? FaultScope::all : FaultScope::next;
  }
  if (root.contains("operation")) {
    const std::string operation = textMember(root, "operation");
    if (operation == "Access") {
      fault.operation = Operation::access;
    } else if (operation == "Mob") {
      fault.operation = Operation::mob;
    } else if (operation != "any") {
      throw ControlError("\"operation\" must be \"Access\", \"Mob\" or \"any\"");
    }
  }
  // An action narrows the fault to Mob answers. It is refused next to "operation": "Access";
  // otherwise the operation is forced to Mob, even when "any" was given.
  if (root.contains("action")) {
    const auto action = mobActionFromName(textMember(root, "action"));
    if (!action) throw ControlError("unknown \"action\"");
    if (fault.operation == Operation::access) throw ControlError("\"action\" applies to Mob answers only");
    fault.action = action;
    fault.operation = Operation::mob;
  }
  // Checked after operation and action are settled, so this is reached only with an explicit
  // "operation": "Access".
  if (changesDataset(kind) && fault.operation == Operation::access) {
    throw ControlError("dataset faults apply to Mob answers only");
  }
  return fault;
}

}  // namespace

ControlCommand parseControlCommand(std::string_view text) {
  json root;
  try {
    // Syntax errors become ControlError, the same type as every other refusal in this function.
    root = json::parse(text);
  } catch (const json::parse_error&) {
    throw ControlError("the body is not JSON");
  }
  if (!root.is_object()) throw ControlError("the body must be a JSON object");
  // Unknown members are refused before anything is read, so a misspelt key such as "second" fails
  // instead of being ignored.
  static const char* const kKnown[] = {"fault", "seconds", "scope", "operation", "action", "expireSessions", "payloadForm", "release"};
  for (const auto& item : root.items()) {
    if (std::find(std::begin(kKnown), std::end(kKnown), item.key()) == std::end(kKnown)) {
      throw ControlError("unknown member \"" + item.key() + "\"");
    }
  }
  ControlCommand command;
  if (root.contains("fault")) {
    const std::string name = textMember(root, "fault");
    if (name == "none") {
      command.clearFault = true;
    } else {
      const auto kind = faultKindFromName(name);
      if (!kind) throw ControlError("unknown fault \"" + name + "\"");
      command.fault = parseFault(root, *kind);
    }
  } else if (root.contains("seconds") || root.contains("scope") || root.contains("operation") || root.contains("action")) {
    throw ControlError("\"seconds\", \"scope\", \"operation\" and \"action\" go with \"fault\"");
  }
  if (root.contains("expireSessions")) {
    // operator[] is used only after contains, so it never inserts a null member into root.
    if (!root["expireSessions"].is_boolean()) throw ControlError("\"expireSessions\" must be true or false");
    command.expireSessions = root["expireSessions"].get<bool>();
  }
  if (root.contains("release")) {
    if (!root["release"].is_boolean()) throw ControlError("\"release\" must be true or false");
    command.release = root["release"].get<bool>();
  }
  if (root.contains("payloadForm")) {
    // An unknown form name leaves payloadMode empty, and the next line turns that into an error.
    command.payloadMode = payloadModeFromName(textMember(root, "payloadForm"));
    if (!command.payloadMode) throw ControlError("\"payloadForm\" must be \"alternate\", \"element\" or \"text\"");
  }
  // A body such as {"release": false} or {"expireSessions": false} passes every member check but
  // asks for nothing, so it is refused here.
  if (!command.fault && !command.clearFault && !command.expireSessions && !command.payloadMode && !command.release) {
    throw ControlError("nothing to do: give \"fault\", \"release\", \"expireSessions\" or \"payloadForm\"");
  }
  return command;
}

// Reports the plan's current armed fault, which may come from an earlier request. "seconds"
// appears only for delay, and "action" only when one was set.
std::string controlStateJson(const FaultPlan& plan, PayloadMode mode, std::size_t held) {
  json state = json::object();
  state["ok"] = true;
  if (const auto& armed = plan.armed()) {
    json fault = json::object();
    fault["fault"] = std::string(wireName(armed->setting.kind));
    if (armed->setting.kind == FaultKind::delay) fault["seconds"] = armed->setting.seconds;
    fault["scope"] = armed->scope == FaultScope::all ? "all" : "next";
    fault["operation"] = armed->operation ? std::string(operationName(*armed->operation)) : "any";
    if (armed->action) fault["action"] = std::string(wireName(*armed->action));
    state["armed"] = fault;
  } else {
    // Written as JSON null rather than left out, so "armed" is always present in the reply.
    state["armed"] = nullptr;
  }
  state["payloadForm"] = std::string(wireName(mode));
  state["held"] = held;
  return state.dump();
}

}  // namespace vdl::sandbox
