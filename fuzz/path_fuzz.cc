// Fuzzes the path rules of both styles and the resolution of a path argument
// against a captured directory: no crash, and the invariants the callers rely
// on: the parts put together give the path back, a path made absolute against
// an absolute directory is absolute, the normal form is stable, keeps the
// root and lies within the path, the directory string ends in a separator,
// the pattern is never empty and names no directory.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "cli/resolve_path.h"
#include "support/path.h"

namespace {

void require(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "invariant broken: %s\n", what);
  std::abort();
}

// A system that knows a current directory for every drive but '?'.
SystemError drive_directory(std::string_view drive, std::string& directory) {
  if (drive[0] == '?') return 2;
  directory = std::string(drive) + "\\current";
  return 0;
}

void check_normal_form(std::string_view path, PathStyle style) {
  const std::string normal = normalize_path(path, style);
  require(normalize_path(normal, style) == normal, "the normal form is its own normal form");
  require(path_root(normal, style).kind == path_root(path, style).kind, "the normal form keeps the root");
  require(is_within(path, path, style) && is_within(normal, path, style), "a path lies within itself");
  const PathRoot root = path_root(normal, style);
  bool climbing = root.kind == PathRootKind::none || root.kind == PathRootKind::drive;
  for (std::string_view part : path_components(std::string_view(normal).substr(root.length), style)) {
    require(part != "." || (style == PathStyle::windows && normal.starts_with(".\\")), "no \".\" part is left");
    climbing = climbing && part == "..";
    require(part != ".." || climbing, "\"..\" is left only where nothing is above it to take");
  }
}

void check_split(std::string_view path, PathStyle style) {
  PathParts parts = split_path(path, style);
  require(parts.drive + parts.directory + parts.file_name + parts.extension == path, "parts rebuild the path");
  require(parts.drive.empty() || (style == PathStyle::windows && parts.drive.size() == 2 && parts.drive[1] == ':'),
          "a drive is two characters ending in ':'");
  const char* separators = style == PathStyle::windows ? "/\\" : "/";
  std::string name = parts.file_name + parts.extension;
  require(name.find_first_of(separators) == std::string::npos, "the name holds no separator");
  require(parts.directory.empty() || std::string_view(separators).find(parts.directory.back()) != std::string::npos,
          "a directory part ends in a separator");
  require(parts.extension.empty() || (parts.extension[0] == '.' && parts.extension.find('.', 1) == std::string::npos),
          "the extension is the name's last dot onwards");
}

}  // namespace

// The input is the path argument, a NUL, then the captured directory.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  size_t split = input.find('\0');
  std::string argument(input.substr(0, split));
  std::string captured = split == std::string_view::npos ? "/" : std::string(input.substr(split + 1));

  for (PathStyle style : {PathStyle::posix, PathStyle::windows}) {
    check_split(argument, style);
    check_normal_form(argument, style);
    if (is_absolute_path(captured, style))
      require(is_absolute_path(make_absolute(argument, captured, style, drive_directory), style),
              "a path placed against an absolute directory is absolute");
  }

  ResolvedPath resolved = resolve_path_argument(argument, captured, PathStyle::posix, drive_directory);
  require(!resolved.directory.empty() && resolved.directory.back() == '/', "the directory string ends in '/'");
  require(!resolved.pattern.empty(), "the pattern is not empty");
  require(resolved.pattern.find('/') == std::string::npos, "the pattern holds no '/'");
  require(!argument.starts_with('/') || resolved.directory.starts_with('/'), "an absolute argument stays absolute");
  if (!captured.empty() && captured[0] == '/') require(resolved.directory[0] == '/', "the result is absolute");
  // The join itself never doubles a separator.
  if (argument.find("//") == std::string::npos && captured.find("//") == std::string::npos)
    require(resolved.directory.find("//") == std::string::npos, "no doubled separator");

  ResolvedPath windows = resolve_path_argument(argument, captured, PathStyle::windows, drive_directory);
  require(!windows.directory.empty() && (windows.directory.back() == '\\' || windows.directory.back() == '/'),
          "a Windows directory string ends in a separator");
  require(!windows.pattern.empty() && windows.pattern.find_first_of("\\/") == std::string::npos,
          "a Windows pattern is a name");
  return 0;
}
