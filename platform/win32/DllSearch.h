#pragma once

// Where the process looks for the DLLs it loads by name.

namespace qmel {

// From now on DLLs come from the system's folder only, never from the
// current directory: that is the ROM folder being browsed, which anyone who
// can write there could plant a DLL in. Call first thing, before the
// current directory changes.
void loadDllsFromTheSystemOnly();

}  // namespace qmel
