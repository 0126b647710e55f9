/*
 * Builds throwaway trees on the real file system and runs the verlix binary on them in a child
 * process, capturing its output, errors and exit status. The text helpers build the report a test
 * expects. Unsorted listings follow the order of readdir, so that order is read back from the
 * directory itself.
 */
#include "fixture.h"

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

const char* const HEADER =
    " CRC 32     File Size   Filename\n"
    "-------------------------------------------------\n";

ScratchTree::ScratchTree() {
  std::string pattern = (std::filesystem::temp_directory_path() / "verlix-test-XXXXXX").string();
  // mkdtemp overwrites the six X's in place, so pattern holds the real directory name afterwards.
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  root_ = pattern;
}

ScratchTree::~ScratchTree() {
  std::error_code ignored;
  // Restore permissions a test may have taken away, so the tree can go.
  for (auto it = std::filesystem::recursive_directory_iterator(
           root_, std::filesystem::directory_options::skip_permission_denied, ignored);
       it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
    // The iterator yields a directory before it descends, so the permissions are back in time for
    // the next increment to enter it. Symlinks are left out because permissions() follows them and
    // could change a directory outside the tree.
    if (it->is_directory(ignored) && !it->is_symlink(ignored))
      std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                   std::filesystem::perm_options::add, ignored);
  }
  std::filesystem::remove_all(root_, ignored);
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

namespace {

// Reads until end of file, which a pipe reports only when every copy of its write end is closed; a
// read error also ends the loop, with the text so far.
std::string drain(int fd) {
  std::string text;
  char buffer[65536];
  ssize_t got;
  while ((got = read(fd, buffer, sizeof buffer)) > 0) text.append(buffer, got);
  return text;
}

}  // namespace

RunResult run_verlix(const std::vector<std::string>& arguments, const std::string& working_directory,
                     const RunOptions& options) {
  int out_pipe[2], err_pipe[2];
  if (pipe(out_pipe) != 0 || pipe(err_pipe) != 0) throw std::runtime_error("pipe failed");
  pid_t child = fork();
  if (child == 0) {
    // The child leaves by _exit, so the test process's exit handlers don't run twice. Statuses
    // 120, 121 and 122 tell a failed directory step, a failed exec and a failed change of user
    // apart.
    if (chdir(working_directory.c_str()) != 0) _exit(120);
    if (options.remove_working_directory && rmdir(working_directory.c_str()) != 0) _exit(120);
    if (options.as_nobody && geteuid() == 0) {
      // The user id goes last: once it is given up, the process may no longer change its groups.
      if (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0) _exit(122);
    }
    // With a file or device as standard output nothing is written to the pipe, and result.output
    // stays empty.
    if (options.standard_output.empty()) {
      dup2(out_pipe[1], STDOUT_FILENO);
    } else {
      int fd = open(options.standard_output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      dup2(fd, STDOUT_FILENO);
    }
    dup2(err_pipe[1], STDERR_FILENO);
    close(out_pipe[0]);
    close(err_pipe[0]);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(VERLIX_BINARY));
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    execv(VERLIX_BINARY, argv.data());
    _exit(121);
  }
  // The parent must drop its own write ends first, or drain would wait forever for an end of file.
  close(out_pipe[1]);
  close(err_pipe[1]);
  RunResult result;
  // Standard error carries one line at most, so reading the pipes in turn can't deadlock.
  result.output = drain(out_pipe[0]);
  result.errors = drain(err_pipe[0]);
  close(out_pipe[0]);
  close(err_pipe[0]);
  int status = 0;
  waitpid(child, &status, 0);
  // Death by a signal is reported as a shell does, so signal 9 gives 137.
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return result;
}

std::string line(const char* crc, unsigned long long size, const std::string& path) {
  char text[64];
  snprintf(text, sizeof text, "%s %12llu   ", crc, size);
  return text + path + "\n";
}

std::string lowercased(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

std::vector<std::string> readdir_order(const std::string& directory) {
  std::vector<std::string> names;
  DIR* stream = opendir(directory.c_str());
  // Skips every name that starts with a dot, not only "." and "..".
  while (const dirent* item = readdir(stream))
    if (item->d_name[0] != '.') names.push_back(item->d_name);
  closedir(stream);
  return names;
}

std::string in_readdir_order(const std::string& directory, const std::map<std::string, std::string>& text_by_name) {
  std::string joined;
  // at() throws for a name on disk that has no text, while a text whose name is not on disk is
  // silently left out.
  for (const std::string& name : readdir_order(directory)) joined += text_by_name.at(name);
  return joined;
}
