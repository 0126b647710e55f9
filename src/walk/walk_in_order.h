// The files of an ordered walk handed to a consumer as a depth-first walk
// hands them, in the order of their paths: what a sorted listing walks.
#pragma once

#include "support/path_order.h"
#include "walk/walk_directory.h"

/// Hands the files that `request` selects to `consumer` in `order` (see
/// OrderedWalk), each with its directory open for it where one may be kept.
/// Tells no directory message: a walk of its own finds those in walk order.
/// Memory grows with the directories along the path, not with the files.
/// False when the consumer stopped it.
bool walk_in_order(const WalkRequest& request, PathOrder order, WalkConsumer& consumer);
