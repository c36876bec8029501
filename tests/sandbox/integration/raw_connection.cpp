/*
 * Opens blocking TCP or TLS client connections to the sandbox on loopback through GIO, and reads
 * the kernel's view of the sandbox's process from /proc. The RawConnection constructor connects
 * and, for TLS, wraps the socket and completes the handshake; send, readToEnd and drop then all
 * use stream(), which prefers the TLS stream when there is one. listeningProcess finds the pid
 * behind a listening port by taking the socket's inode from /proc/net/tcp and matching it against
 * every process's descriptor links. The other free functions take that pid and count its
 * descriptors or threads, or read its resident memory.
 */
#include "raw_connection.h"

#include <glib/gstdio.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "support/sandbox_process.h"

namespace vdl::test {

RawConnection::RawConnection(int port, bool tls, unsigned timeoutSeconds) {
  tk::GObjectPtr<GSocketClient> client = tk::GObjectPtr<GSocketClient>::adopt(g_socket_client_new());
  // The timeout carries over to the connection's socket, so a read that waits too long fails with
  // G_IO_ERROR_TIMED_OUT, which readToEnd reports as Ending::timedOut.
  g_socket_client_set_timeout(client.get(), timeoutSeconds);
  tk::GErrorPtr error;
  _tcp = tk::GObjectPtr<GSocketConnection>::adopt(
      g_socket_client_connect_to_host(client.get(), "127.0.0.1", static_cast<guint16>(port), nullptr, error.out()));
  if (!_tcp) throw std::runtime_error("cannot connect: " + error.message());
  // For plain TCP, _tls stays empty, so stream() hands out the TCP stream itself.
  if (!tls) return;
  tk::GObjectPtr<GTlsDatabase> database =
      tk::GObjectPtr<GTlsDatabase>::adopt(g_tls_file_database_new(kCaFile, error.out()));
  if (!database) throw std::runtime_error("cannot load the test CA: " + error.message());
  tk::GObjectPtr<GSocketConnectable> identity =
      tk::GObjectPtr<GSocketConnectable>::adopt(g_network_address_new("localhost", static_cast<guint16>(port)));
  _tls = tk::GObjectPtr<GIOStream>::adopt(g_tls_client_connection_new(G_IO_STREAM(_tcp.get()), identity.get(), error.out()));
  if (!_tls) throw std::runtime_error("cannot start TLS: " + error.message());
  // The test CA must be set before the handshake below, or the sandbox's certificate would not be
  // trusted.
  g_tls_connection_set_database(G_TLS_CONNECTION(_tls.get()), database.get());
  if (!g_tls_connection_handshake(G_TLS_CONNECTION(_tls.get()), nullptr, error.out())) {
    throw std::runtime_error("TLS handshake failed: " + error.message());
  }
}

bool RawConnection::send(std::string_view bytes) {
  // No error is kept: a closed or reset peer, or any other write failure, just gives false.
  return g_output_stream_write_all(g_io_stream_get_output_stream(stream()), bytes.data(), bytes.size(), nullptr,
                                   nullptr, nullptr);
}

Received RawConnection::readToEnd() {
  Received received;
  char buffer[16 * 1024];
  for (;;) {
    tk::GErrorPtr error;
    const gssize count =
        g_input_stream_read(g_io_stream_get_input_stream(stream()), buffer, sizeof buffer, nullptr, error.out());
    if (count > 0) {
      received.bytes.append(buffer, static_cast<std::size_t>(count));
      continue;
    }
    // A count of 0 is the end of the stream; any error other than a timeout (a reset, a TLS end
    // without close) keeps the default Ending::closed.
    if (error.matches(G_IO_ERROR, G_IO_ERROR_TIMED_OUT)) received.ending = Ending::timedOut;
    return received;
  }
}

void RawConnection::drop() {
  // Only the TCP socket is closed, under any TLS layer, so no TLS close is sent.
  g_socket_close(g_socket_connection_get_socket(_tcp.get()), nullptr);
}

namespace {

std::string readText(const std::string& path) {
  std::ifstream in(path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

int countEntries(const std::string& folder) {
  GDir* dir = g_dir_open(folder.c_str(), 0, nullptr);
  // -1 when the folder cannot be opened, for instance once the process is gone.
  if (!dir) return -1;
  int count = 0;
  while (g_dir_read_name(dir)) ++count;
  g_dir_close(dir);
  return count;
}

}  // namespace

int listeningProcess(int port) {
  // /proc/net/tcp: "sl local_address rem_address st ... inode"; 0A is LISTEN.
  char local[32];
  // The local address in the table's form, with the port as four upper-case hex digits: port 8443
  // gives "0100007F:20FB".
  std::snprintf(local, sizeof local, "0100007F:%04X", port);
  std::istringstream table(readText("/proc/net/tcp"));
  std::string line;
  std::string inode;
  while (std::getline(table, line)) {
    std::istringstream fields(line);
    std::string slot, address, remote, state, queues, timer, retransmits, uid, timeout, node;
    fields >> slot >> address >> remote >> state >> queues >> timer >> retransmits >> uid >> timeout >> node;
    // The table's header line never matches; when several lines do, the last one's inode is kept.
    if (address == local && state == "0A") inode = node;
  }
  if (inode.empty()) return 0;
  const std::string target = "socket:[" + inode + "]";
  GDir* processes = g_dir_open("/proc", 0, nullptr);
  int found = 0;
  while (const char* name = processes ? g_dir_read_name(processes) : nullptr) {
    // Once a pid is found, the remaining /proc entries are still read but skipped.
    if (!g_ascii_isdigit(name[0]) || found) continue;
    const std::string fdFolder = std::string("/proc/") + name + "/fd";
    GDir* fds = g_dir_open(fdFolder.c_str(), 0, nullptr);
    while (const char* fd = fds ? g_dir_read_name(fds) : nullptr) {
      gchar* link = g_file_read_link((fdFolder + "/" + fd).c_str(), nullptr);
      if (link && target == link) found = std::atoi(name);
      g_free(link);
    }
    if (fds) g_dir_close(fds);
  }
  if (processes) g_dir_close(processes);
  return found;
}

int openDescriptors(int pid) { return countEntries("/proc/" + std::to_string(pid) + "/fd"); }

int threadCount(int pid) { return countEntries("/proc/" + std::to_string(pid) + "/task"); }

long residentKiB(int pid) {
  std::istringstream status(readText("/proc/" + std::to_string(pid) + "/status"));
  std::string line;
  while (std::getline(status, line)) {
    // atol skips the spaces after the six-character prefix and stops at " kB": "VmRSS:    5120 kB"
    // gives 5120.
    if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
  }
  return 0;
}

}  // namespace vdl::test
