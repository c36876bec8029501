#pragma once
// The HTTPS server: `POST /service.asmx` answers the `Access` and `Mob`
// operations, `GET /service.asmx?wsdl` describes them, `POST /control` arms
// faults. Only loopback peers are served.

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "access_service.h"
#include "answer_gate.h"
#include "demo_data.h"
#include "fault_plan.h"
#include "guide_book.h"
#include "http_listener.h"
#include "mob_service.h"
#include "session_registry.h"
#include "soap_answers.h"
#include "text_folding.h"

namespace vdl::sandbox {

class StartError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct ServerOptions {
  int port = 8443;  // 0: any free port
  std::string certFile;
  std::string keyFile;
  PayloadMode payloadMode = PayloadMode::alternate;
  bool quiet = false;  // no line per request
  ConnectionDeadlines deadlines;
};

class SandboxServer {
 public:
  SandboxServer(const DemoData& data, ServerOptions options);
  ~SandboxServer();
  SandboxServer(const SandboxServer&) = delete;
  SandboxServer& operator=(const SandboxServer&) = delete;

  // Loads the certificate and listens on 127.0.0.1; throws StartError.
  void start();
  int port() const { return _port; }

 private:
  HttpResponse handle(const HttpRequest& request);
  HttpResponse handleService(const HttpRequest& request);
  HttpResponse handleControl(const HttpRequest& request);
  HttpResponse answerAccess(const AccessRequest& request, std::optional<FaultSetting>& fault);
  HttpResponse answerMob(const MobRequest& request, std::optional<FaultSetting>& fault);
  HttpResponse withFault(HttpResponse reply, const std::optional<FaultSetting>& fault) const;
  void log(const std::string& line) const;

  const DemoData& _data;
  ServerOptions _options;
  GuideBook _guides;
  TextFolder _folder;
  SessionRegistry _sessions;
  AccessService _access;
  MobService _mob;
  FaultPlan _faults;
  std::shared_ptr<AnswerGate> _held = std::make_shared<AnswerGate>();  // answers of `hold` faults
  PayloadMode _payloadMode;
  std::unique_ptr<HttpListener> _listener;
  int _port = 0;
};

}  // namespace vdl::sandbox
