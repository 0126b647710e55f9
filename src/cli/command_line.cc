/*
 * Walks the arguments once, left to right: each becomes a setting or, when it does not begin with
 * "--", joins the group arguments in order. A long option is split at its first '=', then a chain
 * of branches stores its value or sets its flag. The first error ends the walk, so a single
 * message is kept. Rules that tie several options together are judged after the walk, since
 * options may come in any order. Settings and error line go back to the caller in one CommandLine.
 */
#include "cli/command_line.h"

#include <algorithm>
#include <charconv>
#include <string_view>

#include "cli/exclusion_file.h"
#include "cli/shard_option.h"
#include "format/escaped_line.h"
#include "platform/platform.h"
#include "support/path.h"

namespace {

// Both the test of --threads and its message take the limit from here: 256 is accepted, 257
// refused.
constexpr unsigned MOST_THREADS = 256;

// A file modified this long before the run began, or since, may have had a
// write under way when its read starts, and is read twice. Two seconds, as
// FAT keeps its times in steps of two.
constexpr unsigned RECENT_MILLISECONDS = 2000;

// Reads a whole number from 1 to `most`; false for anything else.
bool read_count(std::string_view text, unsigned most, unsigned& count) {
  // The whole text has to be the number. from_chars takes no leading blank or '+', and for an
  // unsigned no '-'; stopping before `end` gives away a tail, as in "8x". Digits too large for an
  // unsigned come back as an error. A number that parses but is out of range has already been
  // stored in `count`, so callers must go by the result.
  const char* end = text.data() + text.size();
  auto [stopped, error] = std::from_chars(text.data(), end, count);
  return error == std::errc() && stopped == end && count >= 1 && count <= most;
}

bool holds_separator(std::string_view text, PathStyle style) {
  return std::ranges::any_of(text, [style](char c) { return is_separator(c, style); });
}

// The message line "verlix: BEFORE NAME AFTER", with a name from the command
// line escaped as a listing escapes it.
std::string error_line(std::string_view before, std::string_view name = {}, std::string_view after = {}) {
  // Text that comes from the command line belongs in `name`, the part that is escaped, and not in
  // `before` or `after`.
  return name_line(std::string("verlix: ").append(before), name, after);
}

// What is wrong when a setting comes without the mode it belongs to; empty when nothing is.
std::string misplaced_setting(const Settings& settings) {
  // The first test that fails gives the message. Most settings count as given when they differ
  // from their default, so "--format listing" passes with any mode.
  if (settings.mode != Mode::check && !settings.root.empty()) return "--root goes with --check";
  if (settings.mode != Mode::check && settings.quiet) return "--quiet goes with --check";
  if (settings.mode != Mode::check && settings.new_files) return "--new goes with --check";
  if (settings.mode != Mode::check && settings.ignore_missing) return "--ignore-missing goes with --check";
  // --new without --check has been turned away above, so new_files alone is enough to test here.
  if (!settings.new_files && !settings.new_pattern.empty()) return "--new-pattern goes with --check --new";
  if (settings.mode != Mode::listing && !settings.reuse.empty()) return "--reuse goes with a listing";
  if (settings.mode != Mode::listing && !settings.files_from.empty()) return "--files-from goes with a listing";
  if (settings.files_from.empty() && settings.null_separated) return "--null goes with --files-from";
  if (settings.mode != Mode::listing && settings.format != OutputFormat::plain) return "--format goes with a listing";
  if (settings.shard && settings.mode != Mode::listing && settings.mode != Mode::check &&
      settings.mode != Mode::compare)
    return "--shard goes with a listing, --check or --compare";
  // Shards that write one file would write over each other.
  if (settings.shard && settings.shard->count > 1 && !settings.output.empty() &&
      settings.output.find("{shard}") == std::string::npos)
    return "--output needs '{shard}' in its name when there are several shards";
  return "";
}

}  // namespace

