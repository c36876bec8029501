/*
 * Turns an HttpResponse into the bytes sent on the wire. responseHead writes the status line, the
 * fixed headers and a length or chunked framing, and responseBytes appends the body to it, framed
 * to match.
 */
#include "http_message.h"

#include <algorithm>
#include <cstdio>

namespace vdl::sandbox {

namespace {

// Statuses missing here still go out, with "Unknown" as their phrase.
const char* reasonPhrase(unsigned status) {
  switch (status) {
    case 200: return "OK";
    case 302: return "Found";
    case 400: return "Bad Request";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 408: return "Request Timeout";
    case 411: return "Length Required";
    case 413: return "Payload Too Large";
    case 415: return "Unsupported Media Type";
    case 431: return "Request Header Fields Too Large";
    case 500: return "Internal Server Error";
    default: return "Unknown";
  }
}

}  // namespace

std::string responseHead(const HttpResponse& response) {
  std::string head = "HTTP/1.1 " + std::to_string(response.status) + " " + reasonPhrase(response.status) + "\r\n";
  head += "Server: verdalo-sandbox\r\n";
  if (!response.contentType.empty()) head += "Content-Type: " + response.contentType + "\r\n";
  // Every delivery but chunked declares the whole body's size, even when only part of it is sent.
  if (response.delivery == Delivery::chunked) {
    head += "Transfer-Encoding: chunked\r\n";
  } else {
    head += "Content-Length: " + std::to_string(response.body.size()) + "\r\n";
  }
  for (const auto& [name, value] : response.headers) head += name + ": " + value + "\r\n";
  // Caller headers come before this fixed close, and the blank line ends the head.
  head += "Connection: close\r\n\r\n";
  return head;
}

std::string responseBytes(const HttpResponse& response) {
  std::string bytes = responseHead(response);
  if (response.delivery != Delivery::chunked) return bytes + response.body;
  // A 40000-byte body becomes chunks "4000" (16384), "4000" and "1c40" (7232), then the zero-size
  // last chunk. An empty body is only that last chunk.
  constexpr std::size_t kChunk = 16 * 1024;
  for (std::size_t at = 0; at < response.body.size(); at += kChunk) {
    const std::size_t size = std::min(kChunk, response.body.size() - at);
    char line[32];
    std::snprintf(line, sizeof line, "%zx\r\n", size);
    bytes += line;
    bytes.append(response.body, at, size);
    bytes += "\r\n";
  }
  return bytes + "0\r\n\r\n";
}

}  // namespace vdl::sandbox
