// How the process's allocator hands memory back to the system.
#pragma once

namespace Core {

// Called once at the start of main. Large blocks (decoded pictures, texture copies, scaled
// copies) get their own mappings, so freeing one returns its pages at once instead of
// leaving a hole in the heap that keeps the peak high for the rest of the session.
void TuneAllocatorForLargeBlocks();

}  // namespace Core
