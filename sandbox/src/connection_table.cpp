#include "connection_table.h"

#include <sys/resource.h>

#include <algorithm>
#include <limits>

namespace vdl::sandbox {

namespace {

constexpr std::size_t kMostConnections = 512;
constexpr std::size_t kFewestConnections = 16;
// Descriptors kept for the program itself: listening socket, data and
// certificate files, GLib's wake-up pipes, standard streams.
constexpr rlim_t kOwnDescriptors = 64;

}  // namespace

ConnectionLimits connectionLimitsForThisProcess() {
  std::size_t total = kMostConnections;
  struct rlimit files {};
  if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur != RLIM_INFINITY) {
    const rlim_t room = files.rlim_cur > kOwnDescriptors ? files.rlim_cur - kOwnDescriptors : 0;
    total = std::clamp<std::size_t>(static_cast<std::size_t>(room), kFewestConnections, kMostConnections);
  }
  ConnectionLimits limits;
  limits.total = total;
  // One address alone never reaches the watermark: closing early is for
  // floods from many addresses at once.
  limits.perPeer = total / 2;
  limits.watermark = total * 3 / 4;
  return limits;
}

bool ConnectionTable::admit(const std::shared_ptr<HttpConnection>& connection) {
  const std::string& peer = connection->peer();
  const gint64 now = g_get_monotonic_time();
  constexpr gint64 kAnyTime = std::numeric_limits<gint64>::max();
  while (connectionsOf(peer) >= _limits.perPeer) {
    if (!close(oldestSilent(&peer, kAnyTime))) return false;
  }
  while (size() >= _limits.total) {
    if (!close(oldestSilent(nullptr, kAnyTime))) return false;
  }
  while (size() >= _limits.watermark) {
    if (!close(oldestSilent(nullptr, now - _limits.floodIdleMicroseconds))) break;
  }
  _order.push_back(Entry{connection, now});
  _index.emplace(connection.get(), std::prev(_order.end()));
  ++_perPeer[peer];
  return true;
}

std::size_t ConnectionTable::connectionsOf(const std::string& peer) const {
  const auto found = _perPeer.find(peer);
  return found == _perPeer.end() ? 0 : found->second;
}

bool ConnectionTable::close(const std::shared_ptr<HttpConnection>& victim) {
  if (!victim) return false;
  victim->abort();
  remove(victim.get());  // already done through its closed event; this keeps the loops above finite regardless
  return true;
}

void ConnectionTable::touch(HttpConnection* connection) {
  const auto found = _index.find(connection);
  if (found == _index.end()) return;
  found->second->lastActive = g_get_monotonic_time();
  _order.splice(_order.end(), _order, found->second);
}

void ConnectionTable::remove(HttpConnection* connection) {
  const auto found = _index.find(connection);
  if (found == _index.end()) return;
  const auto peer = _perPeer.find(connection->peer());
  if (peer != _perPeer.end() && --peer->second == 0) _perPeer.erase(peer);
  // The entry may hold the last reference: the connection is released after
  // the table is consistent again.
  const std::shared_ptr<HttpConnection> keep = std::move(found->second->connection);
  _order.erase(found->second);
  _index.erase(found);
}

std::vector<std::shared_ptr<HttpConnection>> ConnectionTable::takeAll() {
  std::vector<std::shared_ptr<HttpConnection>> all;
  for (Entry& entry : _order) all.push_back(std::move(entry.connection));
  _order.clear();
  _index.clear();
  _perPeer.clear();
  return all;
}

std::shared_ptr<HttpConnection> ConnectionTable::oldestSilent(const std::string* peer, gint64 activeBefore) const {
  for (const Entry& entry : _order) {
    if (entry.lastActive >= activeBefore) return nullptr;  // everyone after it is younger still
    if (!entry.connection->silent()) continue;
    if (peer && entry.connection->peer() != *peer) continue;
    return entry.connection;
  }
  return nullptr;
}

}  // namespace vdl::sandbox
