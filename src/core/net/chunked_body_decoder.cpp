/*
 * Decodes a chunked body incrementally as a state machine: size line, chunk data, the line end
 * after the data, then trailer lines until an empty one. Lines may span several feed() calls and
 * build up in _line. Data is appended straight to _body while _remaining counts down.
 */
#include "core/net/chunked_body_decoder.h"

#include <algorithm>

#include "core/net/https_exchange.h"

namespace vdl::net {

namespace {

// Sixteen hex digits fill 64 bits, so a seventeenth would overflow the size.
constexpr std::size_t kMaxSizeDigits = 16;  // 64 bits

[[noreturn]] void broken() { throw HttpsExchangeError(HttpsFailure::connection); }

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool isControl(char c) {
  const auto byte = static_cast<unsigned char>(c);
  // Tab is allowed in chunk extensions; other C0 controls and DEL are refused.
  return (byte < 0x20 && c != '\t') || byte == 0x7f;
}

}  // namespace

void ChunkedBodyDecoder::feed(std::string_view raw) {
  std::size_t at = 0;
  while (at < raw.size() && _state != State::done) {
    if (_state == State::data) {
      // Takes no more than this feed holds, e.g. 10 bytes remaining with 4 available copies 4 and
      // stays in data.
      const auto take = static_cast<std::size_t>(std::min<std::uint64_t>(_remaining, raw.size() - at));
      _body.append(raw.substr(at, take));
      at += take;
      _remaining -= take;
      if (_remaining == 0) _state = State::dataEnd;
      continue;
    }
    if (collectLine(raw, at)) onLine();
  }
}

bool ChunkedBodyDecoder::collectLine(std::string_view raw, std::size_t& at) {
  const std::size_t end = raw.find('\n', at);
  const std::size_t stop = end == std::string_view::npos ? raw.size() : end;
  const std::size_t taken = stop - at;
  // Counts the partial line kept from earlier feeds, so a line without a line feed cannot grow
  // past the limit.
  if (_line.size() + taken > kLineLimit) broken();
  _line.append(raw.substr(at, taken));
  if (_state == State::trailers) {
    // The line feed counts toward the trailer budget as well.
    _trailerBytes += taken + (end == std::string_view::npos ? 0 : 1);
    if (_trailerBytes > kTrailerLimit) broken();
  }
  if (end == std::string_view::npos) {
    at = raw.size();
    return false;
  }
  at = end + 1;
  if (!_line.empty() && _line.back() == '\r') _line.pop_back();
  return true;
}

void ChunkedBodyDecoder::onLine() {
  switch (_state) {
    case State::size:
      onSizeLine();
      break;
    case State::dataEnd:
      // Nothing may stand between a chunk's data and its line end.
      if (!_line.empty()) broken();
      _state = State::size;
      break;
    case State::trailers:
      // Trailer fields are not used; an empty line ends the body.
      if (_line.empty()) _state = State::done;
      break;
    case State::data:
    case State::done:
      break;
  }
  _line.clear();
}

void ChunkedBodyDecoder::onSizeLine() {
  std::size_t digits = 0;
  std::uint64_t size = 0;
  while (digits < _line.size() && hexValue(_line[digits]) >= 0) {
    // Checked before a digit is added, so sixteen digits pass and a seventeenth throws.
    if (digits == kMaxSizeDigits) broken();
    size = size * 16 + static_cast<std::uint64_t>(hexValue(_line[digits]));
    ++digits;
  }
  if (digits == 0) broken();
  // After the size only blanks, then chunk extensions, which are ignored.
  std::size_t rest = digits;
  while (rest < _line.size() && (_line[rest] == ' ' || _line[rest] == '\t')) ++rest;
  if (rest < _line.size() && _line[rest] != ';') broken();
  if (std::any_of(_line.begin() + static_cast<std::ptrdiff_t>(rest), _line.end(), isControl)) broken();

  if (size == 0) {
    _state = State::trailers;
    return;
  }
  // Written as the room left so it cannot overflow, e.g. limit 100 with 60 bytes taken: a 41-byte
  // chunk throws.
  if (size > _bodyLimit - std::min(_bodyLimit, _body.size())) throw HttpsExchangeError(HttpsFailure::tooLarge);
  _remaining = size;
  _state = State::data;
}

}  // namespace vdl::net
