// --merge: the parts named on the command line, taken as given below the
// current directory, merged onto the output.
#include "cli/mode_arguments.h"
#include "modes/merge.h"
#include "platform/platform.h"
#include "support/path.h"

ExitStatus run_merge(const std::vector<std::string>& parts, OutputStream& out) {
  const PathStyle style = native_path_style();
  // No letters, and the parts are counted with the long options.
  const ModeSyntax syntax{.mode = "--merge", .letters = "", .paths = 0, .wrong_count = ""};
  ModeArguments read;
  if (!read_mode_arguments(parts, syntax, out, read)) return EXIT_MERGE_REFUSED;
  const std::string& current_directory = read.current_directory;
  std::vector<MergePart> sources;
  for (const std::string& part : parts) {
    std::string path = part;
    if (!is_absolute_path(path, style)) {
      path = current_directory;
      if (!is_separator(path.back(), style)) path += separator_of(style);
      path += part;
    }
    sources.push_back({part, path});
  }
  const std::string refusal = merge_parts(sources, style, out);
  if (refusal.empty()) return EXIT_COMPLETE;
  // The refusal names parts and paths from outside; its own words hold no
  // backslash and no control byte, so it is escaped whole as a name would be.
  write_mode_error(out, "--merge: ", refusal, "");
  return EXIT_MERGE_REFUSED;
}
