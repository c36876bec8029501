#pragma once
// One HTTP/1.1 request as the sandbox reads it, and the answer it sends back.
// Every connection carries one exchange: answers always say `Connection: close`.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vdl::sandbox {

class AnswerGate;

struct HttpRequest {
  std::string method;
  std::string path;   // the target before '?'
  std::string query;  // the target after '?', without it
  std::vector<std::pair<std::string, std::string>> headers;  // names in lower case
  std::string body;
  bool fromLoopback = false;

  // The first header of that name (given in lower case).
  std::optional<std::string> header(std::string_view lowerName) const;
};

// How the answer leaves the connection.
enum class Delivery {
  whole,       // with Content-Length
  chunked,     // chunked, no length
  cutHalfway,  // the full length declared, half the body sent, then a reset
};

struct HttpResponse {
  unsigned status = 200;
  std::string contentType = "text/xml; charset=utf-8";
  std::string body;
  std::vector<std::pair<std::string, std::string>> headers;  // extra ones (Location, Allow)
  Delivery delivery = Delivery::whole;
  int delaySeconds = 0;  // held back this long before it is sent
  std::shared_ptr<AnswerGate> gate;  // held back until this gate opens
};

// The bytes of the status line and headers (ending with the blank line).
std::string responseHead(const HttpResponse& response);
// The head and the body as they travel for `whole` and `chunked`.
std::string responseBytes(const HttpResponse& response);

}  // namespace vdl::sandbox
