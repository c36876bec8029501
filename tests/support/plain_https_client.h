#pragma once
// A plain libsoup client for talking to the sandbox in tests: it trusts the
// test CA, follows no redirects and hands back the answer as it came.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

typedef struct _SoupSession SoupSession;

namespace vdl::test {

struct HttpAnswer {
  unsigned status = 0;
  std::optional<long long> declaredLength;  // Content-Length, when declared
  std::string contentType;
  std::optional<std::string> location;
  std::string body;
};

class PlainHttpsClient {
 public:
  PlainHttpsClient();  // trusts kCaFile
  ~PlainHttpsClient();
  PlainHttpsClient(const PlainHttpsClient&) = delete;
  PlainHttpsClient& operator=(const PlainHttpsClient&) = delete;

  // Throws std::runtime_error when the exchange fails below HTTP.
  HttpAnswer send(std::string_view method, const std::string& url, std::string_view contentType,
                  const std::vector<std::pair<std::string, std::string>>& headers, std::string_view body);
  HttpAnswer post(const std::string& url, std::string_view contentType, std::string_view body,
                  const std::vector<std::pair<std::string, std::string>>& headers = {}) {
    return send("POST", url, contentType, headers, body);
  }

 private:
  SoupSession* _session = nullptr;
};

}  // namespace vdl::test
