# Stand-ins for subsystems that are not in the tree yet, so that the program links and
# runs frame by frame. Each drops out by itself once the real subsystem's fragment exists.
set(placeholder_dir ${CMAKE_CURRENT_LIST_DIR}/placeholders)
foreach(pair
    "video/video.cmake:video.cpp"
    "host/host.cmake:host.cpp"
    "sound/system.cmake:sound.cpp"
    "runtime/exec.cmake:exec.cpp"
    "runtime/interp.cmake:interp.cpp"
    "recompiled/recompiled.cmake:entry_table.cpp")
  string(REPLACE ":" ";" parts "${pair}")
  list(GET parts 0 fragment)
  list(GET parts 1 source)
  if(NOT EXISTS ${CMAKE_SOURCE_DIR}/${fragment})
    target_sources(tessmark_runtime PRIVATE ${placeholder_dir}/${source})
  endif()
endforeach()