CommandLine read_command_line(const std::vector<std::string>& arguments) {
  CommandLine line;
  // Taken before any argument is looked at, so the time spent reading exclusion files does not
  // move the limit.
  line.settings.read_rules.twice_from = file_time_before_now(RECENT_MILLISECONDS);
  for (size_t position = 0; position < arguments.size() && line.error.empty(); ++position) {
    const std::string& argument = arguments[position];
    // A lone "-" and letters such as "-a" pass this test too and go with the paths.
    if (!argument.starts_with("--")) {
      line.group_arguments.push_back(argument);
      continue;
    }
    // A value follows "=" or comes as the next argument.
    std::string_view name = argument;
    std::string_view value;
    bool has_value = false;
    // Only the first '=' splits: --root=a=b gives the value "a=b". After "--root=" has_value is
    // true with nothing in `value`, so the next argument is not taken in its place.
    if (size_t equals = name.find('='); equals != std::string_view::npos) {
      value = name.substr(equals + 1);
      name = name.substr(0, equals);
      has_value = true;
    }
    // Takes the next argument whatever it looks like: "--root --quiet" makes "--quiet" the root.
    // Moving `position` keeps the loop from reading that argument again. Only options that need a
    // value may call this, or a flag would swallow the path after it.
    const auto take_value = [&] {
      if (!has_value && position + 1 < arguments.size()) {
        value = arguments[++position];
        has_value = true;
      }
      return has_value;
    };
    // Each mode may be asked for once; a later one can't override it.
    const auto choose = [&](Mode mode) {
      // Mode::listing is the default and no option chooses it, so here it means that no mode was
      // asked for yet. "--check --check" passes, "--check --compare" is an error.
      if (line.settings.mode != Mode::listing && line.settings.mode != mode)
        line.error = error_line("'", name, "' can't go with another mode");
      line.settings.mode = mode;
    };
    if (name == "--threads") {
      if (!take_value() || !read_count(value, MOST_THREADS, line.settings.threads))
        line.error = error_line("--threads takes a whole number from 1 to " + std::to_string(MOST_THREADS));
    } else if (name == "--format") {
      if (!take_value()) value = "";
      if (value == "listing") {
        line.settings.format = OutputFormat::plain;
      } else if (value == "sfv") {
        line.settings.format = OutputFormat::sfv;
      } else if (value == "jsonl") {
        line.settings.format = OutputFormat::jsonl;
      } else if (value == "bsd") {
        line.settings.format = OutputFormat::bsd;
      } else {
        line.error = error_line("--format takes 'listing', 'sfv', 'jsonl' or 'bsd'");
      }
    } else if (name == "--root") {
      if (!take_value() || value.empty()) line.error = error_line("--root takes a directory");
      // Given twice, the later value replaces the earlier one, whereas exclusions add up.
      line.settings.root = value;
    } else if (name == "--exclude") {
      if (!take_value() || value.empty()) {
        line.error = error_line("--exclude takes a pattern");
      } else {
        line.settings.exclusions.emplace_back(value);
      }
    } else if (name == "--exclude-from") {
      if (!take_value() || value.empty()) {
        line.error = error_line("--exclude-from takes a file name");
      } else {
        // What comes back is already a finished message line, so it does not go through
        // error_line, which would add the prefix again. The patterns join those of --exclude in
        // command-line order.
        line.error = read_exclusion_file(std::string(value), native_path_style(), line.settings.exclusions);
      }
    } else if (name == "--new-pattern") {
      if (!take_value() || value.empty()) {
        line.error = error_line("--new-pattern takes a pattern");
      } else if (holds_separator(value, native_path_style())) {
        // The pattern is matched against the names in each directory, which hold no separator.
        line.error = error_line("--new-pattern takes a pattern of names, without a separator: ", value);
      }
      line.settings.new_pattern = value;
    } else if (name == "--shard") {
      // Read into a local, so the setting changes only when read_shard reports no problem.
      Shard shard;
      if (!take_value()) {
        line.error = error_line("--shard takes I/N or 'auto'");
      } else if (std::string problem = read_shard(value, shard); !problem.empty()) {
        line.error = error_line(problem);
      } else {
        line.settings.shard = shard;
      }
    } else if (name == "--reuse") {
      if (!take_value() || value.empty()) line.error = error_line("--reuse takes a JSON listing");
      line.settings.reuse = value;
    } else if (name == "--files-from") {
      if (!take_value() || value.empty()) line.error = error_line("--files-from takes a file name, or '-'");
      line.settings.files_from = value;
    } else if (name == "--output") {
      if (!take_value() || value.empty()) line.error = error_line("--output takes a file name");
      line.settings.output = value;
    } else if (has_value) {
      // Has to stand after the options that take a value and before the flags. take_value runs
      // only inside the branches above, so has_value can only come from an '=' here, as in
      // "--quiet=1".
      line.error = error_line("'", name, "' takes no value");
    } else if (name == "--compare") {
      choose(Mode::compare);
    } else if (name == "--check") {
      choose(Mode::check);
    } else if (name == "--merge") {
      choose(Mode::merge);
    } else if (name == "--help") {
      choose(Mode::help);
    } else if (name == "--version") {
      choose(Mode::version);
    } else if (name == "--quiet") {
      line.settings.quiet = true;
    } else if (name == "--progress") {
      line.settings.progress = true;
    } else if (name == "--one-file-system") {
      line.settings.one_file_system = true;
    } else if (name == "--new") {
      line.settings.new_files = true;
    } else if (name == "--ignore-missing") {
      line.settings.ignore_missing = true;
    } else if (name == "--null") {
      line.settings.null_separated = true;
    } else if (name == "--read-twice") {
      line.settings.read_rules.always_twice = true;
    } else {
      line.error = error_line("unknown option '", name, "'");
    }
  }
  // Checked only now because "--root x --check" is as good as the other order; an error from the
  // walk is kept.
  if (line.error.empty()) {
    if (std::string misplaced = misplaced_setting(line.settings); !misplaced.empty())
      line.error = error_line(misplaced);
  }
  // A usage error, as a mode's missing arguments are.
  if (line.error.empty() && line.settings.mode == Mode::merge && line.group_arguments.empty())
    line.error = error_line("--merge takes the parts of a sharded run");
  // With an error set, the settings may be partial or hold the refused value itself (300 threads,
  // say), so `error` has to be looked at first.
  return line;
}
