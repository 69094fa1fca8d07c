#pragma once
// Combo and grid filling members of ClsMain (being written).
namespace pellory {
class ClsMainGrids {
};
} // namespace pellory
