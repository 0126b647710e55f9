#include "modes/named_files.h"

#include "format/list_lines.h"
#include "modes/report_writer.h"
#include "modes/shard.h"
#include "support/path.h"

namespace {

// Hands each name on as the walk hands a file it found.
class NamedFiles {
 public:
  NamedFiles(const ListingRequest& request, const std::string& current_directory, WalkConsumer& consumer)
      : request_(request), current_directory_(current_directory), consumer_(consumer) {}

  /// The file `name` names handed on, or the message a path argument naming
  /// it would get (`unlisted` then set). False when the consumer stopped.
  bool take(std::string_view name, bool& unlisted) {
    const PathStyle style = request_.walk.style;
    path_ = normalize_path(make_absolute(name, current_directory_, style, get_drive_directory), style);
    // "sub/" names the entry "sub", which a message then names.
    while (path_.size() > path_root(path_, style).length && is_separator(path_.back(), style)) path_.pop_back();
    const size_t split = directory_length(path_, style);
    const std::string_view directory = std::string_view(path_).substr(0, split);
    const std::string_view file = std::string_view(path_).substr(split);
    // Exclusions and shards see the path below the current directory, or
    // below the root for a name outside it.
    const std::string_view below = request_.walk.directory;
    const size_t start =
        is_within(path_, below, style) && path_.size() >= below.size() ? below.size() : path_root(path_, style).length;
    if (!request_.walk.exclusions.empty() && request_.walk.exclusions.excludes_on_the_way(path_.substr(start))) {
      consumer_.entry_excluded();
      return true;
    }
    FileStamp stamp;
    bool regular = false;
    if (SystemError error = look_at_entry(nullptr, path_, stamp, regular)) {
      unlisted = true;
      // A name whose directory is there is one that no entry matches.
      FileStamp directory_stamp;
      SystemError directory_error =
          is_not_found(error) ? look_at_entry(nullptr, std::string(directory), directory_stamp, regular) : error;
      return directory_error == 0 ? consumer_.nothing_matches(file, directory)
                                  : consumer_.directory_missing(directory, directory_error);
    }
    FileRecord record{.directory_path = directory,
                      .name = file,
                      .start_length = start,
                      .directory = nullptr,
                      .kind = EntryKind::file,
                      .stamp = stamp,
                      .stamp_known = StampKnown::everything};
    if (!regular) {
      // A directory is no file to read; a FIFO or device is what a walk finds it to be.
      unlisted = true;
      record.kind = EntryKind::special;
      record.stamp_known = is_directory(path_) ? StampKnown::nothing : StampKnown::size;
    }
    return consumer_.take_file(record);
  }

 private:
  bool is_directory(const std::string& path) const {
    DescriptorReserve* const directory_reserve = request_.walk.directory_reserve;
    Directory* directory = nullptr;
    std::string with_separator = path;
    end_with_separator(with_separator, native_path_style());
    const ReservedDescriptor descriptor(directory_reserve);
    if (open_directory(with_separator, directory) != 0) return false;
    close_directory(directory);
    return true;
  }

  const ListingRequest& request_;
  const std::string& current_directory_;
  WalkConsumer& consumer_;
  std::string path_;  ///< reused for each name
};

}  // namespace

ListingTally list_named_files(const ListingRequest& request, LineStream& names, std::string_view list_name,
                              const std::string& current_directory, OrderedChecksums& checksums, ListedFiles& files,
                              OutputStream& out) {
  ReportWriter writer(request, listing_format(request.format), checksums, files, out);
  ShardFilter filter(writer, request.shard, request.walk.style);
  WalkConsumer& consumer = request.shard.count <= 1 ? static_cast<WalkConsumer&>(writer) : filter;
  NamedFiles named(request, current_directory, consumer);
  bool unlisted = false;
  bool going = true;
  while (going) {
    std::string_view name;
    const LineStream::Next next = names.next(name);
    if (next == LineStream::Next::end) break;
    if (next == LineStream::Next::failed) {
      unlisted = true;
      out.write_error(unreadable_list_line(list_name, describe_error(names.error())));
      break;
    }
    if (next == LineStream::Next::too_long) {
      unlisted = true;
      out.write_error(too_long_list_line(list_name, names.line_number()));
      break;
    }
    if (!name.empty()) going = named.take(name, unlisted);
  }
  const bool finished = going && writer.finish();
  return {.incomplete = writer.incomplete(),
          .stopped = !finished,
          .named_in_old = writer.named_in_old(),
          .unlisted = unlisted || writer.unread_files() > 0};
}
