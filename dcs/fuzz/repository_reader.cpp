// Typed reads of the repository over arbitrary bytes, then every server's
// structure and values sections read straight from them.
#include <cstdint>
#include <string>

#include "dcs/fisher/fisher_server.h"
#include "dcs/fuzz/fuzz_file.h"
#include "dcs/honeywell.h"
#include "dcs/stl_repository.h"
#include "dcs/ud_server.h"

using namespace tarvik;

namespace {

// The first bytes choose the kinds to read, over and over, until the data runs out.
void ReadScript(const std::string& path, const uint8_t* script, size_t scriptSize)
{
    STLRepository repository;
    // An empty script has to leave here, because the loop below takes step % scriptSize.
    if (!repository.Open(path, IRepository::kRead, 0) || scriptSize == 0)
        return;
    std::string text;
    double d;
    float f;
    uint32_t u32;
    int32_t i32;
    uint16_t u16;
    int16_t i16;
    uint8_t u8;
    int8_t i8;
    bool b;
    // The script repeats for as long as reads succeed, so the cap of 4096 steps bounds the run
    // whatever the data holds.
    for (size_t step = 0; step < 4096 && !repository.Failed(); ++step) {
        switch (script[step % scriptSize] % 10) {
        case 0: repository.Read(text); break;
        case 1: repository.Read(d); break;
        case 2: repository.Read(f); break;
        case 3: repository.Read(u32); break;
        case 4: repository.Read(i32); break;
        case 5: repository.Read(u16); break;
        case 6: repository.Read(i16); break;
        case 7: repository.Read(u8); break;
        case 8: repository.Read(i8); break;
        default: repository.Read(b); break;
        }
    }
}

template <class Server>
void ReadSections(const std::string& path)
{
    Ptr<Server> server(new Server);
    STLRepository repository;
    if (repository.Open(path, IRepository::kRead, 0)) {
        server->Serialize(&repository);
        server->SerializeValues(&repository);
    }
    // Opened anew so that SerializeValues also gets the start of the input; in the pass above it
    // only sees what follows the point where Serialize stopped.
    if (repository.Open(path, IRepository::kRead, 0))
        server->SerializeValues(&repository);
    server->Shutdown();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Byte 0 gives the script length, cut to what is left. With size 10 and data[0] 37, 37 % 16 is
    // 5, so the script is bytes 1 to 5 and the file gets the last 4. With size 3 and data[0] 15
    // the script is 2 bytes and the file is empty. Testing size first keeps size - 1 from
    // wrapping.
    const size_t scriptSize = size > 0 ? std::min<size_t>(data[0] % 16, size - 1) : 0;
    fuzz::MemoryFile file(data + (size > 0 ? 1 + scriptSize : 0), size > 0 ? size - 1 - scriptSize : 0);
    // The section readers get the input unsplit, so byte 0 is both the script length above and the
    // first byte of a section.
    fuzz::MemoryFile whole(data, size);
    if (!file.ok() || !whole.ok())
        return 0;
    ReadScript(file.Path(), data + (size > 0 ? 1 : 0), scriptSize);
    ReadSections<UDServer>(whole.Path());
    ReadSections<HoneywellServerDefault>(whole.Path());
    ReadSections<DFCServerBase>(whole.Path());
    return 0;
}
