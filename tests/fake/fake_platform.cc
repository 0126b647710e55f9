// The platform operations on the in-memory file system of fake_platform.h.
#include "fake_platform.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>

#include "match/wildcard.h"

// Carries out the program's platform operations on a global map of nodes keyed by absolute path. A
// test fills the map, sets limits, faults and hooks, and afterwards reads the records the
// operations leave, such as paths opened and reads counted. Open files sit in a separate table by
// handle, and their reads go through current(), which takes up writes made meanwhile and keeps the
// last contents of a removed node. Hooks run inside the call that sets them off, so a test can
// change the tree at an exact moment. Assigning a fresh file system doesn't empty the handle
// table, so close files before the reset.
FakeFileSystem g_fake_file_system;

namespace {

FakeFileSystem& fs() { return g_fake_file_system; }

// Workers call in from several threads; the fault hooks call back in while a
// call is under way, so the lock may be taken again by its holder.
std::recursive_mutex g_fake_lock;
// The caller must keep the returned lock in a named local; a discarded one is released at the end
// of the statement.
std::unique_lock<std::recursive_mutex> one_call_at_a_time() { return std::unique_lock(g_fake_lock); }

std::string without_trailing_separator(const std::string& path) {
  // The size test keeps the root "/" whole, where cutting would leave an empty path.
  if (path.size() > 1 && path.back() == '/') return path.substr(0, path.size() - 1);
  return path;
}

std::string parent_of(const std::string& path) {
  size_t slash = path.rfind('/');
  // For "/list" the slash is at 0 and the parent is "/", not the empty string; "/t/sub/c.txt"
  // gives "/t/sub".
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string name_of(const std::string& path) { return path.substr(path.rfind('/') + 1); }

// Creates missing parents first, through add_directory, which comes back here until it meets a
// directory that exists or "/". The path becomes the key as written, so it must be absolute,
// without a trailing '/' or "." parts, or find() won't reach it. Children keep the order they were
// added in, which is the order of a listing; adding the same path twice lists its name twice.
FakeNode& add_node(const std::string& path, EntryKind kind) {
  if (path != "/") {
    std::string parent = parent_of(path);
    if (fs().find(parent) == nullptr) fs().add_directory(parent);
    fs().nodes[parent].children.push_back(name_of(path));
  }
  FakeNode& node = fs().nodes[path];
  node.kind = kind;
  return node;
}

// The size is the listed one, not that of the contents, so the two can differ on purpose. The
// version serves as the modification time, and change_lag sets the change time apart from it.
FileStamp stamp_of(const FakeNode& node) { return {node.listed_size, node.version, node.version + node.change_lag}; }

struct OpenFile {
  std::string path;
  FakeNode snapshot;  ///< kept when the node goes, as an open descriptor keeps its file
  size_t position = 0;
};

std::map<intptr_t, OpenFile> g_open_files;
// Starts past 0 to 2, the standard streams' descriptors. Numbers are not used again, so a handle
// kept after close_file makes at() throw instead of reaching another file.
intptr_t g_next_handle = 3;

// The node an open file reads: the one at its path while it is there. Only
// a write changes a file, so an unchanged version needs no new copy.
const FakeNode& current(OpenFile& open) {
  FakeNode* node = fs().find(open.path);
  // mapped_writes is compared as well because a write through a mapping moves neither version nor
  // listed size. A test that alters some other field of a node while it is open won't see it here
  // until one of these three differs.
  if (node != nullptr && (node->version != open.snapshot.version || node->listed_size != open.snapshot.listed_size ||
                          node->mapped_writes != open.snapshot.mapped_writes))
    open.snapshot = *node;
  return open.snapshot;
}

}  // namespace

void FakeFileSystem::add_directory(const std::string& path) { add_node(path, EntryKind::directory); }

void FakeFileSystem::add_file(const std::string& path, const std::string& contents) {
  FakeNode& node = add_node(path, EntryKind::file);
  node.contents = contents;
  node.listed_size = contents.size();
}

void FakeFileSystem::add_special(const std::string& path, EntryKind kind, uint64_t listed_size) {
  add_node(path, kind).listed_size = listed_size;
}

// Raises the version, so the stamp differs even when the new contents are as long as the old. The
// path must be an exact key, since at() throws on one that is missing.
void FakeFileSystem::rewrite(const std::string& path, const std::string& contents) {
  FakeNode& node = nodes.at(path);
  node.contents = contents;
  node.listed_size = contents.size();
  ++node.version;
}

// Leaves version and listed size alone, so the stamp doesn't show the change; only the count of
// mapped writes tells current() to copy the node again.
void FakeFileSystem::write_through_mapping(const std::string& path, const std::string& contents) {
  FakeNode& node = nodes.at(path);
  node.contents = contents;
  ++node.mapped_writes;
}

void FakeFileSystem::remove(const std::string& path) {
  // Takes the whole subtree. The added "/" keeps "/t/ab" in place when "/t/a" is removed.
  std::erase_if(nodes, [&](const auto& item) { return item.first == path || item.first.starts_with(path + "/"); });
  if (FakeNode* parent = find(parent_of(path))) std::erase(parent->children, name_of(path));
}

namespace {

// `path` with its "." parts, empty parts and ".." resolved, as a node's key.
std::string resolved(const std::string& path, bool windows_names) {
  // The parts act as a stack: "/t/./sub/../a.txt" pushes t and sub, drops sub at "..", pushes
  // a.txt and gives "/t/a.txt".
  std::vector<std::string> parts;
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find_first_of(windows_names ? "/\\" : "/", start);
    if (end == std::string::npos) end = path.size();
    std::string part = path.substr(start, end - start);
    if (part == "..") {
      // At the root there is nothing to drop, so ".." stays there.
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(std::move(part));
    }
    start = end + 1;
  }
  std::string key;
  for (const std::string& part : parts) key += "/" + part;
  // A relative path comes out below the root, "list" as "/list", which agrees with the current
  // directory being "/".
  return key.empty() ? "/" : key;
}

// Folds ASCII letters only. The sizes are compared first because std::equal is given no end for
// the second range.
bool same_ignoring_case(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return (x >= 'A' && x <= 'Z' ? x + 32 : x) == (y >= 'A' && y <= 'Z' ? y + 32 : y);
         });
}

}  // namespace

