/*
 * Turns the text of --shard, or the variables a job engine sets, into a shard's index and count,
 * and writes that index into an output path. Both readers fill a Shard of their own and assign the
 * caller's only after the last check, so a failure leaves the caller's as it was. Problems travel
 * back as text, empty for success. A shard read here has index < count <= MOST_SHARDS, so the
 * count is at least 1 when output_path_of_shard() subtracts one from it.
 */
#include "cli/shard_option.h"

#include <algorithm>
#include <charconv>

#include "platform/platform.h"

namespace {

// from_chars skips no blanks and takes no sign for an unsigned number. Having to stop at the end
// turns away "3x", and a number too large for unsigned comes back as an error.
bool read_whole_number(std::string_view text, unsigned& number) {
  const char* end = text.data() + text.size();
  auto [stopped, error] = std::from_chars(text.data(), end, number);
  return error == std::errc() && stopped == end && !text.empty();
}

// The engines' variables for the shard and the count, in the order they are tried.
struct EngineVariables {
  std::string_view index;
  std::string_view count;
  std::string_view first_index;  ///< subtracted from the index; empty: the index counts from 0
  std::string_view step;         ///< what the index grows by from one task to the next; empty: 1
};

constexpr EngineVariables ENGINES[] = {
    {"SLURM_ARRAY_TASK_ID", "SLURM_ARRAY_TASK_COUNT", "SLURM_ARRAY_TASK_MIN", "SLURM_ARRAY_TASK_STEP"},
    {"OMPI_COMM_WORLD_RANK", "OMPI_COMM_WORLD_SIZE", "", ""},
    {"PMI_RANK", "PMI_SIZE", "", ""},
    {"SLURM_PROCID", "SLURM_NTASKS", "", ""},
};

std::string number_from(std::string_view variable, unsigned& number) {
  std::string value;
  if (!environment_variable(variable, value)) return "--shard auto finds " + std::string(variable) + " unset";
  if (!read_whole_number(value, number))
    return "--shard auto finds " + std::string(variable) + "='" + value + "', not a whole number";
  return "";
}

}  // namespace

std::string read_shard(std::string_view value, Shard& shard) {
  if (value == "auto") return shard_from_environment(shard);
  const size_t slash = value.find('/');
  Shard read;
  // The order counts: the slash is known to exist before substr() uses its place, and both numbers
  // are read before they are compared. "3/4" passes; "4/4" does not, as the last of four is 3.
  if (slash == std::string_view::npos || !read_whole_number(value.substr(0, slash), read.index) ||
      !read_whole_number(value.substr(slash + 1), read.count) || read.count < 1 || read.count > MOST_SHARDS ||
      read.index >= read.count)
    return "--shard takes I/N, the shard I of N counted from 0 (N from 1 to " + std::to_string(MOST_SHARDS) +
           "), or 'auto'";
  shard = read;
  return "";
}

std::string shard_from_environment(Shard& shard) {
  for (const EngineVariables& engine : ENGINES) {
    std::string index_text;
    // The first engine whose index is set decides. A problem with its other variables is returned,
    // not passed over for the next engine, so a Slurm array task started by srun goes by the
    // array's numbers.
    if (!environment_variable(engine.index, index_text)) continue;
    Shard found;
    if (std::string problem = number_from(engine.index, found.index); !problem.empty()) return problem;
    if (std::string problem = number_from(engine.count, found.count); !problem.empty()) return problem;
    // With these defaults the arithmetic below leaves the index as it is.
    unsigned first = 0, step = 1;
    std::string text;
    if (!engine.first_index.empty() && environment_variable(engine.first_index, text)) {
      if (std::string problem = number_from(engine.first_index, first); !problem.empty()) return problem;
    }
    if (!engine.step.empty() && environment_variable(engine.step, text)) {
      if (std::string problem = number_from(engine.step, step); !problem.empty()) return problem;
      // A step of 0 would divide by zero in the check below.
      if (step == 0) return "--shard auto finds " + std::string(engine.step) + "=0, not a step";
    }
    // An array such as 0-6:2 numbers its tasks MIN, MIN + STEP, ...; one such as 1,5,7 with gaps.
    if (found.index < first || (found.index - first) % step != 0 || (found.index - first) / step >= found.count ||
        found.count > MOST_SHARDS)
      return "--shard auto finds " + std::string(engine.index) + " " + index_text + " outside the " +
             std::to_string(found.count) + " shards of " + std::string(engine.count) +
             " (a job array must number its tasks without gaps, as 0-63 and 0-6:2 do)";
    // In 0-6:2 with its 4 tasks, task 4 becomes (4 - 0) / 2 = 2. The check above has ruled out an
    // index below `first`, which would wrap around, and a remainder.
    found.index = (found.index - first) / step;
    shard = found;
    return "";
  }
  return "--shard auto finds no shard in the environment: none of SLURM_ARRAY_TASK_ID, OMPI_COMM_WORLD_RANK, "
         "PMI_RANK or SLURM_PROCID is set";
}

std::string output_path_of_shard(std::string_view path, const Shard& shard) {
  const std::string count_less_one = std::to_string(shard.count - 1);
  std::string number = std::to_string(shard.index);
  // The width is that of the highest index: with 100 shards that is 99, so 7 becomes "07". min()
  // keeps the unsigned subtraction from wrapping if the index has more digits.
  number.insert(0, count_less_one.size() - std::min(count_less_one.size(), number.size()), '0');
  std::string result;
  constexpr std::string_view PLACE = "{shard}";
  // Each turn cuts the path behind the placeholder just replaced, so what is left at the end is
  // the text after the last one, or the whole path if there was none.
  for (size_t found; (found = path.find(PLACE)) != std::string_view::npos;) {
    result.append(path.substr(0, found)).append(number);
    path.remove_prefix(found + PLACE.size());
  }
  return result.append(path);
}
