// Whether a block device is backed by a spinning disk, from what Linux's sysfs
// says of it. A virtual disk's "rotational" flag is no evidence: virtio-blk
// cannot report it and device-mapper and md inherit it from their stack.
#pragma once

#include <string>

/// Whether the block device `major`:`minor` lies on a spinning disk, as the
/// sysfs tree at `sysfs_root` ("/sys") describes it. A partition stands for
/// its disk; a stacked device (device-mapper, md) for the devices in its
/// "slaves" folder, down to the disks at the leaves. True when some leaf says
/// it is rotational and is no virtual disk (virtio, Xen, VMware, Hyper-V,
/// VirtualBox, QEMU's emulated disks, DRBD); false when unknown.
bool is_spinning_block_device(const std::string& sysfs_root, unsigned major, unsigned minor);
