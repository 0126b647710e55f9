/*
 * Translates option bits and run settings into the structs that the walk and the listing take. A
 * listing request holds a walk request built from the same arguments, so the two can't disagree
 * about the group.
 */
#include "cli/listing_request.h"

ChecksumMode checksum_mode_of(OptionFlags options) {
  return (options & OPT_ASCII) ? ChecksumMode::text : ChecksumMode::binary;
}

WalkRequest walk_request(const ResolvedPath& resolved, OptionFlags options, const Settings& settings,
                         const Exclusions& exclusions) {
  // The 'r' bit turns recursion off, so its test is against zero, the reverse of the 'd' test.
  return {.directory = resolved.directory,
          .pattern = resolved.pattern,
          .recurse = (options & OPT_NO_RECURSE) == 0,
          .pattern_selects_directories = (options & OPT_DIR_PATTERN) != 0,
          .style = native_path_style(),
          .exclusions = exclusions,
          .one_file_system = settings.one_file_system};
}

ListingRequest listing_request(const ResolvedPath& resolved, OptionFlags options, const Settings& settings,
                               const Exclusions& exclusions) {
  // Without --shard, a default-built Shard stands in.
  return {.walk = walk_request(resolved, options, settings, exclusions),
          .mode = checksum_mode_of(options),
          .lowercase = (options & OPT_LOWERCASE) != 0,
          .sorted = (options & OPT_SORT) != 0,
          .format = settings.format,
          .shard = settings.shard.value_or(Shard{})};
}
