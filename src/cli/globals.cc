// Every process-wide variable, defined here in the order start-up needs them,
// so nothing depends on the order of static initialisation across files.
#include "checksum/crc_table.h"
#include "cli/options.h"
#include "walk/sorted_files.h"
#include "walk/walk_directory.h"

// Empty before anything else; whatever it holds is released at process end.
constinit SortedFileTree g_sorted_files;
const CrcTable g_crc_table;
OptionFlags g_options = 0;
int64_t g_file_count = 0;
