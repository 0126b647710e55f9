// What the modes share on the command line: the reading of their arguments
// and their messages.
#include "cli/mode_arguments.h"

#include "format/escaped_line.h"
#include "platform/platform.h"

void write_error_text(std::string_view text) { write_standard_error(text.data(), text.size()); }

// The text goes in the unescaped position, so a name from outside belongs in the other overload.
void write_mode_error(OutputStream& out, std::string_view text) { write_mode_error(out, text, "", ""); }

void write_mode_error(OutputStream& out, std::string_view before, std::string_view name, std::string_view after) {
  out.write_error(name_line(std::string("verlix: ").append(before), name, after));
}

// On false, `read` may be partly filled, as the letters are stored before they are judged.
bool read_mode_arguments(const std::vector<std::string>& arguments, const ModeSyntax& syntax, OutputStream& out,
                         ModeArguments& read) {
  // Stays 0 in a mode without letters, such as --merge, where even an argument that begins with
  // '-' counts as a path.
  size_t first_path = 0;
  // '-' alone is a path argument: standard input, for a list.
  if (!syntax.letters.empty() && !arguments.empty() && arguments[0].starts_with('-') && arguments[0].size() > 1) {
    std::string refused;
    read.options = read_option_letters(arguments[0], syntax.letters, refused);
    if (!refused.empty()) {
      write_mode_error(out, std::string(syntax.mode) + " takes only the letters '" + std::string(syntax.letters) + "'");
      return false;
    }
    first_path = 1;
  }
  // The subtraction can't wrap below zero, as `first_path` is 1 only when there is a first
  // argument. For "-a LIST", 2 - 1 = 1 path.
  if (syntax.paths != 0 && arguments.size() - first_path != syntax.paths) {
    write_mode_error(out, syntax.wrong_count);
    return false;
  }
  read.paths.assign(arguments.begin() + static_cast<std::ptrdiff_t>(first_path), arguments.end());
  // Read last, so mistakes in the arguments are reported first.
  if (SystemError error = get_current_directory(read.current_directory)) {
    write_mode_error(out, "can't read the current directory: " + describe_error(error));
    return false;
  }
  return true;
}
