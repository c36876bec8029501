#pragma once
// A blocking TCP or TLS connection to the sandbox that sends bytes exactly as
// given (a malformed or hostile request) and reads whatever comes back, and
// the sandbox's process as the kernel sees it (descriptors, threads).

#include <gio/gio.h>

#include <string>
#include <string_view>

#include "toolkit/core/gobject_ptr.h"

namespace vdl::test {

// How reading a connection to its end went.
enum class Ending {
  closed,    // end of stream, a TLS end without close, or a reset: the sandbox let go
  timedOut,  // nothing within the connection's timeout: the sandbox held on
};

struct Received {
  std::string bytes;
  Ending ending = Ending::closed;
};

class RawConnection {
 public:
  // A TCP connection to 127.0.0.1:port; with `tls`, a completed handshake that trusts the test CA.
  // Throws std::runtime_error when either fails.
  RawConnection(int port, bool tls, unsigned timeoutSeconds = 30);

  // Sends everything; false when the sandbox closed or reset first.
  bool send(std::string_view bytes);
  // Reads until the end of the stream or the timeout.
  Received readToEnd();
  // Closes without a TLS close, as a client that drops the connection would.
  void drop();

 private:
  tk::GObjectPtr<GSocketConnection> _tcp;
  tk::GObjectPtr<GIOStream> _tls;
  GIOStream* stream() const { return _tls ? _tls.get() : G_IO_STREAM(_tcp.get()); }
};

// The process that listens on 127.0.0.1:port (found through its socket); 0 when none.
int listeningProcess(int port);
int openDescriptors(int pid);
int threadCount(int pid);
// Resident memory (VmRSS) in KiB; 0 when unreadable.
long residentKiB(int pid);

}  // namespace vdl::test
