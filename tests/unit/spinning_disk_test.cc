// Which block devices count as spinning disks, on sysfs trees laid out as
// Linux lays them out: disks and partitions, virtual disks that call
// themselves rotational, and device-mapper and md stacks over them.
#include "platform/spinning_disk.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixture.h"

namespace {

/// A disk as sysfs describes it; an empty field leaves its file out.
struct Disk {
  std::string name;
  std::string rotational;
  std::string vendor;
  std::string model;
  std::string driver;  ///< the driver's folder below bus/, as device/driver leads there
  std::string bus;
};

/// A sysfs tree in a scratch folder: every device's folder below devices/,
/// the links of dev/block/ and slaves/ leading there.
class FakeSysfs {
 public:
  std::string root() const { return tree_.root(); }

  void disk(const std::string& number, const Disk& disk) {
    const std::string folder = "devices/" + disk.name + "-host/block/" + disk.name;
    if (!disk.rotational.empty()) tree_.file(folder + "/queue/rotational", disk.rotational + "\n");
    tree_.directory(folder + "/device");
    if (!disk.vendor.empty()) tree_.file(folder + "/device/vendor", disk.vendor + "\n");
    if (!disk.model.empty()) tree_.file(folder + "/device/model", disk.model + "\n");
    if (!disk.driver.empty()) {
      tree_.directory("bus/" + disk.driver);
      tree_.symlink(tree_.path("bus/" + disk.driver), folder + "/device/driver");
    }
    if (!disk.bus.empty()) {
      tree_.directory("bus/" + disk.bus);
      tree_.symlink(tree_.path("bus/" + disk.bus), folder + "/device/subsystem");
    }
    add(number, folder, disk.name);
  }

  void partition(const std::string& number, const std::string& disk, const std::string& name) {
    const std::string folder = folder_of(disk) + "/" + name;
    tree_.file(folder + "/partition", "1\n");
    add(number, folder, name);
  }

  /// A device-mapper, md or DRBD device: no device/ folder, the devices it
  /// stacks on (by name) in slaves/.
  void stacked(const std::string& number, const std::string& name, const std::string& rotational,
               const std::vector<std::string>& below) {
    const std::string folder = "devices/virtual/block/" + name;
    tree_.file(folder + "/queue/rotational", rotational + "\n");
    tree_.directory(folder + "/slaves");
    for (const std::string& device : below) tree_.symlink(tree_.path(folder_of(device)), folder + "/slaves/" + device);
    add(number, folder, name);
  }

  /// Makes `device` stack on `below` too, after both were made.
  void stack_on(const std::string& device, const std::string& below) {
    tree_.directory(folder_of(device) + "/slaves");
    tree_.symlink(tree_.path(folder_of(below)), folder_of(device) + "/slaves/" + below);
  }

 private:
  void add(const std::string& number, const std::string& folder, const std::string& name) {
    tree_.directory("dev/block");
    tree_.symlink(tree_.path(folder), "dev/block/" + number);
    folders_.push_back({name, folder});
  }

  std::string folder_of(const std::string& name) const {
    for (const auto& [device, folder] : folders_)
      if (device == name) return folder;
    ADD_FAILURE() << "no device " << name;
    return {};
  }

