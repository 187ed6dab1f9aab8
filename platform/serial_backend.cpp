// Which backend opens the next port. Read on every open, set by tests and by the simulator,
// possibly from another thread.
#include "platform/serial_backend.h"

#include <mutex>

namespace {

// Guards gvSerialBackend.
std::mutex gvSerialBackendMutex;
// The backend installed by Rs232SetBackend; empty means the real serial devices.
std::shared_ptr<SerialBackend> gvSerialBackend;

}  // namespace

void Rs232SetBackend(std::shared_ptr<SerialBackend> backend) {
    std::lock_guard<std::mutex> lock(gvSerialBackendMutex);
    gvSerialBackend = std::move(backend);
}

std::shared_ptr<SerialBackend> Rs232CurrentBackend() {
    {
        std::lock_guard<std::mutex> lock(gvSerialBackendMutex);
        if (gvSerialBackend) return gvSerialBackend;
    }
    return Rs232RealBackend();
}
