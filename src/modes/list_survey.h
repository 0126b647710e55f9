// What a check learns of its whole list before the first verdict: the form
// of list (that the first line to tell one tells: form_told_by()), whether
// its paths are lowercased, and the longest start that all of them share,
// from which the directory they share follows. Pure: the check reads the
// lines and hands them here.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "format/list_reader.h"
#include "platform/platform.h"

struct ListSurvey {
  ListForm format = ListForm::sfv;
  bool any_file = false;
  ListedLine first_file;   ///< the first line that names a file to check
  std::string common;      ///< the longest prefix that every such line's path shares
  bool lowercased = true;  ///< no such path holds an upper-case letter
  size_t lines = 0;        ///< read ahead; all of them when `whole`
  bool whole = false;
};

/// Takes the path of a line that names a file into the survey.
void survey_path(ListSurvey& survey, const ListedLine& listed);

/// Whether the lines surveyed so far tell all that a check needs to know
/// before its first verdict, so that the lines after them can't change it:
/// the directory the listing's paths share where `needs_top`, and, where
/// the system tells case apart, whether they were lowercased.
bool survey_is_complete(const ListSurvey& survey, bool needs_top, PathStyle style);
