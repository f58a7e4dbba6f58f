#pragma once

namespace mv::AddressWindows {

// After the book was changed behind their backs (an import), the open name editor and address
// book read it again, as their own Refresh command does.
void refresh();

} // namespace mv::AddressWindows
