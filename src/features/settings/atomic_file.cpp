#include "features/settings/atomic_file.h"

#include <fcntl.h>
#include <gio/gio.h>
#include <glib/gstdio.h>
#include <unistd.h>

#include <sys/stat.h>

#include <cctype>
#include <csignal>
#include <cstdlib>
#include <cerrno>
#include <cstring>
#include <functional>
#include <memory>

#include "toolkit/core/awaitables.h"
#include "toolkit/core/gobject_ptr.h"

namespace vdl {

namespace {

struct ReplaceJob {
  std::string path;
  std::string contents;
};

void setErrno(GError** error, int code, const std::string& what) {
  g_set_error(error, G_IO_ERROR, g_io_error_from_errno(code), "%s: %s", what.c_str(), g_strerror(code));
}

bool writeAll(int fd, const std::string& contents) {
  std::size_t written = 0;
  while (written < contents.size()) {
    const ssize_t n = write(fd, contents.data() + written, contents.size() - written);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    written += static_cast<std::size_t>(n);
  }
  return true;
}

// Runs on a worker thread: touches nothing but the job and the file system.
bool replaceNow(const ReplaceJob& job, GError** error) {
  const tk::GCharPtr dir(g_path_get_dirname(job.path.c_str()));
  const tk::GCharPtr base(g_path_get_basename(job.path.c_str()));
  if (g_mkdir_with_parents(dir.get(), 0700) != 0) {
    setErrno(error, errno, std::string("cannot create ") + dir.get());
    return false;
  }
  std::string temp = std::string(dir.get()) + "/" + temporaryPrefix(job.path) + std::to_string(getpid()) + "-XXXXXX";
  const int fd = g_mkstemp_full(temp.data(), O_WRONLY | O_CLOEXEC, 0600);
  if (fd < 0) {
    setErrno(error, errno, "cannot create a temporary file in " + std::string(dir.get()));
    return false;
  }
  // Keeps the first failure (errno and the step) and removes the temporary file.
  int failure = 0;
  std::string step;
  const auto failed = [&](std::string what) {
    if (failure == 0) {
      failure = errno;
      step = std::move(what);
    }
  };
  if (!writeAll(fd, job.contents)) {
    failed("cannot write " + temp);
  } else if (fsync(fd) != 0) {
    failed("cannot flush " + temp);
  }
  if (close(fd) != 0) failed("cannot close " + temp);
  if (failure == 0 && g_rename(temp.c_str(), job.path.c_str()) != 0) failed("cannot replace " + job.path);
  if (failure != 0) {
    g_unlink(temp.c_str());
    setErrno(error, failure, step);
    return false;
  }
  // Makes the rename itself durable; the new file is already complete either way.
  const int dirFd = open(dir.get(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd >= 0) {
    fsync(dirFd);
    close(dirFd);
  }
  return true;
}

void replaceInThread(GTask* task, gpointer, gpointer data, GCancellable*) {
  GError* error = nullptr;
  if (replaceNow(*static_cast<const ReplaceJob*>(data), &error)) {
    g_task_return_boolean(task, TRUE);
  } else {
    g_task_return_error(task, error);
  }
}

// Runs `work` on a GIO worker thread and hands its result back on the loop.
// `work` must not throw and must touch nothing but its own captures.
template <typename T>
tk::Task<T> inWorker(std::function<T()> work) {
  struct Job {
    std::function<T()> work;
    std::optional<T> result;
  };
  auto job = std::make_shared<Job>(Job{std::move(work), std::nullopt});
  co_await tk::gioCall([&](GAsyncReadyCallback callback, gpointer data) {
    const auto task = tk::GObjectPtr<GTask>::adopt(g_task_new(nullptr, nullptr, callback, data));
    g_task_set_task_data(task.get(), new std::shared_ptr<Job>(job),
                         [](gpointer held) { delete static_cast<std::shared_ptr<Job>*>(held); });
    g_task_run_in_thread(task.get(), [](GTask* running, gpointer, gpointer held, GCancellable*) {
      auto& shared = *static_cast<std::shared_ptr<Job>*>(held);
      shared->result = shared->work();
      g_task_return_boolean(running, TRUE);
    });
  });
  co_return std::move(*job->result);
}

// What a failed stat or open says about the file.
void noteOpenFailure(int code, FileReadResult& result) {
  if (code == ENOENT) return;  // no such file, a dangling link included
  result.exists = true;
  if (code == EACCES || code == EPERM) {
    result.denied = true;
  } else if (code == ENXIO) {
    result.notRegular = true;  // a socket, or a FIFO or device with nothing behind it
  } else {
    result.error = std::string(g_strerror(code));
  }
}

// True when `info` is a regular file; otherwise records why it is not read.
bool isReadableKind(const struct stat& info, FileReadResult& result) {
  if (S_ISREG(info.st_mode)) return true;
  if (S_ISDIR(info.st_mode)) {
    result.error = std::string(g_strerror(EISDIR));
  } else {
    result.notRegular = true;
  }
  return false;
}

void readAll(int fd, std::size_t limit, FileReadResult& result) {
  std::string contents;
  char buffer[64 * 1024];
  for (;;) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      result.error = std::string(g_strerror(errno));
      return;
    }
    if (n == 0) break;
    if (contents.size() + static_cast<std::size_t>(n) > limit) {
      result.tooLarge = true;
      return;
    }
    contents.append(buffer, static_cast<std::size_t>(n));
  }
  result.contents = std::move(contents);
}

FileReadResult readBounded(const std::string& path, std::size_t limit) {
  FileReadResult result;
  // A look first, so a device in the file's place is never even opened.
  struct stat seen {};
  if (stat(path.c_str(), &seen) != 0) {
    noteOpenFailure(errno, result);
    return result;
  }
  result.exists = true;
  if (!isReadableKind(seen, result)) return result;
  // Without O_NONBLOCK a FIFO swapped in after the look would hold the open
  // until a writer came; the opened descriptor is what gets judged.
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    result.exists = false;
    noteOpenFailure(errno, result);
    return result;
  }
  struct stat opened {};
  if (fstat(fd, &opened) != 0) {
    result.error = std::string(g_strerror(errno));
  } else if (isReadableKind(opened, result)) {
    readAll(fd, limit, result);
  }
  close(fd);
  return result;
}

