#include "fixture.h"

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

void write_file(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

const char* const HEADER =
    " CRC 32     File Size   Filename\n"
    "-------------------------------------------------\n";

namespace {

// Removes everything inside the open directory `fd`, giving back the
// permissions a test took away. Works by descriptor, so trees deeper than
// the system's path limit go too.
void remove_contents(int fd) {
  DIR* stream = fdopendir(fd);
  if (stream == nullptr) {
    close(fd);
    return;
  }
  std::vector<std::string> names;
  while (const dirent* item = readdir(stream)) {
    std::string name = item->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  for (const std::string& name : names) {
    struct stat status;
    if (fstatat(dirfd(stream), name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (S_ISDIR(status.st_mode)) {
      fchmodat(dirfd(stream), name.c_str(), 0700, 0);
      int child = openat(dirfd(stream), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      if (child >= 0) remove_contents(child);
      unlinkat(dirfd(stream), name.c_str(), AT_REMOVEDIR);
    } else {
      unlinkat(dirfd(stream), name.c_str(), 0);
    }
  }
  closedir(stream);
}

}  // namespace

ScratchTree::ScratchTree() {
  std::string pattern = (std::filesystem::temp_directory_path() / "verlix-test-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  root_ = pattern;
}

ScratchTree::~ScratchTree() {
  chmod(root_.c_str(), 0700);
  int fd = open(root_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) remove_contents(fd);
  rmdir(root_.c_str());
}

std::string ScratchTree::path(const std::string& relative) const { return root_ + "/" + relative; }

void ScratchTree::file(const std::string& relative, const std::string& contents) const {
  std::filesystem::path target = path(relative);
  std::filesystem::create_directories(target.parent_path());
  std::ofstream(target, std::ios::binary) << contents;
}

void ScratchTree::directory(const std::string& relative) const { std::filesystem::create_directories(path(relative)); }

void ScratchTree::symlink(const std::string& target, const std::string& relative) const {
  std::filesystem::create_symlink(target, path(relative));
}

std::vector<std::string> readdir_order(const std::string& directory) {
  std::vector<std::string> names;
  DIR* stream = opendir(directory.c_str());
  if (stream == nullptr) throw std::runtime_error("opendir failed: " + directory);
  while (const dirent* item = readdir(stream))
    if (item->d_name[0] != '.') names.push_back(item->d_name);
  closedir(stream);
  return names;
}

std::string in_readdir_order(const std::string& directory, const std::map<std::string, std::string>& text_by_name) {
  std::string joined;
  for (const std::string& name : readdir_order(directory)) joined += text_by_name.at(name);
  return joined;
}

namespace {

std::string drain(int fd) {
  std::string text;
  char buffer[65536];
  ssize_t got;
  while ((got = read(fd, buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<size_t>(got));
  return text;
}

// Reads up to and including the first line end, a byte at a time so nothing
// beyond it is taken from the pipe.
std::string read_first_line(int fd) {
  std::string text;
  char c;
  while (read(fd, &c, 1) == 1) {
    text += c;
    if (c == '\n') break;
  }
  return text;
}

}  // namespace

RunResult run_verlix(const std::vector<std::string>& arguments, const std::string& working_directory,
                     const RunOptions& options) {
  // User 65534 may not reach the built binary, say in a checkout below a home
  // folder of mode 0700, so that child runs a copy from a folder open to all.
  const bool drop_to_nobody = options.as_nobody && geteuid() == 0;
  std::optional<ScratchTree> copy_folder;
  std::string binary = VERLIX_BINARY;
  if (drop_to_nobody) {
    copy_folder.emplace();
    chmod(copy_folder->root().c_str(), 0755);
    binary = copy_folder->path("verlix");
    std::filesystem::copy_file(VERLIX_BINARY, binary);
  }
  int out_pipe[2], err_pipe[2];
  if (pipe(out_pipe) != 0 || pipe(err_pipe) != 0) throw std::runtime_error("pipe failed");
  int terminal = -1, terminal_side = -1;
  if (options.terminal_columns != 0) {
    winsize size{24, static_cast<unsigned short>(options.terminal_columns), 0, 0};
    if (openpty(&terminal, &terminal_side, nullptr, nullptr, &size) != 0) throw std::runtime_error("openpty failed");
  }
  pid_t child = fork();
  if (child == 0) {
    if (chdir(working_directory.c_str()) != 0) _exit(120);
    if (options.remove_working_directory && rmdir(working_directory.c_str()) != 0) _exit(120);
    if (drop_to_nobody) {
      if (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0) _exit(122);
    }
    if (options.standard_output.empty()) {
      dup2(out_pipe[1], STDOUT_FILENO);
    } else {
      int fd = open(options.standard_output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      dup2(fd, STDOUT_FILENO);
      // Its pipe then ends here at once, and standard error is read however long it is.
      close(out_pipe[1]);
    }
    dup2(terminal_side >= 0 ? terminal_side : err_pipe[1], STDERR_FILENO);
    int input = open(options.standard_input.empty() ? "/dev/null" : options.standard_input.c_str(), O_RDONLY);
    dup2(input, STDIN_FILENO);
    close(out_pipe[0]);
    close(err_pipe[0]);
    // Both survive exec: an ignored signal stays ignored, and the alarm stays set.
    signal(SIGPIPE, options.ignore_sigpipe ? SIG_IGN : SIG_DFL);
    alarm(options.timeout_seconds);
    for (const ResourceLimit& limit : options.limits) {
      const rlimit value{limit.value, limit.value};
      if (setrlimit(limit.resource, &value) != 0) _exit(123);
    }
    std::vector<char*> argv;
    argv.push_back(binary.data());
    // The suite runs once for each thread count that ctest gives it.
    static char threads_option[] = "--threads";
    if (char* threads = getenv("VERLIX_TEST_THREADS")) {
      argv.push_back(threads_option);
      argv.push_back(threads);
    }
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    execv(binary.c_str(), argv.data());
    _exit(121);
  }
  close(out_pipe[1]);
  close(err_pipe[1]);
  RunResult result;
  if (terminal >= 0) {
    // Read until the last writer is gone (EIO), so the child never waits on a full terminal.
    close(terminal_side);
    result.errors = drain(terminal);
    close(terminal);
  }
  // Standard error carries one line at most, or standard output goes to a
  // file, so reading the pipes in turn can't deadlock.
  if (options.first_line_only) {
    result.output = read_first_line(out_pipe[0]);
  } else {
    result.output = drain(out_pipe[0]);
  }
  close(out_pipe[0]);
  result.errors += drain(err_pipe[0]);
  close(err_pipe[0]);
  int status = 0;
  waitpid(child, &status, 0);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return result;
}
