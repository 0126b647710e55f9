// Scratch trees on the real disk and a way to run the built verlix on them.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "report_text.h"

/// A fresh temporary directory, removed with everything in it on destruction.
class ScratchTree {
 public:
  ScratchTree();
  ~ScratchTree();
  ScratchTree(const ScratchTree&) = delete;
  ScratchTree& operator=(const ScratchTree&) = delete;

  const std::string& root() const { return root_; }
  /// root() + "/" + relative
  std::string path(const std::string& relative) const;

  /// Writes a file (parent directories made as needed).
  void file(const std::string& relative, const std::string& contents) const;
  void directory(const std::string& relative) const;
  void symlink(const std::string& target, const std::string& relative) const;

 private:
  std::string root_;
};

struct RunResult {
  std::string output;  ///< everything written on standard output
  std::string errors;  ///< everything written on standard error
  int status = -1;     ///< exit status, or 128 + signal
};

/// A resource limit set for verlix's process (RLIMIT_NOFILE, RLIMIT_STACK, ...).
struct ResourceLimit {
  int resource;
  unsigned long long value;
};

struct RunOptions {
  std::string standard_output;            ///< a file to write to in place of the captured pipe
  bool as_nobody = false;                 ///< when run as root, run verlix as user and group 65534
  bool remove_working_directory = false;  ///< removed once verlix's process is in it
  bool first_line_only = false;           ///< read one line of standard output, then close the pipe
  bool ignore_sigpipe = false;            ///< start verlix with SIGPIPE ignored
  std::vector<ResourceLimit> limits;
  std::string standard_input;  ///< a file to read standard input from; empty: none (/dev/null)
  /// When not 0: standard error is a terminal this many columns wide, and
  /// RunResult::errors holds what reached it. Give standard_output too.
  unsigned terminal_columns = 0;
  /// verlix is killed by SIGALRM (status 142) when it runs longer than this.
  unsigned timeout_seconds = 120;
};

/// Runs verlix with `arguments` in `working_directory`.
RunResult run_verlix(const std::vector<std::string>& arguments, const std::string& working_directory,
                     const RunOptions& options = {});

/// The bytes of the file at `path`; empty when it can't be read.
std::string read_file(const std::string& path);

/// Writes `text` to the file at `path`, replacing what it held.
void write_file(const std::string& path, const std::string& text);

/// The two header lines of every listing.
extern const char* const HEADER;

/// The names in `directory` that don't begin with '.', in the order readdir
/// delivers them, which is the order verlix lists them in.
std::vector<std::string> readdir_order(const std::string& directory);

/// Joins the texts for each name of `directory` in readdir order; every name
/// must have a text.
std::string in_readdir_order(const std::string& directory, const std::map<std::string, std::string>& text_by_name);
