#pragma once
// The open connections, ordered by their last sign of life (oldest first),
// with a count per peer address. It decides who makes room for a newcomer:
// a silent connection, the oldest first, never one we are working on.
//
//   - a peer address holds at most `perPeer` connections;
//   - all peers together hold at most `total` (bounded by the descriptors);
//   - above `watermark`, a connection silent for `floodIdle` is closed as
//     soon as another arrives, instead of at the end of its phase.

#include <glib.h>

#include <cstddef>
#include <list>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "http_connection.h"

namespace vdl::sandbox {

struct ConnectionLimits {
  std::size_t total = 512;
  std::size_t perPeer = 256;
  std::size_t watermark = 384;
  gint64 floodIdleMicroseconds = G_USEC_PER_SEC;
};

// Limits that fit in the process's descriptor limit (RLIMIT_NOFILE).
ConnectionLimits connectionLimitsForThisProcess();

class ConnectionTable {
 public:
  explicit ConnectionTable(ConnectionLimits limits) : _limits(limits) {}

  // Takes `connection` in, closing silent connections to make room; false
  // when no room can be made (everyone is busy), and the caller refuses it.
  bool admit(const std::shared_ptr<HttpConnection>& connection);
  // The connection showed a sign of life: it moves to the young end.
  void touch(HttpConnection* connection);
  void remove(HttpConnection* connection);
  // Empties the table, handing back what it held.
  std::vector<std::shared_ptr<HttpConnection>> takeAll();
  std::size_t size() const { return _index.size(); }
  const ConnectionLimits& limits() const { return _limits; }

 private:
  struct Entry {
    std::shared_ptr<HttpConnection> connection;
    gint64 lastActive = 0;
  };
  using Order = std::list<Entry>;

  // The silent connection that has been so longest (of `peer` unless null),
  // if it has been silent since before `activeBefore`.
  std::shared_ptr<HttpConnection> oldestSilent(const std::string* peer, gint64 activeBefore) const;
  std::size_t connectionsOf(const std::string& peer) const;
  // Closes `victim` (if any) and drops it from the table; false for none.
  bool close(const std::shared_ptr<HttpConnection>& victim);

  ConnectionLimits _limits;
  Order _order;
  std::unordered_map<HttpConnection*, Order::iterator> _index;
  std::unordered_map<std::string, std::size_t> _perPeer;
};

}  // namespace vdl::sandbox
