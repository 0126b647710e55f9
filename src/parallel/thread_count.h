// How many threads checksum the files of one place, for every mode alike,
// and how many help the walk there.
#pragma once

#include <string>

/// `asked` (from --threads) when not 0; otherwise as many as the process may
/// run on, up to a cap, one when `path` lies on a rotational disk, and more
/// than the cap where every call is a round trip.
unsigned thread_count(unsigned asked, const std::string& path);

/// The count for two places read side by side: one where either is on a
/// rotational disk, else the larger.
unsigned thread_count(unsigned asked, const std::string& path_a, const std::string& path_b);

/// The threads that read ahead for the walk and look at its entries
/// (WalkRequest::walk_threads), with `threads` checksumming: none on one
/// thread or where calls are quick, some where every call is a round trip.
unsigned walk_thread_count(unsigned threads, const std::string& path);
