/*
 * Records the latest stage, outcome, HTTP status, request counts, answer-structure summary and
 * dataset diagnostic of one sign-in or request. enter marks a stage and clears its outcome, while
 * record sets stage, category and code together. snapshot exists only after record, and finish
 * latches on it. After close, every recording call returns at once.
 */
#include "model/session/auth_diagnostic.h"

#include <algorithm>
#include <cstddef>

namespace vdl {

void AuthDiagnostic::enter(AuthDiagnosticStage stage) {
  if (_closed) return;
  // Only the two transport stages drop the HTTP status. Entering a parser stage keeps the status
  // already received for the answer.
  if (stage == AuthDiagnosticStage::accessTransport || stage == AuthDiagnosticStage::mobTransport)
    _httpStatus.reset();
  _stage = stage;
  _category.reset();
  _code.reset();
  _datasetDiagnostic.reset();
}

void AuthDiagnostic::record(AuthDiagnosticStage stage, AuthDiagnosticCategory category,
                            AuthDiagnosticCode code) {
  if (_closed) return;
  _stage = stage;
  _category = category;
  _code = code;
  // A dataset diagnostic is dropped here, so recordDatasetDiagnostic must follow the record it
  // belongs to.
  _datasetDiagnostic.reset();
}

void AuthDiagnostic::accessDispatched() {
  if (_closed) return;
  ++_accessDispatches;
  _httpStatus.reset();
  enter(AuthDiagnosticStage::accessTransport);
}

void AuthDiagnostic::mobDispatched() {
  if (_closed) return;
  ++_mobDispatches;
  _httpStatus.reset();
  enter(AuthDiagnosticStage::mobTransport);
}

void AuthDiagnostic::receivedHttp(int status) {
  if (_closed) return;
  // A status outside 100-599 leaves none: receivedHttp(0) or receivedHttp(600) empties the status
  // rather than keeping the earlier one.
  if (status >= 100 && status <= 599) {
    _httpStatus = status;
  } else {
    _httpStatus.reset();
  }
}

void AuthDiagnostic::recordMobStructure(const std::vector<MobStructurePath>& paths) {
  if (_closed) return;
  _mobStructure.clear();
  for (const MobStructurePath& path : paths) {
    // Ten paths of three names keep only the first 8 paths, each cut to its first 2 names.
    if (_mobStructure.size() == kMaxStructurePaths) break;
    _mobStructure.emplace_back(path.begin(),
                               path.begin() + static_cast<std::ptrdiff_t>(
                                                  std::min(path.size(), kMaxStructureNames)));
  }
}

void AuthDiagnostic::recordDatasetDiagnostic(const DatasetDiagnostic& diagnostic) {
  if (_closed) return;
  _datasetDiagnostic = diagnostic;
}

std::optional<AuthDiagnosticSnapshot> AuthDiagnostic::snapshot() const {
  if (!_stage || !_category || !_code) return std::nullopt;
  return AuthDiagnosticSnapshot{*_code, _mobStructure, _datasetDiagnostic};
}

void AuthDiagnostic::finish() {
  if (!_closed && !_finished && snapshot()) _finished = true;
}

void AuthDiagnostic::clear() {
  _stage.reset();
  _category.reset();
  _code.reset();
  _httpStatus.reset();
  _accessDispatches = 0;
  _mobDispatches = 0;
  _finished = false;
  _mobStructure.clear();
  _datasetDiagnostic.reset();
}

void AuthDiagnostic::close() {
  clear();
  _closed = true;
}

}  // namespace vdl
