#pragma once
// The trace of the last stage reached by a sign-in or by one service request:
// its outcome (category and code), the HTTP status, request counts, a short
// summary of the answer's structure and the dataset parser's diagnostic. It
// lives in memory only and is never logged, printed or shown.
//
// Usage:
//   trace.mobDispatched();
//   trace.receivedHttp(200);
//   trace.record(AuthDiagnosticStage::datasetParser, AuthDiagnosticCategory::success,
//                AuthDiagnosticCode::mobDatasetOk);
//   if (auto snapshot = trace.snapshot()) ...
//   trace.close();   // every later recording does nothing

#include <memory>
#include <optional>
#include <vector>

#include "model/trace/dataset_diagnostic.h"
#include "model/session/auth_diagnostic_values.h"

namespace vdl {

using MobStructurePath = std::vector<MobStructureName>;

struct AuthDiagnosticSnapshot {
  AuthDiagnosticCode code;
  std::vector<MobStructurePath> mobStructure;
  std::optional<DatasetDiagnostic> datasetDiagnostic;
};

class AuthDiagnostic {
 public:
  static constexpr std::size_t kMaxStructurePaths = 8;
  static constexpr std::size_t kMaxStructureNames = 2;

  const std::optional<AuthDiagnosticStage>& stage() const noexcept { return _stage; }
  const std::optional<AuthDiagnosticCategory>& category() const noexcept { return _category; }
  const std::optional<AuthDiagnosticCode>& code() const noexcept { return _code; }
  const std::optional<int>& httpStatus() const noexcept { return _httpStatus; }
  int accessDispatches() const noexcept { return _accessDispatches; }
  int mobDispatches() const noexcept { return _mobDispatches; }
  bool finished() const noexcept { return _finished; }
  bool closed() const noexcept { return _closed; }
  const std::vector<MobStructurePath>& mobStructure() const noexcept { return _mobStructure; }
  const std::optional<DatasetDiagnostic>& datasetDiagnostic() const noexcept {
    return _datasetDiagnostic;
  }

  void enter(AuthDiagnosticStage stage);
  void record(AuthDiagnosticStage stage, AuthDiagnosticCategory category, AuthDiagnosticCode code);
  void accessDispatched();
  void mobDispatched();
  void receivedHttp(int status);
  void recordMobStructure(const std::vector<MobStructurePath>& paths);
  void recordDatasetDiagnostic(const DatasetDiagnostic& diagnostic);

  // Present when stage, category and code are all known.
  std::optional<AuthDiagnosticSnapshot> snapshot() const;
  void finish();
  // Back to the initial state, except that a closed trace stays closed.
  void clear();
  void close();

 private:
  std::optional<AuthDiagnosticStage> _stage;
  std::optional<AuthDiagnosticCategory> _category;
  std::optional<AuthDiagnosticCode> _code;
  std::optional<int> _httpStatus;
  int _accessDispatches = 0;
  int _mobDispatches = 0;
  bool _finished = false;
  bool _closed = false;
  std::vector<MobStructurePath> _mobStructure;
  std::optional<DatasetDiagnostic> _datasetDiagnostic;
};

// The caller's trace, or a new one when the caller keeps none: the steps below
// an entry point always have a trace to record into.
inline std::shared_ptr<AuthDiagnostic> traceOrOwn(std::shared_ptr<AuthDiagnostic> trace) {
  return trace ? trace : std::make_shared<AuthDiagnostic>();
}

}  // namespace vdl
