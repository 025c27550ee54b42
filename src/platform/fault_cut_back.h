#pragma once
// What the processor-fault handler needs to leave the report whole: the
// report's descriptor and where its complete records end, before and after
// the write that is going out. The writer arms it before every write; the
// handler then tells from the file offset whether that write has reached
// the file and cuts the file back with async-signal-safe calls only.
#include <cstdint>

namespace vexlo::platform {

struct PendingWrite {
  std::uint64_t completeBefore = 0;  // end of the complete records already on disk
  std::uint64_t end = 0;             // the file offset once the write is done
  std::uint64_t completeAfter = 0;   // end of the complete records then
};

// Before each write of the report, until it is closed.
void armFaultCutBack(int fd, const PendingWrite& write);
void disarmFaultCutBack();

// Called from a signal handler: cuts the armed report back to the complete
// records on disk. A report this run has not written to yet is left alone.
void cutBackAfterFault();

}  // namespace vexlo::platform
