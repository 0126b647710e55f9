// The platform operations on the in-memory file system of fake_platform.h.
#include "fake_platform.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "platform/platform.h"
#include "walk/wildcard.h"

// Answers the platform calls from a tree held in memory, so a test decides what each listing, read
// and write returns. The builder methods fill the nodes of one global object, keyed by full path
// without a trailing slash. Directory and file handles are opened against those nodes, and the
// calls that take them look the nodes up again by path, so changes made in between show through.
// The same global object carries the faults and hooks a test sets and the counters and logs it
// checks afterwards, while open files live in a separate table keyed by handle.
FakeFileSystem g_fake_file_system;

namespace {

FakeFileSystem& fs() { return g_fake_file_system; }

std::string without_trailing_separator(const std::string& path) {
  // The root stays "/", since it is a node key itself; "/w/" becomes "/w".
  if (path.size() > 1 && path.back() == '/') return path.substr(0, path.size() - 1);
  return path;
}

std::string parent_of(const std::string& path) {
  size_t slash = path.rfind('/');
  // A slash at position 0 means the parent is the root: "/w" gives "/", while "/w/sub" gives "/w".
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string name_of(const std::string& path) { return path.substr(path.rfind('/') + 1); }

FakeNode& add_node(const std::string& path, uint32_t attributes) {
  // The root has no parent, which ends the recursion through add_directory. Adding "/w/a.txt" to
  // an empty tree creates "/", then "/w", then the file. Children keep the order in which they
  // were added, and listings follow it.
  if (path != "/") {
    std::string parent = parent_of(path);
    if (fs().find(parent) == nullptr) fs().add_directory(parent);
    fs().nodes[parent].children.push_back(name_of(path));
  }
  FakeNode& node = fs().nodes[path];
  node.attributes = attributes;
  return node;
}

struct OpenFile {
  std::string path;
  std::string contents;  ///< kept when the node goes, as an open descriptor keeps its file
  size_t position = 0;
  // Counts calls from 1, including those that fail or return 0 bytes.
  int reads = 0;
};

std::map<FileHandle, OpenFile> g_open_files;
// Only counts up, so a closed handle never comes to mean a later file.
FileHandle g_next_handle = 3;

}  // namespace

void FakeFileSystem::add_directory(const std::string& path) { add_node(path, ATTR_DIRECTORY); }

void FakeFileSystem::add_file(const std::string& path, const std::string& contents) {
  FakeNode& node = add_node(path, 0);
  node.contents = contents;
  node.listed_size = contents.size();
}

void FakeFileSystem::add_special(const std::string& path, uint32_t attributes, uint64_t listed_size) {
  add_node(path, attributes).listed_size = listed_size;
}

void FakeFileSystem::remove(const std::string& path) {
  // The added slash limits the match to what lies below: removing "/w/sub" takes "/w/sub/c.txt"
  // but leaves "/w/subway".
  std::erase_if(nodes, [&](const auto& item) { return item.first == path || item.first.starts_with(path + "/"); });
  if (FakeNode* parent = find(parent_of(path))) std::erase(parent->children, name_of(path));
}

FakeNode* FakeFileSystem::find(const std::string& path) {
  auto it = nodes.find(path);
  return it == nodes.end() ? nullptr : &it->second;
}

// --- Current directory ----------------------------------------------------------

int get_current_directory(std::string& directory) {
  directory.assign(1, '/');  // not = "/", which sets off a false -Wrestrict in g++ 12
  return 0;
}

int change_directory(const std::string& directory) {
  return fs().find(without_trailing_separator(directory)) ? 0 : -1;
}

std::string describe_error(int error_number) { return std::strerror(error_number); }

// --- Directory enumeration ---------------------------------------------------------

struct DirectoryHandle {
  std::string path;                ///< as given, with its trailing '/'
  std::vector<std::string> names;  ///< taken when the directory was opened
  size_t next = 0;
  int delivered = 0;
  std::string pattern;
};

DirectoryHandle* open_directory(const std::string& path) {
  // Logged before the lookup, so failed attempts appear too.
  fs().opened_directories.push_back(path);
  FakeNode* node = fs().find(without_trailing_separator(path));
  if (node == nullptr || !(node->attributes & ATTR_DIRECTORY)) return nullptr;
  ++fs().open_directories;
  auto* handle = new DirectoryHandle{path, {".", ".."}, 0, 0, {}};
  handle->names.insert(handle->names.end(), node->children.begin(), node->children.end());
  return handle;
}

bool find_next_entry(DirectoryHandle* directory, DirEntry& entry) {
  auto fails = fs().enumeration_fails_after.find(directory->path);
  while (directory->next < directory->names.size()) {
    // Only delivered entries count, not names the pattern rejects. With a limit of 2, the third
    // call returns false, just as at the end of the directory.
    if (fails != fs().enumeration_fails_after.end() && directory->delivered >= fails->second) return false;
    const std::string& name = directory->names[directory->next++];
    if (!wildcard_match(directory->pattern, name)) continue;
    std::string path = directory->path + name;
    if (name == "." || name == "..") {
      entry.attributes = ATTR_DIRECTORY;
      entry.size = 0;
    } else {
      // An entry removed since the directory was opened is not delivered.
      FakeNode* node = fs().find(path);
      if (node == nullptr) continue;
      entry.attributes = node->attributes;
      entry.size = node->listed_size;
    }
    entry.name = name;
    ++directory->delivered;
    // Runs once the entry is filled in, so a hook can remove or change the file between its
    // listing and its opening without altering what the caller receives.
    if (auto hook = fs().after_listing.find(path); hook != fs().after_listing.end()) hook->second();
    return true;
  }
  return false;
}

bool find_first_entry(DirectoryHandle* directory, const std::string& pattern, DirEntry& entry) {
  // Kept in the handle because the later find_next_entry calls filter by it too.
  directory->pattern = pattern;
  return find_next_entry(directory, entry);
}

void close_directory(DirectoryHandle* directory) {
  --fs().open_directories;
  delete directory;
}

// --- File reading ----------------------------------------------------------------------

FileHandle open_file_for_reading(const std::string& path) {
  fs().opened_files.push_back(path);
  FakeNode* node = fs().find(path);
  if (node == nullptr || (node->attributes & (ATTR_DIRECTORY | ATTR_DEVICE | ATTR_UNREADABLE))) return NO_FILE;
  fs().most_open_files = std::max(fs().most_open_files, ++fs().open_files);
  FileHandle handle = g_next_handle++;
  g_open_files[handle] = {path, node->contents};
  return handle;
}

int64_t read_file(FileHandle file, void* buffer, size_t size) {
  OpenFile& open = g_open_files.at(file);
  int count = ++open.reads;
  // Only the read with exactly this number fails. The position does not move, so a further read
  // would continue from the same place.
  if (auto fault = fs().read_fails_at.find(open.path); fault != fs().read_fails_at.end() && fault->second == count)
    return -1;
  // A file that changes while open is seen as it is at each read.
  if (FakeNode* node = fs().find(open.path)) open.contents = node->contents;
  // A file that shrank while open can leave the position past its end; the test keeps the unsigned
  // subtraction from wrapping. After 10 bytes read and a cut to 4, this gives 0.
  size_t available = open.position < open.contents.size() ? open.contents.size() - open.position : 0;
  size_t got = std::min({size, fs().read_limit, available});
  std::memcpy(buffer, open.contents.data() + open.position, got);
  open.position += got;
  // Called after the copy, so a change the hook makes to the file is first seen by the next read.
  if (auto hook = fs().after_read.find(open.path); hook != fs().after_read.end()) hook->second(count);
  return static_cast<int64_t>(got);
}

// Being open is enough, because open_file_for_reading turns away directories and devices.
bool is_regular_file(FileHandle file) { return g_open_files.count(file) == 1; }

// Reads to the very end, one read_file after another, so every read can be
// counted and faulted; the real one may stop a read early.
int64_t read_to_end(FileHandle file, uint64_t, uint8_t* buffer, size_t buffer_size, BlockConsumer consume,
                    void* context) {
  int64_t total = 0;
  int64_t got;
  // The end shows only as a read of 0 bytes: 5 bytes through a buffer of 4 take three reads, of 4,
  // 1 and 0. A fault set on the third gives -1 though every byte was already consumed.
  while ((got = read_file(file, buffer, buffer_size)) > 0) {
    consume(context, buffer, static_cast<size_t>(got));
    total += got;
  }
  return got < 0 ? -1 : total;
}

void close_file(FileHandle file) {
  g_open_files.erase(file);
  --fs().open_files;
}

// --- Standard streams and process end ----------------------------------------------------

int write_standard_output(const char* text, size_t size) {
  // Writes are numbered from 1, and the failing one adds nothing to the output.
  if (++fs().writes == fs().write_fails_at) return fs().write_error;
  fs().output.append(text, size);
  return 0;
}

void write_standard_error(const char* text, size_t size) { fs().errors.append(text, size); }

// Output is buffered as into a pipe, so writes happen at flushes only.
bool standard_output_is_terminal() { return false; }

// Only death tests end the process; they see what went to standard error.
void exit_process(int status) {
  // The collected errors go to the real standard error first, since _exit ends the process at once
  // and the in-memory text would be lost.
  if (!fs().errors.empty() && write(STDERR_FILENO, fs().errors.data(), fs().errors.size()) < 0) _exit(126);
  _exit(status);
}
