#include "cli/command_line.h"

#include <charconv>
#include <string_view>

#include "cli/exclusion_file.h"
#include "platform/platform.h"

namespace {

constexpr unsigned MOST_THREADS = 256;

// A file modified this long before the run began, or since, may have had a
// write under way when its read starts, and is read twice. Two seconds, as
// FAT keeps its times in steps of two.
constexpr unsigned RECENT_MILLISECONDS = 2000;

// Reads a whole number from 1 to `most`; false for anything else.
bool read_count(std::string_view text, unsigned most, unsigned& count) {
  const char* end = text.data() + text.size();
  auto [stopped, error] = std::from_chars(text.data(), end, count);
  return error == std::errc() && stopped == end && count >= 1 && count <= most;
}

// What is wrong when a setting comes without the mode it belongs to; empty when nothing is.
std::string misplaced_setting(const Settings& settings) {
  if (settings.mode != Mode::check && !settings.root.empty()) return "--root goes with --check";
  if (settings.mode != Mode::check && settings.quiet) return "--quiet goes with --check";
  if (settings.mode != Mode::listing && settings.format != OutputFormat::listing)
    return "--format goes with a listing";
  // A check reads its paths from a list and walks nothing: no file system to stay on.
  if (settings.mode == Mode::check && settings.one_file_system)
    return "--one-file-system goes with a listing or --compare";
  return "";
}

}  // namespace

CommandLine read_command_line(const std::vector<std::string>& arguments) {
  CommandLine line;
  line.settings.read_rules.twice_from = file_time_before_now(RECENT_MILLISECONDS);
  for (size_t position = 0; position < arguments.size() && line.error.empty(); ++position) {
    const std::string& argument = arguments[position];
    if (!argument.starts_with("--")) {
      line.group_arguments.push_back(argument);
      continue;
    }
    // A value follows "=" or comes as the next argument.
    std::string_view name = argument;
    std::string_view value;
    bool has_value = false;
    if (size_t equals = name.find('='); equals != std::string_view::npos) {
      value = name.substr(equals + 1);
      name = name.substr(0, equals);
      has_value = true;
    }
    const auto take_value = [&] {
      if (!has_value && position + 1 < arguments.size()) {
        value = arguments[++position];
        has_value = true;
      }
      return has_value;
    };
    // Each mode may be asked for once; a later one can't override it.
    const auto choose = [&](Mode mode) {
      if (line.settings.mode != Mode::listing && line.settings.mode != mode)
        line.error = std::string("'").append(name) + "' can't go with another mode";
      line.settings.mode = mode;
    };
    if (name == "--threads") {
      if (!take_value() || !read_count(value, MOST_THREADS, line.settings.threads))
        line.error = "--threads takes a whole number from 1 to " + std::to_string(MOST_THREADS);
    } else if (name == "--format") {
      if (!take_value()) value = "";
      if (value == "listing") {
        line.settings.format = OutputFormat::listing;
      } else if (value == "sfv") {
        line.settings.format = OutputFormat::sfv;
      } else if (value == "jsonl") {
        line.settings.format = OutputFormat::jsonl;
      } else {
        line.error = "--format takes 'listing', 'sfv' or 'jsonl'";
      }
    } else if (name == "--root") {
      if (!take_value() || value.empty()) line.error = "--root takes a directory";
      line.settings.root = value;
    } else if (name == "--exclude") {
      if (!take_value() || value.empty()) {
        line.error = "--exclude takes a pattern";
      } else {
        line.settings.exclusions.emplace_back(value);
      }
    } else if (name == "--exclude-from") {
      if (!take_value() || value.empty()) {
        line.error = "--exclude-from takes a file name";
      } else if (SystemError error =
                     read_exclusion_file(std::string(value), native_path_style(), line.settings.exclusions)) {
        line.error = "can't read the exclusion file " + std::string(value) + ": " + describe_error(error);
      }
    } else if (has_value) {
      line.error = std::string("'").append(name) + "' takes no value";
    } else if (name == "--compare") {
      choose(Mode::compare);
    } else if (name == "--check") {
      choose(Mode::check);
    } else if (name == "--help") {
      choose(Mode::help);
    } else if (name == "--version") {
      choose(Mode::version);
    } else if (name == "--quiet") {
      line.settings.quiet = true;
    } else if (name == "--progress") {
      line.settings.progress = true;
    } else if (name == "--one-file-system") {
      line.settings.one_file_system = true;
    } else if (name == "--read-twice") {
      line.settings.read_rules.always_twice = true;
    } else {
      line.error = "unknown option '" + std::string(name) + "'";
    }
  }
  if (line.error.empty()) line.error = misplaced_setting(line.settings);
  return line;
}
