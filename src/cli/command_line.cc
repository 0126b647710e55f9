#include "cli/command_line.h"

#include <charconv>
#include <string_view>

#include "cli/exclusion_file.h"
#include "platform/platform.h"

namespace {

constexpr unsigned MOST_THREADS = 256;

// Reads a whole number from 1 to `most`; false for anything else.
bool read_count(std::string_view text, unsigned most, unsigned& count) {
  const char* end = text.data() + text.size();
  auto [stopped, error] = std::from_chars(text.data(), end, count);
  return error == std::errc() && stopped == end && count >= 1 && count <= most;
}

bool read_format(std::string_view name, OutputFormat& format) {
  if (name == "listing") {
    format = OutputFormat::listing;
  } else if (name == "jsonl") {
    format = OutputFormat::jsonl;
  } else {
    return false;
  }
  return true;
}

}  // namespace

CommandLine read_command_line(const std::vector<std::string>& arguments) {
  CommandLine line;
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
    if (name == "--threads") {
      if (!take_value() || !read_count(value, MOST_THREADS, line.settings.threads))
        line.error = "--threads takes a whole number from 1 to " + std::to_string(MOST_THREADS);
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
    } else if (name == "--one-file-system") {
      if (has_value) {
        line.error = "--one-file-system takes no value";
      } else {
        line.settings.one_file_system = true;
      }
    } else if (name == "--format") {
      if (!take_value() || !read_format(value, line.settings.format)) line.error = "--format takes listing or jsonl";
    } else {
      line.error = "unknown option '" + std::string(name) + "'";
    }
  }
  return line;
}