std::optional<std::string> moveAsideNow(const std::string& path) {
  const auto now = std::unique_ptr<GDateTime, decltype(&g_date_time_unref)>(g_date_time_new_now_local(),
                                                                             &g_date_time_unref);
  const tk::GCharPtr stamp(g_date_time_format(now.get(), "%Y%m%d-%H%M%S"));
  const std::string base = path + ".unreadable-" + stamp.get();
  for (int attempt = 1; attempt < 100; ++attempt) {
    const std::string target = attempt == 1 ? base : base + "-" + std::to_string(attempt);
    struct stat existing {};
    if (lstat(target.c_str(), &existing) == 0) continue;
    if (g_rename(path.c_str(), target.c_str()) != 0) return std::nullopt;
    return target;
  }
  return std::nullopt;
}

bool isAlnumRun(std::string_view text, std::size_t length) {
  if (text.size() != length) return false;
  for (const char c : text) {
    if (std::isalnum(static_cast<unsigned char>(c)) == 0) return false;
  }
  return true;
}

// ".<name>.verdalo-save-<pid>-XXXXXX" of a process that no longer runs. The
// older ".<name>.XXXXXX" form is left alone: it cannot be told from a user's own
// ".<name>.backup".
bool isStaleTemporary(const std::string& entry, const std::string& prefix) {
  if (entry.rfind(prefix, 0) != 0) return false;
  const std::string_view rest = std::string_view(entry).substr(prefix.size());
  const auto dash = rest.find('-');
  if (dash == 0 || dash == std::string_view::npos || dash > 10) return false;
  for (const char c : rest.substr(0, dash)) {
    if (std::isdigit(static_cast<unsigned char>(c)) == 0) return false;
  }
  if (!isAlnumRun(rest.substr(dash + 1), 6)) return false;
  const long pid = std::strtol(std::string(rest.substr(0, dash)).c_str(), nullptr, 10);
  if (pid <= 0) return false;
  // Above the largest possible process id, or no such process any more.
  return pid > 4194304 || (kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH);
}

bool removeStaleNow(const std::string& path) {
  const tk::GCharPtr dirName(g_path_get_dirname(path.c_str()));
  const std::string prefix = temporaryPrefix(path);
  GDir* dir = g_dir_open(dirName.get(), 0, nullptr);
  if (dir == nullptr) return false;
  while (const char* entry = g_dir_read_name(dir)) {
    if (!isStaleTemporary(entry, prefix)) continue;
    const std::string full = std::string(dirName.get()) + "/" + entry;
    struct stat info {};
    if (lstat(full.c_str(), &info) == 0 && S_ISREG(info.st_mode)) g_unlink(full.c_str());
  }
  g_dir_close(dir);
  return true;
}

}  // namespace

std::string temporaryPrefix(const std::string& path) {
  const tk::GCharPtr base(g_path_get_basename(path.c_str()));
  return std::string(".") + base.get() + ".verdalo-save-";
}

tk::Task<std::optional<std::string>> moveAside(std::string path) {
  std::function<std::optional<std::string>()> work = [path] { return moveAsideNow(path); };
  std::optional<std::string> moved = co_await inWorker<std::optional<std::string>>(std::move(work));
  co_return moved;
}

tk::Task<void> removeStaleTemporaries(std::string path) {
  std::function<bool()> work = [path] { return removeStaleNow(path); };
  const bool listed = co_await inWorker<bool>(std::move(work));
  (void)listed;
}

tk::Task<FileReadResult> readWholeFile(std::string path, std::size_t limit) {
  // Named locals: g++ 12 destroys a temporary argument of an awaited coroutine call twice.
  std::function<FileReadResult()> work = [path, limit] { return readBounded(path, limit); };
  FileReadResult result = co_await inWorker<FileReadResult>(std::move(work));
  co_return result;
}

tk::Task<std::optional<std::string>> replaceFileAtomically(std::string path, std::string contents) {
  const auto done = co_await tk::gioCall([&](GAsyncReadyCallback callback, gpointer data) {
    const auto task = tk::GObjectPtr<GTask>::adopt(g_task_new(nullptr, nullptr, callback, data));
    g_task_set_task_data(task.get(), new ReplaceJob{path, contents},
                         [](gpointer job) { delete static_cast<ReplaceJob*>(job); });
    g_task_run_in_thread(task.get(), &replaceInThread);
  });
  tk::GErrorPtr error;
  if (!g_task_propagate_boolean(G_TASK(done.result.get()), error.out())) co_return error.message();
  co_return std::nullopt;
}

}  // namespace vdl
