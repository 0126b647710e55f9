#include "cli/command_line.h"

#include <charconv>
#include <string_view>

namespace {

constexpr unsigned MOST_THREADS = 256;

// Reads a whole number from 1 to `most`; false for anything else.
bool read_count(std::string_view text, unsigned most, unsigned& count) {
  const char* end = text.data() + text.size();
  auto [stopped, error] = std::from_chars(text.data(), end, count);
  return error == std::errc() && stopped == end && count >= 1 && count <= most;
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
    } else {
      line.error = "unknown option '" + std::string(name) + "'";
    }
  }
  return line;
}
