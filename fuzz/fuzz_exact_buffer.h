// A buffer a fuzz target keeps across its inputs. Each input sets the size
// in use; the bytes past it are poisoned, so AddressSanitizer reports a read
// past the end as it would in a fresh allocation of exactly that size,
// without allocating (and faulting in) a large block for every input. The
// contents are the caller's: they stay as the last input left them.
#pragma once

#include <sanitizer/asan_interface.h>

#include <stddef.h>
#include <stdint.h>

#include <vector>

struct FuzzExactBuffer {
    std::vector<uint8_t> bytes; // capacity in use; the tail past size poisoned
    size_t size;
};

// Makes the first size bytes usable and poisons the rest; grows the buffer
// (new bytes zero) when size is past its capacity. Returns the bytes.
inline uint8_t *FuzzExactBufferUse(FuzzExactBuffer *buffer, size_t size)
{
    std::vector<uint8_t> &bytes = buffer->bytes;
    ASAN_UNPOISON_MEMORY_REGION(bytes.data(), bytes.size());
    if (size > bytes.size()) {
        bytes.resize(size, 0);
    }
    buffer->size = size;
    ASAN_POISON_MEMORY_REGION(bytes.data() + size, bytes.size() - size);
    return bytes.data();
}
