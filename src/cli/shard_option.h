// The value of --shard: "I/N", or "auto" for the shard that the engine which
// started the process gives it in the environment. And the path of --output,
// where "{shard}" stands for the shard's number.
#pragma once

#include <string>
#include <string_view>

#include "modes/shard.h"

/// The largest count of shards a run may be split into.
constexpr unsigned MOST_SHARDS = 1000000;

/// Reads "I/N" (0 <= I < N <= MOST_SHARDS) or "auto" into `shard`: empty, or
/// what is wrong with the value.
std::string read_shard(std::string_view value, Shard& shard);

/// The shard of "auto", from the first of these the environment holds:
/// SLURM_ARRAY_TASK_ID less SLURM_ARRAY_TASK_MIN, divided by
/// SLURM_ARRAY_TASK_STEP, of SLURM_ARRAY_TASK_COUNT (a Slurm job array), OMPI_COMM_WORLD_RANK of OMPI_COMM_WORLD_SIZE
/// (Open MPI), PMI_RANK of PMI_SIZE (MPICH and other PMI launchers), SLURM_PROCID of SLURM_NTASKS (srun). Empty, or
/// what is wrong.
std::string shard_from_environment(Shard& shard);

/// `path` with every "{shard}" replaced by the shard's index, zero-padded to
/// as many digits as count - 1 has.
std::string output_path_of_shard(std::string_view path, const Shard& shard);
