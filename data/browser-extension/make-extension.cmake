# Builds the browser extension beside the binaries: the Chromium family's unpacked folder
# (its manifest carrying the key's public half, which fixes the extension's id) and the
# package signed with the key, and Firefox's folder and archive. The key is made, owner-only,
# when its file does not exist yet; it is never installed.
#   cmake -DSOURCE=... -DOUT=... -DKEY=... -DWORK_DIR=... -DTOOL=... -P make-extension.cmake
get_filename_component(key_dir ${KEY} DIRECTORY)
if(NOT EXISTS ${key_dir})
  file(MAKE_DIRECTORY ${key_dir})
  file(CHMOD ${key_dir} DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
endif()
execute_process(COMMAND ${TOOL} key ${KEY}
  OUTPUT_VARIABLE PUBLIC_KEY RESULT_VARIABLE failed)
if(failed OR PUBLIC_KEY STREQUAL "")
  message(FATAL_ERROR "the extension's key ${KEY} could not be read or made")
endif()

file(REMOVE_RECURSE ${OUT}/chromium ${OUT}/firefox)
file(MAKE_DIRECTORY ${OUT}/chromium ${OUT}/firefox ${WORK_DIR})
configure_file(${SOURCE}/manifest.chromium.json ${OUT}/chromium/manifest.json @ONLY)
configure_file(${SOURCE}/manifest.firefox.json ${OUT}/firefox/manifest.json COPYONLY)
foreach(kind chromium firefox)
  configure_file(${SOURCE}/background.js ${OUT}/${kind}/background.js COPYONLY)
endforeach()

execute_process(COMMAND ${CMAKE_COMMAND} -E tar cf ${OUT}/quenlow.xpi --format=zip manifest.json background.js
  WORKING_DIRECTORY ${OUT}/firefox RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "the Firefox archive could not be made")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E tar cf ${WORK_DIR}/chromium.zip --format=zip manifest.json background.js
  WORKING_DIRECTORY ${OUT}/chromium RESULT_VARIABLE failed)
if(NOT failed)
  execute_process(COMMAND ${TOOL} crx ${KEY} ${WORK_DIR}/chromium.zip ${OUT}/quenlow.crx
    RESULT_VARIABLE failed)
endif()
if(failed)
  message(FATAL_ERROR "the Chromium package could not be made")
endif()
