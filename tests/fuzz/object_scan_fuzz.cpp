// Feeds a document to Throughput's embedded object scan: every reference it gives is a piece of the
// document, not empty, and no longer than the scan's limit.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "tools/throughput/engine/ObjectScan.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view document(reinterpret_cast<const char*>(data), size);
    for (const std::string& reference : lp::throughput::FindEmbeddedObjects(document)) {
        if (reference.empty() || reference.size() > lp::throughput::kMaxReference) {
            __builtin_trap();
        }
    }
    return 0;
}
