// What the 16-bit runtime offers the real-DOS back-end beyond the language's own needs.
#pragma once

#include <cstddef>
#include <cstdint>

namespace dos16 {

// The segment of the program's PSP, as DOS handed it over in DS.
uint16_t PspSegment();
// The data segment: DS, ES and SS all the time.
uint16_t DataSegment();
// The code segment, where DOS loaded the program.
uint16_t CodeSegment();

// Paragraphs from the PSP to the end of the data segment: what the program's block must keep.
uint16_t ProgramImageParagraphs();

// The near heap's bytes not handed out, and the largest block it could hand out now.
size_t NearHeapFree();

// What runs when the near heap cannot serve a request (and the library's own memory failures).
// Set by the back-end, so that running out is reported the program's way, with the heap's
// reserve joined to it for the report's needs; until then, and when the handler itself runs
// out, the runtime abandons the program.
using OutOfMemoryHandler = void (*)();
void SetOutOfMemoryHandler(OutOfMemoryHandler handler);
[[noreturn]] void RanOutOfMemory();

// What Abandon runs before it ends the program: set by the back-end to give back what it
// changed of the machine.
using AbandonHook = void (*)();
void SetAbandonHook(AbandonHook hook);

// Ends the program with a message on standard error and return code 1; for what cannot go on.
[[noreturn]] void Abandon(const char* message);

}  // namespace dos16
