#pragma once

namespace qv::validate {

// Gives this process fresh copies of its private memory that has been written: the heap, the
// anonymous mappings and the libraries' data (with the parts the loader wrote once and made
// read-only), each range copied into a new anonymous mapping put in its place, the same bytes
// at the same addresses with the same protection. The stack and shared mappings stay as they are.
//
// Why: the search forks a process per shot from processes that are themselves forked, turn
// after turn. The kernel links every private mapping written in a process to those of all its
// forebears it came from, and each fork walks and extends that chain for each mapping, so a fork
// at turn five costs several times one at turn one. Memory copied this way starts a chain of its
// own. A library's data copied this way is no longer mapped from its file (nothing reads that).
//
// Nothing may write the memory being replaced while it is copied: call it with one thread, no
// signal handlers that write memory, nothing else running. Returns the number of ranges
// replaced (0 where the platform has no such mappings, in sanitizer builds, or where none could
// be replaced).
int renewPrivateMemory();

}  // namespace qv::validate
