#pragma once
// Hints for walks over thousands of objects that are no longer in the processor's cache (a planet's
// blocks, built long before they are visited again): asking for the next objects before working on the
// current one lets their loads overlap instead of waiting for each in turn. A hint never faults, so it
// may name memory that is about to go away.

#include <cstddef>

namespace eng {

// The first `bytes` of the object at `address`, for writing when `forWriting`.
inline void prefetch(const void* address, size_t bytes = 64, bool forWriting = false) {
    const auto* at = static_cast<const std::byte*>(address);
    for (size_t line = 0; line < bytes; line += 64) {
        if (forWriting)
            __builtin_prefetch(at + line, 1);
        else
            __builtin_prefetch(at + line, 0);
    }
}

// The head of every object a list of pointers points to.
template <class List>
void prefetchEach(const List& objects) {
    for (const auto& object : objects)
        prefetch(object.get());
}

}  // namespace eng
