#include "features/settings/atomic_file.h"

#include <fcntl.h>
#include <gio/gio.h>
#include <glib/gstdio.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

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
  std::string temp = std::string(dir.get()) + "/." + base.get() + ".XXXXXX";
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

}  // namespace

tk::Task<FileReadResult> readWholeFile(std::string path) {
  const auto file = tk::GObjectPtr<GFile>::adopt(g_file_new_for_path(path.c_str()));
  const auto done = co_await tk::gioCall([&](GAsyncReadyCallback callback, gpointer data) {
    g_file_load_contents_async(file.get(), nullptr, callback, data);
  });
  tk::GErrorPtr error;
  tk::GCharPtr contents;
  gsize length = 0;
  FileReadResult result;
  if (!g_file_load_contents_finish(file.get(), done.result.get(), contents.out(), &length, nullptr,
                                   error.out())) {
    if (error.matches(G_IO_ERROR, G_IO_ERROR_NOT_FOUND)) co_return result;
    result.exists = true;
    result.error = error.message();
    co_return result;
  }
  result.exists = true;
  result.contents.assign(contents.get(), length);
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
