// The simulated module behind the serial operations, told to stay silent for every request whose
// start register is in a set: the way tests make one particular read of a sequence fail.
#pragma once

#include <memory>
#include <set>

#include "platform/serial_backend.h"
#include "sim/zkl_sim.h"

std::shared_ptr<SerialBackend> MakeSilencingBackend(std::shared_ptr<zklsim::Module> module,
                                                    std::shared_ptr<std::set<int>> silenced);

class TestWorkdir;

// A module with its registers exactly as set (no thermal drift) behind COM3 on the virtual
// clock: mapped in the workdir's COM_Map.txt, opened at 9600 N81, gvCOM = 3 and gvID = 1.
// Returns nullptr when the port does not open.
std::shared_ptr<zklsim::Module> OpenSimulatedCom3(const TestWorkdir& wd,
                                                  std::shared_ptr<std::set<int>> silenced);
