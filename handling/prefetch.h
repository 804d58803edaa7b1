#pragma once

// Asks the processor to start loading the cache line at address: for loops over many
// records, whose memory lies in blocks of their own, a few records ahead.
inline void prefetch_address(const void *address)
{
#if defined(__GNUC__) || defined(__clang__)
    __builtin_prefetch(address);
#else
    (void)address;
#endif
}