FakeNode* FakeFileSystem::find(const std::string& path) {
  const std::string key = resolved(path, windows_names);
  auto it = nodes.find(key);
  // An exact key wins over one that differs in case; the scan runs only when there is none.
  if (it == nodes.end() && windows_names)
    it =
        std::find_if(nodes.begin(), nodes.end(), [&](const auto& node) { return same_ignoring_case(node.first, key); });
  return it == nodes.end() ? nullptr : &it->second;
}

std::string describe_error(SystemError error) { return std::strerror(error); }

PathStyle native_path_style() { return PathStyle::posix; }

std::vector<std::string> command_line_arguments(int argc, char** argv) {
  return std::vector<std::string>(argv + 1, argv + argc);
}

void prepare_process() {}

void exit_process(int status) { _exit(status); }

unsigned available_processors() { return 4; }

size_t descriptor_limit() { return static_cast<size_t>(fs().most_descriptors); }

size_t open_descriptor_count(size_t) {
  auto guard = one_call_at_a_time();
  return static_cast<size_t>(fs().open_files + fs().open_directories);
}

bool is_on_rotational_disk(const std::string&) { return false; }

bool is_on_round_trip_file_system(const std::string&) { return false; }

// Leaves `value` as it was when the variable isn't set; one set to nothing still returns true.
bool environment_variable(std::string_view name, std::string& value) {
  auto found = fs().environment.find(std::string(name));
  if (found == fs().environment.end()) return false;
  value = found->second;
  return true;
}

// --- Current directory ----------------------------------------------------------

SystemError get_current_directory(std::string& directory) {
  auto guard = one_call_at_a_time();
  directory.assign(1, '/');  // not = "/", which sets off a false -Wrestrict in g++ 12
  return 0;
}

SystemError get_drive_directory(std::string_view, std::string& directory) { return get_current_directory(directory); }

// Only tells whether the path is there: nothing is stored, and get_current_directory goes on
// giving "/".
SystemError change_directory(const std::string& directory) {
  auto guard = one_call_at_a_time();
  return fs().find(without_trailing_separator(directory)) ? 0 : ENOENT;
}

// --- Directories ---------------------------------------------------------------------

