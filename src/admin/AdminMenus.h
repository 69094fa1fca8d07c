#pragma once
// Gives the main window's user administration items their windows.
namespace pellory::admin {

// Wires the items whose windows this library holds; call once at start,
// before or after the main window loads.
void WireMenus();

} // namespace pellory::admin
