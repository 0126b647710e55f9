/*
 * Folds the listed paths one by one into a prefix that only shrinks and a case flag that only
 * turns false.
 */
#include "modes/list_survey.h"

namespace {

bool has_upper_case(std::string_view text) {
  unsigned any = 0;  // no early exit: the loop is vectorised
  // Bytes below 'A' wrap to large values: '@' gives 255, 'Z' 25, 'a' 32, so one comparison tests
  // both ends.
  for (char c : text) any |= static_cast<unsigned char>(c - 'A') < 26 ? 1u : 0u;
  return any != 0;
}

}  // namespace

void survey_path(ListSurvey& survey, const ListedLine& listed) {
  survey.lowercased = survey.lowercased && !has_upper_case(listed.path);
  if (!survey.any_file) {
    survey.any_file = true;
    survey.first_file = listed;
    survey.common = listed.path;
    return;
  }
  const std::string_view path = listed.path;
  if (path.starts_with(survey.common)) return;
  size_t same = 0;
  while (same < survey.common.size() && same < path.size() && survey.common[same] == path[same]) ++same;
  survey.common.resize(same);
}

bool survey_is_complete(const ListSurvey& survey, bool needs_top, PathStyle style) {
  if (!survey.any_file) return false;
  if (!names_full_paths(survey.format)) return true;
  // A later path could still shorten the prefix, so a needed top keeps the survey open.
  return !needs_top && (style != PathStyle::posix || !survey.lowercased);
}