struct Directory {
  std::string path;                ///< as given, with its trailing '/'
  std::vector<std::string> names;  ///< taken when the directory was opened
};

// The clock stands far past every version that stands for a file time.
int64_t file_time_before_now(unsigned milliseconds) {
  auto guard = one_call_at_a_time();
  // The hook runs before the time is returned, so a test can change files just as the clock is
  // read.
  if (fs().when_clock_read) fs().when_clock_read();
  return (int64_t{1} << 40) - milliseconds;
}

SystemError open_directory(const std::string& path, Directory*& directory) {
  // Set before the run, so read without the lock.
  if (fs().directory_open_time.count() > 0) std::this_thread::sleep_for(fs().directory_open_time);
  // Taken after the wait, so that several threads can wait for their directories at the same time.
  auto guard = one_call_at_a_time();
  // Recorded before the checks, so attempts that fail are in the list too.
  fs().opened_directories.push_back(path);
  FakeNode* node = fs().find(without_trailing_separator(path));
  if (node == nullptr || fs().directories_gone.contains(path)) return ENOENT;
  if (node->kind != EntryKind::directory) return ENOTDIR;
  // Files and directories share one limit, checked before the count goes up, so a refused open
  // leaves the count as it was.
  if (fs().open_files + fs().open_directories >= fs().most_descriptors) return EMFILE;
  fs().most_open_directories = std::max(fs().most_open_directories, ++fs().open_directories);
  directory = new Directory{path, {".", ".."}};
  // A copy of the names: a child added later is not in this listing, and one removed later is
  // passed over by read_directory.
  directory->names.insert(directory->names.end(), node->children.begin(), node->children.end());
  return 0;
}

static void describe(const FakeNode& node, DirectoryEntry& entry) {
  entry.kind = node.kind;
  if (node.kind != EntryKind::directory) {
    // The setting that limits what a listing knows applies to regular files alone; special entries
    // get the full stamp, and directories get none.
    const StampKnown known = node.kind == EntryKind::file ? fs().listing_stamps : StampKnown::everything;
    if (known != StampKnown::nothing) entry.stamp = stamp_of(node);
    if (known == StampKnown::size) entry.stamp.modified = entry.stamp.changed = 0;
    entry.stamp_known = known;
  }
}

SystemError read_directory(Directory& directory, EntryVisitor& visitor) {
  auto guard = one_call_at_a_time();
  auto fails = fs().enumeration_fails_after.find(directory.path);
  int delivered = 0;
  for (const std::string& name : directory.names) {
    // Counts every name reached, "." and ".." and unwanted ones included. With a limit of 3, "."
    // and ".." and the first child pass and the fourth name gives EIO; a directory with only three
    // names ends without an error.
    if (fails != fs().enumeration_fails_after.end() && delivered++ >= fails->second) return EIO;
    if (!visitor.wants(name)) continue;
    std::string path = directory.path + name;
    DirectoryEntry entry;
    entry.name = name;
    if (name == "." || name == "..") {
      entry.kind = EntryKind::directory;
    } else {
      // An entry removed since the directory was opened is not delivered.
      FakeNode* node = fs().find(path);
      if (node == nullptr) continue;
      // Kind and stamp stay unset here; look_at_listed_entry fills them in later.
      if (fs().kinds_left_out && visitor.looks_later())
        entry.needs_look = true;
      else
        describe(*node, entry);
    }
    // Runs after the entry was described and before the visitor takes it, so a change made by the
    // hook leaves the visitor with what was true before.
    if (auto hook = fs().after_listing.find(path); hook != fs().after_listing.end()) hook->second();
    // A visitor that wants no more ends the listing early, which is not an error.
    if (!visitor.take(entry)) return 0;
  }
  return 0;
}

bool look_at_listed_entry(const Directory& directory, bool, DirectoryEntry& entry) {
  auto guard = one_call_at_a_time();
  // Cleared even if the entry turns out to be gone, which the false result tells.
  entry.needs_look = false;
  FakeNode* node = fs().find(directory.path + std::string(entry.name));
  if (node == nullptr) return false;
  describe(*node, entry);
  return true;
}

void close_directory(Directory* directory) {
  auto guard = one_call_at_a_time();
  --fs().open_directories;
  delete directory;
}

