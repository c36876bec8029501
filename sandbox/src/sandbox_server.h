#pragma once
// The HTTPS server: `POST /service.asmx` answers the `Access` and `Mob`
// operations, `POST /control` arms faults. Only loopback peers are served.

#include <libsoup/soup.h>

#include <list>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "access_service.h"
#include "demo_data.h"
#include "fault_plan.h"
#include "guide_book.h"
#include "mob_service.h"
#include "session_registry.h"
#include "soap_answers.h"
#include "text_folding.h"
#include "toolkit/core/gobject_ptr.h"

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
};

// One answer before any transport fault is applied to it.
struct Reply {
  unsigned status = 200;
  std::string contentType = "text/xml; charset=utf-8";
  std::string body;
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
  struct PendingReply;

  static void onEarly(SoupServer*, SoupServerMessage* message, const char*, GHashTable*, gpointer self);
  static void onRequest(SoupServer*, SoupServerMessage* message, const char* path, GHashTable*, gpointer self);

  void handleService(SoupServerMessage* message);
  void handleControl(SoupServerMessage* message);
  Reply answerAccess(const AccessRequest& request, std::optional<FaultSetting>& fault);
  Reply answerMob(const MobRequest& request, std::optional<FaultSetting>& fault);
  void deliver(SoupServerMessage* message, Reply reply, const std::optional<FaultSetting>& fault);
  void deliverLater(SoupServerMessage* message, Reply reply, int seconds);
  void deliverTruncated(SoupServerMessage* message, const Reply& reply);
  void log(const std::string& line) const;

  const DemoData& _data;
  ServerOptions _options;
  GuideBook _guides;
  TextFolder _folder;
  SessionRegistry _sessions;
  AccessService _access;
  MobService _mob;
  FaultPlan _faults;
  PayloadMode _payloadMode;
  tk::GObjectPtr<SoupServer> _server;
  int _port = 0;
  std::list<std::unique_ptr<PendingReply>> _pending;
};

}  // namespace vdl::sandbox
