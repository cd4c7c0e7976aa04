#pragma once

#include <cstddef>

// Opening a large document grows the heap by many megabytes in its first second; faulted in 4 KB at a time, that
// growth costs a good part of the launch. Called once at the start of the program, before the heap has grown much:
// the heap takes the given room at once (address space only: nothing is touched) and the kernel is asked to back it
// with large pages (2 MB), one fault where small pages take 512. Where the C library or the kernel offers neither,
// nothing changes. Answers whether the room was marked.
bool LWReserveLargePageHeap(std::size_t bytes);