SystemError entry_file_system(const Directory& directory, std::string_view name, uint64_t& file_system) {
  const std::string path =
      name == "." ? without_trailing_separator(directory.path) : directory.path + std::string(name);
  FakeNode* node = fs().find(path);
  if (node == nullptr) return ENOENT;
  file_system = node->file_system;
  return 0;
}

// --- Files ----------------------------------------------------------------------------

SystemError open_file_at_path(const std::string& path, FileHandle& file) {
  auto guard = one_call_at_a_time();
  fs().opened_files.push_back(path);
  // Comes before the lookup, so the open meets whatever the hook did: a file it removes gives
  // ENOENT.
  if (auto hook = fs().before_opening.find(path); hook != fs().before_opening.end()) hook->second();
  FakeNode* node = fs().find(path);
  if (node == nullptr) return ENOENT;
  if (node->kind == EntryKind::directory) return EISDIR;
  if (node->kind == EntryKind::unreadable) return EACCES;
  if (fs().open_files + fs().open_directories >= fs().most_descriptors) return EMFILE;
  fs().most_open_files = std::max(fs().most_open_files, ++fs().open_files);
  file.value = g_next_handle++;
  g_open_files[file.value] = {path, *node};
  return 0;
}

SystemError open_stream_at_path(const std::string& path, FileHandle& file) { return open_file_at_path(path, file); }

void lower_thread_priority() {}

bool is_not_found(SystemError error) { return error == ENOENT || error == ENOTDIR; }

bool is_descriptor_shortage(SystemError error) { return error == EMFILE || error == ENFILE; }

SystemError open_file(const Directory& directory, std::string_view name, FileHandle& file) {
  auto guard = one_call_at_a_time();
  return open_file_at_path(directory.path + std::string(name), file);
}

SystemError look_at_file(FileHandle file, FileStamp& stamp, bool& regular) {
  auto guard = one_call_at_a_time();
  // Through current(), the stamp follows a rewrite made while the file is open, and is the last
  // known one after a removal.
  const FakeNode& node = current(g_open_files.at(file.value));
  stamp = stamp_of(node);
  regular = node.kind == EntryKind::file;
  return 0;
}

SystemError look_at_entry(const Directory* directory, std::string_view name, FileStamp& stamp, bool& regular) {
  auto guard = one_call_at_a_time();
  // Without a directory, the name is itself the whole path.
  const std::string path = directory != nullptr ? directory->path + std::string(name) : std::string(name);
  fs().looked_at.push_back(path);
  const FakeNode* node = fs().find(path);
  if (node == nullptr) return ENOENT;
  stamp = stamp_of(*node);
  regular = node->kind == EntryKind::file;
  return 0;
}

// A node stays where it is in the map while it exists.
SystemError identify_file(const std::string& path, FileIdentity& identity) {
  auto guard = one_call_at_a_time();
  const FakeNode* node = fs().find(path);
  if (node == nullptr) return ENOENT;
  // The node's address serves as the file's number, so two spellings of a path that resolve to one
  // node are the same file.
  identity = {node->file_system, reinterpret_cast<uintptr_t>(node)};
  return 0;
}

SystemError rewind_file(FileHandle file) {
  auto guard = one_call_at_a_time();
  // Only the position goes back; the count of reads runs on, so a fault set for read 3 can fall in
  // a second pass.
  g_open_files.at(file.value).position = 0;
  return 0;
}

SystemError read_file(FileHandle file, void* buffer, size_t size, size_t& got) {
  auto guard = one_call_at_a_time();
  OpenFile& open = g_open_files.at(file.value);
  // Counted from 1 for each path, over all its handles.
  int count = ++fs().reads[open.path];
  fs().reading_threads.insert(std::this_thread::get_id());
  fs().files_read_by[std::this_thread::get_id()].insert(open.path);
  // Just the read with that number fails. It moves no position and leaves `got` unset; the next
  // read goes on as usual.
  if (auto fault = fs().read_fails_at.find(open.path); fault != fs().read_fails_at.end() && fault->second == count)
    return EIO;
  // A file that changes while open is seen as it is at each read.
  const std::string& contents = current(open).contents;
  // A file that shrank may end before the position: at 10 with 4 bytes left in the file, the
  // subtraction would wrap, so nothing is available and the read reports the end.
  size_t available = open.position < contents.size() ? contents.size() - open.position : 0;
  // read_limit forces short reads: 4096 asked, a limit of 3 and 10 bytes left give 3.
  got = std::min({size, fs().read_limit, available});
  std::memcpy(buffer, contents.data() + open.position, got);
  open.position += got;
  fs().bytes_read[open.path] += got;
  // Runs once the bytes are copied, so what the hook writes shows from the next read on.
  if (auto hook = fs().after_read.find(open.path); hook != fs().after_read.end()) hook->second(count);
  return 0;
}

