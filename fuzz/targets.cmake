# The fuzz targets, shared by the libFuzzer build (fuzz/CMakeLists.txt) and the
# replay tests of the normal build (tests/harden.cmake). Target <name> is built from
# fuzz/fuzz_<name>.cpp; its seed corpus is fuzz/corpus/<name>/ and the inputs that once
# failed are kept in fuzz/regressions/<name>/.
set(tessmark_fuzz_targets options script misses romload rtc m68k z80 recompiler)

# Links a fuzz program: the harnesses of the two interpreters bring their own memory
# and need only their library, the recompiler's needs its core; the others reach into the runtime and link everything.
function(tessmark_fuzz_link target name)
  if(name STREQUAL "m68k")
    target_link_libraries(${target} PRIVATE tessmark_m68k)
  elseif(name STREQUAL "z80")
    target_link_libraries(${target} PRIVATE tessmark_z80)
  elseif(name STREQUAL "recompiler")
    target_link_libraries(${target} PRIVATE recompiler_core)
  else()
    tessmark_link_all(${target})
  endif()
endfunction()
