// Feeds arbitrary bytes to the block layer as a compressed stream (behind the
// marker) and drains it with each way of reading bytes.
#include <cstddef>
#include <cstdint>

#include "core/archive/archive.h"
#include "core/archive/block_compressor.h"

using namespace tarvik;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    uint8_t mode = data[0];
    ByteSpanStream stream(data + 1, size - 1);
    BlockCompressor blocks;
    blocks.SetBlockSize(0);
    blocks.AttachStream(&stream);
    blocks.Refill();
    uint8_t scratch[300];
    // Every call consumes at least one byte or finds the end, and a block
    // holds at most 16 MiB, so this ends.
    for (int step = 0; blocks.Position() >= 0 && step < (1 << 16); ++step) {
        switch ((mode + step) % 4) {
        case 0: blocks.GetByte(); break;
        case 1: blocks.GetBytes(scratch, static_cast<int32_t>(1 + mode % sizeof scratch)); break;
        case 2: blocks.SkipByte(); break;
        case 3: blocks.Skip(1 + mode * 97); break;
        }
    }
    return 0;
}