SystemError read_file_at(FileHandle file, uint64_t offset, void* buffer, size_t size, size_t& got) {
  auto guard = one_call_at_a_time();
  OpenFile& open = g_open_files.at(file.value);
  ++fs().reads_at_offsets[open.path];
  const size_t position = open.position;
  // Borrows the handle's position for one read_file and puts it back even after an error, so
  // sequential reads go on undisturbed. The read therefore counts in `reads` as well and can meet
  // the same faults.
  open.position = static_cast<size_t>(offset);
  SystemError error = read_file(file, buffer, size, got);
  open.position = position;
  return error;
}

SystemError find_data(FileHandle file, uint64_t offset, uint64_t& data_begin, uint64_t& data_end) {
  auto guard = one_call_at_a_time();
  const FakeNode& node = current(g_open_files.at(file.value));
  if (!node.sparse) {
    data_begin = offset;
    data_end = UINT64_MAX;
    return 0;
  }
  // The runs must be in ascending order, since the first one ending past the offset is taken. With
  // runs 0 to 10 and 20 to 30, offset 12 gives 20 to 30 and offset 25 gives 25 to 30.
  for (const auto& [begin, end] : node.data_runs) {
    if (end <= offset) continue;
    data_begin = std::max<uint64_t>(begin, offset);
    data_end = end;
    return 0;
  }
  // No data follows: an empty range at the end of the contents, or at the offset if that lies
  // further on.
  data_begin = data_end = std::max<uint64_t>(offset, node.contents.size());
  return 0;
}

bool is_cached(FileHandle file, uint64_t, uint64_t length) {
  auto guard = one_call_at_a_time();
  fs().bytes_asked_if_cached[g_open_files.at(file.value).path] += length;
  return !fs().cold_files.contains(g_open_files.at(file.value).path);
}

// Reads to the very end, one read_file after another, so every read can be
// counted and faulted; the real one may stop a read early.
SystemError read_to_end(FileHandle file, uint64_t, uint8_t* buffer, size_t buffer_size, BlockConsumer consume,
                        void* context, uint64_t& passed) {
  auto guard = one_call_at_a_time();
  passed = 0;
  while (true) {
    size_t got = 0;
    if (SystemError error = read_file(file, buffer, buffer_size, got)) return error;
    if (got == 0) return 0;
    // Each block comes in the same buffer, which the next read overwrites, so the consumer must be
    // done with it on return. `passed` then holds what was consumed even if a later read fails.
    consume(context, buffer, got);
    passed += got;
  }
}

void close_file(FileHandle file) {
  auto guard = one_call_at_a_time();
  g_open_files.erase(file.value);
  --fs().open_files;
}

// --- Standard streams ----------------------------------------------------

SystemError write_standard_output(const char* text, size_t size) {
  auto guard = one_call_at_a_time();
  // The attempt counts whether or not it fails; a failed one adds nothing to the output, and later
  // ones succeed.
  if (++fs().writes == fs().write_fails_at) return fs().write_error;
  fs().output.append(text, size);
  return 0;
}

void write_standard_error(const char* text, size_t size) { fs().errors.append(text, size); }

bool standard_output_is_terminal() { return false; }

bool standard_error_is_terminal() { return false; }

unsigned standard_error_width() { return 0; }

SystemError read_standard_input(void* buffer, size_t size, size_t& got) {
  // At the end of the input this is 0, with success, as a read at end of file gives.
  got = std::min(size, fs().standard_input.size() - fs().standard_input_read);
  std::memcpy(buffer, fs().standard_input.data() + fs().standard_input_read, got);
  fs().standard_input_read += got;
  return 0;
}

bool is_reader_gone(SystemError error) { return error == EPIPE; }
