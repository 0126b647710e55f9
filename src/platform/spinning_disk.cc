// Follows a block device down sysfs to the disks it lives on and asks each
// whether it spins; built with the POSIX platform, which asks it of "/sys".
#include "platform/spinning_disk.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <string_view>
#include <vector>

namespace {

// Deeper than any real stack (LVM on md on partitions), and an end to a loop.
constexpr int MOST_STACKED_LEVELS = 8;

// Words in the vendor or model of a disk that a hypervisor emulates: QEMU's
// "QEMU HARDDISK", VMware's "Virtual disk", Hyper-V's vendor "Msft",
// VirtualBox's "VBOX HARDDISK", Google's "PersistentDisk"; 0x1af4 is the
// PCI vendor of virtio.
constexpr std::string_view VIRTUAL_DISK_WORDS[] = {"qemu", "vmware",         "virtual", "msft",
                                                   "vbox", "persistentdisk", "0x1af4"};
// The drivers and buses of paravirtual disks: virtio-blk, and Xen's blkfront
// (driver "vbd" on the bus "xen").
constexpr std::string_view VIRTUAL_DISK_DRIVERS[] = {"virtio_blk", "virtio", "vbd", "xen"};

bool exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

// The first line of a sysfs attribute, lower-cased; empty when there is none.
std::string read_attribute(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return {};
  char text[256];
  const ssize_t got = read(fd, text, sizeof text);
  close(fd);
  if (got <= 0) return {};
  std::string value(text, static_cast<size_t>(got));
  value.resize(std::min(value.find('\n'), value.size()));
  for (char& c : value) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return value;
}

// The last name of the path that the link at `path` leads to; empty when it is no link.
std::string link_name(const std::string& path) {
  char target[PATH_MAX];
  const ssize_t size = readlink(path.c_str(), target, sizeof target);
  if (size <= 0) return {};
  const std::string_view text(target, static_cast<size_t>(size));
  return std::string(text.substr(text.rfind('/') + 1));
}

// The device's own name: the last name of its folder, links and ".." resolved.
std::string device_name(const std::string& folder) {
  char resolved[PATH_MAX];
  if (realpath(folder.c_str(), resolved) == nullptr) return {};
  const std::string_view text(resolved);
  return std::string(text.substr(text.rfind('/') + 1));
}

std::vector<std::string> entries(const std::string& folder) {
  std::vector<std::string> names;
  DIR* stream = opendir(folder.c_str());
  if (stream == nullptr) return names;
  while (const dirent* item = readdir(stream)) {
    const std::string_view name = item->d_name;
    if (name != "." && name != "..") names.emplace_back(name);
  }
  closedir(stream);
  return names;
}

bool is_virtual_disk(const std::string& disk) {
  const std::string device = disk + "/device";
  for (const std::string& name : {link_name(device + "/driver"), link_name(device + "/subsystem")})
    if (std::ranges::find(VIRTUAL_DISK_DRIVERS, name) != std::end(VIRTUAL_DISK_DRIVERS)) return true;
  for (const std::string& text : {read_attribute(device + "/vendor"), read_attribute(device + "/model")})
    for (std::string_view word : VIRTUAL_DISK_WORDS)
      if (text.find(word) != std::string::npos) return true;
  // DRBD replicates over the network and says it is rotational whatever it stores on.
  return device_name(disk).starts_with("drbd");
}

// `folder`: the sysfs folder of a disk, a partition or a stacked device.
bool spins(const std::string& folder, int levels_left) {
  if (levels_left == 0) return false;
  // A partition has no queue of its own; its disk is the folder above it.
  const std::string disk = exists(folder + "/partition") ? folder + "/.." : folder;
  const std::vector<std::string> below = entries(disk + "/slaves");
  if (!below.empty())
    return std::ranges::any_of(
        below, [&](const std::string& name) { return spins(disk + "/slaves/" + name, levels_left - 1); });
  return read_attribute(disk + "/queue/rotational") == "1" && !is_virtual_disk(disk);
}

}  // namespace

bool is_spinning_block_device(const std::string& sysfs_root, unsigned major, unsigned minor) {
  const std::string device = sysfs_root + "/dev/block/" + std::to_string(major) + ":" + std::to_string(minor);
  return exists(device) && spins(device, MOST_STACKED_LEVELS);
}
