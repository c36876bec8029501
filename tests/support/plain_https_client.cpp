/*
 * Sends HTTP requests to the sandbox over one libsoup session that trusts the test CA file, and
 * turns each answer into an HttpAnswer. The constructor loads the CA and throws if it cannot. send
 * builds a message, runs the asynchronous exchange to completion on the thread's default main
 * context, and copies out the status, declared length, content type, Location and body. Failures
 * below HTTP throw std::runtime_error, while any HTTP status, error codes included, returns
 * normally.
 */
#include "support/plain_https_client.h"

#include <libsoup/soup.h>

#include <stdexcept>

#include "support/sandbox_process.h"

namespace vdl::test {

PlainHttpsClient::PlainHttpsClient() {
  GError* error = nullptr;
  GTlsDatabase* database = g_tls_file_database_new(kCaFile, &error);
  if (!database) {
    const std::string message = error ? error->message : "unknown";
    g_clear_error(&error);
    throw std::runtime_error("cannot load the test CA: " + message);
  }
  // The session takes its own reference to the database, so ours is dropped right after; the
  // 60-second timeout bounds each exchange.
  _session = soup_session_new_with_options("tls-database", database, "timeout", 60u, nullptr);
  g_object_unref(database);
}

PlainHttpsClient::~PlainHttpsClient() {
  // Cancels anything still pending before the session's last reference is released.
  soup_session_abort(_session);
  g_object_unref(_session);
}

HttpAnswer PlainHttpsClient::send(std::string_view method, const std::string& url, std::string_view contentType,
                                  const std::vector<std::pair<std::string, std::string>>& headers,
                                  std::string_view body) {
  SoupMessage* message = soup_message_new(std::string(method).c_str(), url.c_str());
  if (!message) throw std::runtime_error("bad URL " + url);
  // Idempotent: libsoup then reuses the kept-alive connection for a POST
  // instead of a new TLS handshake per request.
  soup_message_add_flags(message, static_cast<SoupMessageFlags>(SOUP_MESSAGE_NO_REDIRECT | SOUP_MESSAGE_IDEMPOTENT));
  for (const auto& [name, value] : headers) {
    soup_message_headers_append(soup_message_get_request_headers(message), name.c_str(), value.c_str());
  }
  // An empty content type sends no body at all, even when body is not empty.
  if (!contentType.empty()) {
    GBytes* bytes = g_bytes_new(body.data(), body.size());
    soup_message_set_request_body_from_bytes(message, std::string(contentType).c_str(), bytes);
    g_bytes_unref(bytes);
  }
  // Asynchronous on the default context, which it runs until the answer is in.
  struct Exchange {
    GBytes* received = nullptr;
    GError* error = nullptr;
    bool done = false;
  } exchange;
  soup_session_send_and_read_async(
      _session, message, G_PRIORITY_DEFAULT, nullptr,
      +[](GObject* session, GAsyncResult* result, gpointer data) {
        auto* state = static_cast<Exchange*>(data);
        state->received = soup_session_send_and_read_finish(SOUP_SESSION(session), result, &state->error);
        state->done = true;
      },
      &exchange);
  while (!exchange.done) g_main_context_iteration(nullptr, TRUE);
  GError* error = exchange.error;
  GBytes* received = exchange.received;
  if (!received) {
    const std::string text = error ? error->message : "unknown";
    g_clear_error(&error);
    g_object_unref(message);
    throw std::runtime_error("exchange failed: " + text);
  }
  HttpAnswer answer;
  answer.status = soup_message_get_status(message);
  SoupMessageHeaders* responseHeaders = soup_message_get_response_headers(message);
  // Only an answer framed by Content-Length gets declaredLength; chunked or close-delimited
  // answers leave it empty.
  if (soup_message_headers_get_encoding(responseHeaders) == SOUP_ENCODING_CONTENT_LENGTH) {
    answer.declaredLength = soup_message_headers_get_content_length(responseHeaders);
  }
  if (const char* type = soup_message_headers_get_content_type(responseHeaders, nullptr)) answer.contentType = type;
  if (const char* location = soup_message_headers_get_one(responseHeaders, "Location")) answer.location = location;
  gsize size = 0;
  const auto* data = static_cast<const char*>(g_bytes_get_data(received, &size));
  // An empty body can come with a null data pointer, hence the empty-string fallback.
  answer.body.assign(data ? data : "", size);
  g_bytes_unref(received);
  g_object_unref(message);
  return answer;
}

}  // namespace vdl::test
