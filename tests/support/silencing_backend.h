// The simulated module behind the serial operations, told to stay silent for every request whose
// start register is in a set: the way tests make one particular read of a sequence fail.
#pragma once

#include <memory>
#include <set>

#include "platform/serial_backend.h"
#include "sim/zkl_sim.h"

std::shared_ptr<SerialBackend> MakeSilencingBackend(std::shared_ptr<zklsim::Module> module,
                                                    std::shared_ptr<std::set<int>> silenced);
