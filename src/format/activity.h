// What the run is doing, for the message that ends it when memory runs out.
#pragma once

#include <string>
#include <string_view>

struct Activity {
  /// Made when the work it names starts, since there may be no memory to
  /// make it when it is needed; empty while the run starts.
  std::string out_of_memory_message;

  /// "verlix: out of memory while DOING"; under the OutputLock, for the
  /// thread that runs out may be another.
  void enter(std::string_view doing);
  /// "verlix: out of memory while listing DIRECTORY", the name escaped.
  void enter_group(std::string_view directory);
};
