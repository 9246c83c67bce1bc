// SDL's libraries and GLES 2 are loaded when the game first calls into them, not when the process
// starts. Between them they bring in some eighty more shared libraries (the window systems, the
// sound servers, every picture and music format), and loading and relocating those was most of
// the time a scripted run took to reach its first frame, though a headless run calls none of
// them except the font library, and that only once it sets a text.
//
// Every function of those libraries that the game calls (LazySymbols.inc, written by
// list-symbols.sh) gets a stub here, hidden inside the executable: a jump through a slot that
// at first points to a resolver. The first call loads the library (with everything it needs,
// visible to all, bound lazily as at start-up), stores the real address in the slot and goes on into it with
// the caller's arguments untouched; later calls take the jump straight there. The executable is
// linked with --as-needed, so the libraries whose functions are all stubbed are not loaded at
// start-up at all. Only for x86-64 Linux; other builds link the libraries as usual.
#include <dlfcn.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace {

struct LazySymbol {
  const char* name;
  void** slot;
  std::uintptr_t library;
};

constexpr const char* kLibraries[] = {
    "libSDL2-2.0.so.0", "libSDL2_image-2.0.so.0", "libSDL2_ttf-2.0.so.0", "libSDL2_mixer-2.0.so.0", "libGLESv2.so.2",
};
constexpr std::size_t kLibraryCount = sizeof(kLibraries) / sizeof(kLibraries[0]);

std::mutex g_loadMutex;
void* g_handles[kLibraryCount] = {};

[[noreturn]] void cannotLoad(const char* what, const char* name) {
  const char* reason = dlerror();
  std::fprintf(stderr, "quorvelle: cannot load %s %s (%s)\n", what, name, reason ? reason : "unknown reason");
  std::fflush(stderr);
  std::_Exit(127);
}

void* libraryHandle(std::uintptr_t index) {
  if (index >= kLibraryCount) cannotLoad("library number", "out of range");
  std::lock_guard<std::mutex> lock(g_loadMutex);
  if (!g_handles[index]) {
    // RTLD_LAZY, as the loader binds an executable's libraries at start-up: a library not linked
    // with -z now resolves its functions on their first call, not all of them here (SDL_ttf's
    // dependencies are some fifty libraries, and most of their functions are never called).
    g_handles[index] = dlopen(kLibraries[index], RTLD_LAZY | RTLD_GLOBAL);
    if (!g_handles[index]) cannotLoad("the shared library", kLibraries[index]);
  }
  return g_handles[index];
}

}  // namespace

// Called by the stubs' common entry below with the symbol's record; returns the real function.
extern "C" __attribute__((visibility("hidden"), used)) void* qv_lazy_resolve(const LazySymbol* symbol) {
  void* fn = dlsym(libraryHandle(symbol->library), symbol->name);
  if (!fn) cannotLoad("the function", symbol->name);
  __atomic_store_n(symbol->slot, fn, __ATOMIC_RELEASE);
  return fn;
}

// The common entry keeps every register a call may pass arguments in (rdi, rsi, rdx, rcx, r8, r9,
// al for a variadic call's vector count, xmm0-7) across the resolver, then jumps to the function.
// r11 carries the symbol's record: the calling convention leaves it free at a call.
#define QV_LAZY(name, library) "qv_lazy_stub " #name ", " #library "\n"
asm(R"(
  .text
  .p2align 4
  .type qv_lazy_common, @function
qv_lazy_common:
  push %rbp
  mov %rsp, %rbp
  push %rdi
  push %rsi
  push %rdx
  push %rcx
  push %r8
  push %r9
  push %rax
  sub $136, %rsp
  movdqu %xmm0, 0(%rsp)
  movdqu %xmm1, 16(%rsp)
  movdqu %xmm2, 32(%rsp)
  movdqu %xmm3, 48(%rsp)
  movdqu %xmm4, 64(%rsp)
  movdqu %xmm5, 80(%rsp)
  movdqu %xmm6, 96(%rsp)
  movdqu %xmm7, 112(%rsp)
  mov %r11, %rdi
  call qv_lazy_resolve
  mov %rax, %r11
  movdqu 0(%rsp), %xmm0
  movdqu 16(%rsp), %xmm1
  movdqu 32(%rsp), %xmm2
  movdqu 48(%rsp), %xmm3
  movdqu 64(%rsp), %xmm4
  movdqu 80(%rsp), %xmm5
  movdqu 96(%rsp), %xmm6
  movdqu 112(%rsp), %xmm7
  add $136, %rsp
  pop %rax
  pop %r9
  pop %r8
  pop %rcx
  pop %rdx
  pop %rsi
  pop %rdi
  pop %rbp
  jmp *%r11
  .size qv_lazy_common, . - qv_lazy_common

  .macro qv_lazy_stub name, library
  .pushsection .rodata.str1.1, "aMS", @progbits, 1
.Lqv_name_\name:
  .asciz "\name"
  .popsection
  .pushsection .data, "aw", @progbits
  .p2align 3
.Lqv_slot_\name:
  .quad .Lqv_first_\name
.Lqv_record_\name:
  .quad .Lqv_name_\name
  .quad .Lqv_slot_\name
  .quad \library
  .popsection
  .text
  .p2align 4
  .globl \name
  .hidden \name
  .type \name, @function
\name:
  jmp *.Lqv_slot_\name(%rip)
.Lqv_first_\name:
  lea .Lqv_record_\name(%rip), %r11
  jmp qv_lazy_common
  .size \name, . - \name
  .endm
)"
#include "LazySymbols.inc"  // generated in the build folder by list-symbols.sh
);
#undef QV_LAZY
