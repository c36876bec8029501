#pragma once
// A strict decoder of a chunked HTTP/1.1 response body, fed the raw bytes as
// they arrive. libsoup's own decoding takes a size line it cannot read ("zz",
// "-10", a number too long for 64 bits) for the last chunk, and a connection
// closed where the next size line belongs for the end of the body: a cut answer
// would reach the parsers as if whole. Here the body is complete only once the
// zero-length chunk and the end of its trailer section arrived.
//
//   ChunkedBodyDecoder decoder(kResponseLimit);
//   while (!decoder.done()) decoder.feed(nextRawBytes());   // end of stream first: cut
//   std::string body = decoder.take();

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace vdl::net {

class ChunkedBodyDecoder {
 public:
  // Longest size, chunk-end or trailer line accepted, and the whole trailer section.
  static constexpr std::size_t kLineLimit = 4096;
  static constexpr std::size_t kTrailerLimit = 16 * 1024;

  explicit ChunkedBodyDecoder(std::size_t bodyLimit) : _bodyLimit(bodyLimit) {}

  // Decodes what `raw` holds. Bytes after the end of the body are ignored.
  // Throws HttpsExchangeError: connection for broken framing (a size that is not
  // 1 to 16 hex digits, data not followed by its line end, an overlong line),
  // tooLarge when the data would pass the body limit.
  void feed(std::string_view raw);

  bool done() const { return _state == State::done; }
  // The data of every chunk; call once done().
  std::string take() { return std::move(_body); }

 private:
  enum class State { size, data, dataEnd, trailers, done };

  // Collects `raw` into _line up to a line feed; true once a whole line (its
  // CR LF or LF taken off) is in _line. Advances `at`.
  bool collectLine(std::string_view raw, std::size_t& at);
  void onLine();
  void onSizeLine();

  std::size_t _bodyLimit;
  State _state = State::size;
  std::string _line;
  std::uint64_t _remaining = 0;  // data bytes of the current chunk still to come
  std::size_t _trailerBytes = 0;
  std::string _body;
};

}  // namespace vdl::net
