#pragma once
// Hints for walks over thousands of objects that are no longer in the processor's cache (a planet's
// blocks, built long before they are visited again): asking for the next objects before working on the
// current one lets their loads overlap instead of waiting for each in turn. A hint never faults, so it
// may name memory that is about to go away.

namespace eng {

// The head of every object a list of pointers points to.
template <class List>
void prefetchEach(const List& objects) {
    for (const auto& object : objects)
        __builtin_prefetch(object.get());
}

}  // namespace eng
