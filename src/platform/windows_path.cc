/*
 * Copies the root of the path first, then appends the remaining segments one by one, so that ".."
 * is resolved by cutting the result back.
 */
#include "platform/windows_path.h"

bool is_full_windows_path(std::u16string_view path) {
  return path.starts_with(u"\\\\") || (path.size() >= 3 && path[1] == u':' && path[2] == u'\\');
}

std::u16string prefixed_windows_path(std::u16string_view path) {
  std::u16string result;
  size_t rest = 2;
  if (path.starts_with(u"\\\\")) {
    // The server and the share are the root of a network path.
    size_t server_end = path.find(u'\\', 2);
    // Without this test, npos + 1 would wrap to 0 and the search would find the leading backslash.
    size_t share_end = server_end == path.npos ? path.npos : path.find(u'\\', server_end + 1);
    rest = share_end == path.npos ? path.size() : share_end;
    result = u"\\\\?\\UNC\\";
    result += path.substr(2, rest - 2);
  } else {
    result = u"\\\\?\\";
    result += path.substr(0, 2);
  }
  const size_t root_size = result.size();
  for (size_t start = rest; start < path.size();) {
    size_t end = path.find(u'\\', start);
    if (end == path.npos) end = path.size();
    std::u16string_view segment = path.substr(start, end - start);
    if (segment == u"..") {
      // A ".." at the root is dropped: C:\a\..\..\b gives \\?\C:\b.
      if (result.size() > root_size) result.resize(result.rfind(u'\\'));
    } else if (!segment.empty() && segment != u".") {
      result += u'\\';
      result += segment;
    }
    start = end + 1;
  }
  if (path.ends_with(u'\\') || result.size() == root_size) result += u'\\';
  return result;
}
