#pragma once
// File dialog, backup and file copy members of ClsMain (being written).
namespace pellory {
class ClsMainFiles {
};
} // namespace pellory
