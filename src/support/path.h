// The lexical rules of paths, for either path style, so both can be tested on
// any host: separators and roots, splitting a path into its parts, placing a
// path against a current directory, and resolving "." and ".." by the text.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"

/// The separator the style writes: '\\' on Windows, '/' elsewhere.
constexpr char separator_of(PathStyle style) { return style == PathStyle::windows ? '\\' : '/'; }

/// Whether `c` separates path parts: '/' in both styles, '\\' on Windows too.
constexpr bool is_separator(char c, PathStyle style) { return c == '/' || (style == PathStyle::windows && c == '\\'); }

/// What a path begins with, which says what the rest of it is relative to.
enum class PathRootKind {
  none,        ///< "x", "": the current directory
  separator,   ///< "/x": the root; on Windows "\x", the current drive's root or share
  drive,       ///< Windows "C:x", "C:": that drive's own current directory
  drive_root,  ///< Windows "C:\x"
  share,       ///< Windows "\\server\share\x": two separators, a server and a share
};

struct PathRoot {
  PathRootKind kind = PathRootKind::none;
  /// Of the root: 0, 1 ("/"), 2 ("C:"), 3 ("C:\"), or up to the separator
  /// after the share ("\\server\share"; all of "\\server" when it has none).
  size_t length = 0;
};

/// The root `path` begins with. As the system reads a path on Windows, any
/// character followed by ':' is a drive, and a share is any path that begins
/// with two separators.
PathRoot path_root(std::string_view path, PathStyle style);

/// Whether `path` begins at a root, as a listing's paths do: '/' on POSIX; on
/// Windows a drive's root, a share, or a separator (the current drive's
/// root). "C:x", which depends on the drive's current directory, does not.
bool is_absolute_path(std::string_view path, PathStyle style);

/// Whether `path` is relative to the current directory alone: no root and no drive.
bool is_relative_path(std::string_view path, PathStyle style);

/// How long the folder of `path` is: up to and including its last
/// separator; 0 when it holds none.
size_t directory_length(std::string_view path, PathStyle style);

/// Adds the style's separator to `directory` unless it ends in a separator.
void end_with_separator(std::string& directory, PathStyle style);

/// The parts of `path` between separators, empty ones left out: "/a//b/" has
/// "a" and "b". A drive or a share is a part like any other.
std::vector<std::string_view> path_components(std::string_view path, PathStyle style);

/// Asks the system for the current directory of a drive ("D:"), which each
/// drive has of its own on Windows: platform.h's get_drive_directory.
using DriveDirectoryLookup = SystemError (*)(std::string_view drive, std::string& directory);

/// `path` placed against `current_directory` (absolute, as
/// get_current_directory gives it) the way the system places it: a relative
/// path below it; on Windows, a path that begins with one separator on its
/// drive ("C:", upper-cased) or share, and a drive-relative one ("D:x", "D:")
/// below that drive's current directory: `current_directory` on its own
/// drive, else what `drive_directory` tells, else the drive's root. Other
/// paths, and the rest of every path, stay as they are; no separator is
/// doubled where the two meet.
std::string make_absolute(std::string_view path, std::string_view current_directory, PathStyle style,
                          DriveDirectoryLookup drive_directory);

/// `path` with "." and ".." resolved by the text alone, as the system
/// resolves them on Windows: empty and "." parts dropped, and each ".."
/// dropping the part before it; one with no part before it is dropped at a
/// root and kept in a path without one ("../x", "C:..\x"). The separators,
/// the root's included, become the style's own; a separator at the end is
/// kept. A relative path that resolves to its start gives "", one whose first
/// part would read as a drive begins with ".\\". On POSIX the
/// system resolves ".." after a link from where the link leads instead.
std::string normalize_path(std::string_view path, PathStyle style);

/// Whether `path` is `root` or lies below it, both resolved by normalize_path:
/// the same root, `root`'s parts first, and no ".." after them. On Windows
/// ASCII letters compare ignoring case, as the file system does. So a name
/// stays within "" unless it has a root, a drive, or climbs above its start.
bool is_within(std::string_view path, std::string_view root, PathStyle style);

struct PathParts {
  std::string drive;      ///< "X:" or empty
  std::string directory;  ///< up to and including the last separator, or empty
  std::string file_name;  ///< the name before its last dot
  std::string extension;  ///< from the name's last dot, dot included, or empty
};

PathParts split_path(std::string_view path, PathStyle style);

/// Puts the relative `path` in its lexical normal form in `normalised`: "."
/// parts and empty ones (repeated separators) dropped, each ".." taking away
/// the part before it, parts joined by the style's separator; links are not
/// followed. False, with `normalised` unspecified, when `path` is absolute or
/// (Windows) begins with a drive, or a ".." climbs above the directory it
/// starts from: the path leaves that directory.
bool normalise_relative_path(std::string_view path, PathStyle style, std::string& normalised);
