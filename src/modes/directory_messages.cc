/*
 * Walks the tree once, dropping each file and keeping a formatted line per directory message, on a
 * second thread or inside the constructor. Readers join before they touch the lines, so no lock
 * guards them.
 */
#include "modes/directory_messages.h"

#include <new>
#include <system_error>

#include "support/out_of_memory.h"

DirectoryMessages::DirectoryMessages(const WalkRequest& walk, const ListingFormat& format, bool beside)
    : request_(walk), format_(format), beside_(beside) {
  // Files are dropped unread: their stamps are not needed.
  request_.stamps_when_listed = false;
  if (beside_) {
    // A thread that can't start leaves the walk to this one.
    const MemoryMayRunShort walked_here_instead;
    try {
      thread_ = std::thread([this] { find(); });
      return;
    } catch (const std::system_error&) {
    } catch (const std::bad_alloc&) {}
  }
  beside_ = false;
  find();
}

DirectoryMessages::~DirectoryMessages() {
  // lines() may have joined already; a std::thread destroyed while still joinable would end the
  // program.
  if (thread_.joinable()) thread_.join();
}

const std::vector<FormattedLine>& DirectoryMessages::lines() {
  if (thread_.joinable()) thread_.join();
  return lines_;
}

void DirectoryMessages::find() {
  walk_directory(request_, *this);
  // Pairs with the acquire in found(): a reader that sees true also sees the lines.
  found_.store(true, std::memory_order_release);
}

bool DirectoryMessages::directory_missing(std::string_view directory, SystemError error) {
  lines_.push_back(format_.missing_directory_line(directory, error));
  return true;
}

bool DirectoryMessages::nothing_matches(std::string_view pattern, std::string_view directory) {
  lines_.push_back(format_.no_match_line(pattern, directory));
  return true;
}