  ScratchTree tree_;
  std::vector<std::pair<std::string, std::string>> folders_;
};

bool spins(const FakeSysfs& sysfs, unsigned major, unsigned minor) {
  return is_spinning_block_device(sysfs.root(), major, minor);
}

const Disk SPINNING_SATA{"sda", "1", "ATA", "WDC WD40EFRX-68N", "scsi/drivers/sd", "scsi"};
const Disk SOLID_STATE_SATA{"sdb", "0", "ATA", "Samsung SSD 870", "scsi/drivers/sd", "scsi"};

TEST(SpinningDisk, ARealDiskSaysSoAndAVirtualOneIsNeverBelieved) {
  struct Case {
    Disk disk;
    bool spins;
  };
  const Case cases[] = {
      {SPINNING_SATA, true},
      {SOLID_STATE_SATA, false},
      {{"sdc", "1", "SEAGATE", "ST4000NM0023", "scsi/drivers/sd", "scsi"}, true},
      // virtio-blk has no way to say, and Linux sets the flag.
      {{"vda", "1", "0x1af4", "", "virtio/drivers/virtio_blk", "virtio"}, false},
      {{"vdb", "1", "", "", "virtio/drivers/virtio_blk", ""}, false},
      // Disks a hypervisor emulates on a SCSI or ATA bus.
      {{"sdd", "1", "QEMU", "QEMU HARDDISK", "scsi/drivers/sd", "scsi"}, false},
      {{"sde", "1", "ATA", "QEMU HARDDISK", "scsi/drivers/sd", "scsi"}, false},
      {{"sdf", "1", "VMware", "Virtual disk", "scsi/drivers/sd", "scsi"}, false},
      {{"sdg", "1", "Msft", "Virtual Disk", "scsi/drivers/sd", "scsi"}, false},
      {{"sdh", "1", "ATA", "VBOX HARDDISK", "scsi/drivers/sd", "scsi"}, false},
      {{"sdi", "1", "Google", "PersistentDisk", "scsi/drivers/sd", "scsi"}, false},
      // Xen's blkfront.
      {{"xvda", "1", "", "", "xen/drivers/vbd", "xen"}, false},
      // No flag at all: unknown.
      {{"sdj", "", "ATA", "WDC WD40EFRX-68N", "scsi/drivers/sd", "scsi"}, false},
  };
  for (const Case& c : cases) {
    FakeSysfs sysfs;
    sysfs.disk("8:0", c.disk);
    sysfs.partition("8:1", c.disk.name, c.disk.name + "1");
    EXPECT_EQ(spins(sysfs, 8, 0), c.spins) << c.disk.name << " " << c.disk.model;
    EXPECT_EQ(spins(sysfs, 8, 1), c.spins) << "a partition of " << c.disk.name << " " << c.disk.model;
  }
}

TEST(SpinningDisk, AStackSpinsWhenALeafDoes) {
  FakeSysfs sysfs;
  sysfs.disk("8:0", SPINNING_SATA);
  sysfs.partition("8:1", "sda", "sda1");
  sysfs.disk("8:16", SOLID_STATE_SATA);
  sysfs.partition("8:17", "sdb", "sdb1");
  sysfs.disk("252:0", {"vda", "1", "0x1af4", "", "virtio/drivers/virtio_blk", "virtio"});
  sysfs.partition("252:1", "vda", "vda1");
  sysfs.disk("252:16", {"vdb", "1", "0x1af4", "", "virtio/drivers/virtio_blk", "virtio"});
  // device-mapper says what its stack says: here 1, from the virtio disk below it.
  sysfs.stacked("253:0", "dm-0", "1", {"vda1"});
  sysfs.stacked("253:1", "dm-1", "1", {"sda1"});
  sysfs.stacked("253:2", "dm-2", "0", {"sdb1"});
  // md over a solid-state and a spinning disk, and LVM on it.
  sysfs.stacked("9:0", "md0", "1", {"sdb1", "sda1"});
  sysfs.stacked("253:3", "dm-3", "1", {"md0"});
  // md over two virtio disks.
  sysfs.stacked("9:1", "md1", "1", {"vda1", "vdb"});
  // DRBD says it is rotational whatever it stores on; it lists nothing below.
  sysfs.stacked("147:0", "drbd0", "1", {});
  EXPECT_FALSE(spins(sysfs, 253, 0));
  EXPECT_TRUE(spins(sysfs, 253, 1));
  EXPECT_FALSE(spins(sysfs, 253, 2));
  EXPECT_TRUE(spins(sysfs, 9, 0));
  EXPECT_TRUE(spins(sysfs, 253, 3));
  EXPECT_FALSE(spins(sysfs, 9, 1));
  EXPECT_FALSE(spins(sysfs, 147, 0));
}

TEST(SpinningDisk, IsFalseWhenUnknownAndEndsOnALoop) {
  FakeSysfs sysfs;
  // A file system with no block device (tmpfs, btrfs's anonymous numbers).
  EXPECT_FALSE(spins(sysfs, 0, 42));
  sysfs.stacked("253:0", "dm-0", "1", {});
  sysfs.stacked("253:1", "dm-1", "1", {"dm-0"});
  sysfs.stack_on("dm-0", "dm-1");
  EXPECT_FALSE(spins(sysfs, 253, 1));
}

}  // namespace
